// Installs an application object for the time a test runs, so that the
// library's messages land in a message window the test can read.
#pragma once

#include <utility>
#include <vector>

#include "host/appframe/QuorraApp.h"
#include "kessel/KesselInit.h"

namespace bndtest {

class MessageCapture {
public:
  MessageCapture() { InitializeKessel(&m_App); }
  ~MessageCapture() { InitializeKessel(nullptr); }
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;

  // (library, number) of every message posted, in order.
  std::vector<std::pair<int, int>> Numbers() const {
    std::vector<std::pair<int, int>> out;
    for (const auto& e : m_App.GetMessageManager()->GetMessageWindow())
      out.emplace_back(e.message.GetLibrary(), e.message.GetNumber());
    return out;
  }
  const std::vector<QuorraMessageManager::WindowEntry>& Window() { return m_App.GetMessageManager()->GetMessageWindow(); }
  void Clear() {
    m_App.GetMessageManager()->ClearMessageWindow();
    m_App.GetMessageManager()->ClearQueue();
  }

private:
  mutable QuorraApp m_App;
};

}  // namespace bndtest
