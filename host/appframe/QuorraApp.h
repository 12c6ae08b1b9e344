// QuorraApp: the host's application object. It owns the message manager that
// the library reaches through IQuorraApplication.
//
//   QuorraApp app;
//   InitializeKessel(&app);                 // the library keeps the pointer
//   app.GetMessageManager()->GetMessageWindowLines();
//
// The object must outlive every use of the library that posts messages.
#pragma once

#include <memory>

#include "host/plinth/AString.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraApplication.h"

class QuorraApp final : public QuorraApplication {
public:
  explicit QuorraApp(AString name = L"Quorra Desktop");
  ~QuorraApp() override;
  QuorraApp(const QuorraApp&) = delete;
  QuorraApp& operator=(const QuorraApp&) = delete;

  QuorraMessageManager* GetMessageManager() override { return m_MessageManager.get(); }
  const AString& GetName() const { return m_Name; }

private:
  AString m_Name;
  std::unique_ptr<QuorraMessageManager> m_MessageManager;
};
