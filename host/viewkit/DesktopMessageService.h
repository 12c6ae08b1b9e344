// CDesktopMessageService: how dialogs show the host messages that checks
// posted. Checks post catalogue messages (QuorraMessageManager) while they
// run; a dialog then shows them to the user in one box, or shows one message
// at once.
//
//   CDesktopMessageService service(GetGlobalIDesktop()->GetMessageManager());
//   service.BeginMessageCollection(0);          // what was posted before is not shown again
//   if (!sweep.IsValid()) service.ShowPostedMessages(MB_ICONWARNING, AString());
//   service.ShowMessageNow(duplicate, MB_ICONERROR);
//
// Headless: a box is a message box of the dialog layer (answered by the modal
// driver and recorded there), and every call is also kept in a process-wide
// log that tests read (GetLog).
#pragma once

#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/QuorraMessage.h"

class QuorraMessageManager;

class CDesktopMessageService {
public:
  enum class Call { k_Begin, k_ShowPosted, k_ShowNow };
  struct LogEntry {
    Call call = Call::k_Begin;
    unsigned style = 0;  // the box style (shows), the argument (begin)
    AString text;        // the box's text as shown (empty for begin)
    std::vector<QuorraMessage> messages;
  };

  // `messages` (borrowed; may be null: nothing is collected or shown from it)
  // is where the checks post.
  explicit CDesktopMessageService(QuorraMessageManager* messages) : m_Messages(messages) {}

  // The first operation: starts a new collection, so that what was posted
  // before (still in the message window) is not shown by the next
  // ShowPostedMessages. `flags` is kept in the log. Answers how many
  // messages were set aside.
  int BeginMessageCollection(int flags);
  // Shows every message posted since the collection began in one box of
  // `style`, `text` (when not empty) above them; the collection is emptied.
  // Answers the box's answer, or 0 when nothing was posted (no box).
  int ShowPostedMessages(unsigned style, const AString& text);
  // Shows one message at once in a box of `style` and takes it out of the
  // collection when it was posted last. Answers the box's answer.
  int ShowMessageNow(const QuorraMessage& msg, unsigned style);

  static const std::vector<LogEntry>& GetLog();
  static void ClearLog();

private:
  QuorraMessageManager* m_Messages;
};
