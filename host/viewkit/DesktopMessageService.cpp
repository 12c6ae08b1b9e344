/*
 * Takes the messages that checks queued on a manager and shows them together in one box, or shows
 * a single message at once. The queue lives in the borrowed manager; the service keeps no messages
 * of its own between calls. Each begin, and each show that reaches a box, adds an entry to one log
 * shared by all instances.
 */
#include "host/viewkit/DesktopMessageService.h"

#include "host/mfc/Dialog.h"
#include "host/plinth/MessageManager.h"

namespace {

std::vector<CDesktopMessageService::LogEntry>& Log() {
  static std::vector<CDesktopMessageService::LogEntry> log;
  return log;
}

}  // namespace

const std::vector<CDesktopMessageService::LogEntry>& CDesktopMessageService::GetLog() { return Log(); }
void CDesktopMessageService::ClearLog() { Log().clear(); }

int CDesktopMessageService::BeginMessageCollection(int flags) {
  std::vector<QuorraMessage> dropped;
  if (m_Messages) dropped = m_Messages->TakeQueuedMessages();
  Log().push_back({Call::k_Begin, static_cast<unsigned>(flags), AString(), dropped});
  return static_cast<int>(dropped.size());
}

int CDesktopMessageService::ShowPostedMessages(unsigned style, const AString& text) {
  if (!m_Messages || !m_Messages->HasQueuedMessages()) return 0;
  // The list and the box text are both built before ShowQueuedMessages runs, because the log entry
  // and the box still need them afterwards.
  std::vector<QuorraMessage> shown = m_Messages->GetQueuedMessages();
  AString boxText = text;
  for (const QuorraMessage& m : shown) {
    if (!boxText.empty()) boxText += L"\n";
    boxText += m_Messages->FormatQuorraMessage(m);
  }
  m_Messages->ShowQueuedMessages(style, text);
  // Logged before the box opens, so the entry already exists while the box waits for its answer.
  Log().push_back({Call::k_ShowPosted, style, boxText, shown});
  return AfxMessageBox(boxText, style);
}

int CDesktopMessageService::ShowMessageNow(const QuorraMessage& msg, unsigned style) {
  AString text;
  if (m_Messages) {
    text = m_Messages->FormatQuorraMessage(msg);
    const std::vector<QuorraMessage>& queue = m_Messages->GetQueuedMessages();
    // Only the newest queued message is compared, by number and library and not by text; a match
    // further back stays queued.
    if (!queue.empty() && queue.back().GetNumber() == msg.GetNumber() && queue.back().GetLibrary() == msg.GetLibrary())
      m_Messages->RemoveLastQueuedMessage();
  }
  Log().push_back({Call::k_ShowNow, style, text, {msg}});
  return AfxMessageBox(text, style);
}
