// CMessageHandler: a design's pending message.
//
// An operation that refuses input (a name that is not valid, settings that
// do not validate) leaves one message here instead of posting it, so that a
// script call can return the text with its error code:
//
//   design.GetIMessageHandler()->SetPendingMessage(msg);
//   ...
//   if (const QuorraMessage* m = handler->GetPendingMessage()) text = mm->FormatQuorraMessage(*m);
//   handler->Clear();
//
// A later message replaces an earlier one that nobody took.
#pragma once

#include <optional>

#include "host/plinth/QuorraMessage.h"

class CMessageHandler {
public:
  void SetPendingMessage(const QuorraMessage& msg) { m_Pending = msg; }
  // The pending message, or null.
  const QuorraMessage* GetPendingMessage() const { return m_Pending ? &*m_Pending : nullptr; }
  void Clear() { m_Pending.reset(); }

private:
  std::optional<QuorraMessage> m_Pending;
};

// Where a dialog sends what it refuses: catalogue messages and plain texts
// (a name server's reason, say). The owner of the dialog decides how they
// are shown.
class IMessageHandler {
public:
  virtual ~IMessageHandler() = default;
  virtual void AddQuorraMessage(const QuorraMessage& msg) = 0;
  virtual void AddErrorText(const AString& text) = 0;
};
