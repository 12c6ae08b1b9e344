// The host's message manager: posts catalogue messages to the message window,
// keeps the queue of messages that dialogs show later, formats a message into
// its text and puts questions to the user (headless: through a handler).
//
//   QuorraMessageManager mm;
//   QuorraMessage msg(QuorraMessage::k_Error, 30000, 197, 0, 6, L"", L"", false);
//   msg.AddArg(L"EMDesign1", 0);
//   msg.AddArg(L"Failed to start simulation.", 1);
//   AString text = mm.FormatQuorraMessage(msg);   // catalogue text with the arguments
//   mm.PostQuorraMessage(msg);                    // message window + queue
//   for (const AString& line : mm.GetMessageWindowLines()) ...
//
// Texts come from the host's catalogue, by message library and number; a text
// names its arguments as {0}, {1}, ... A message the catalogue lacks formats as
// "<library name> message <number>: <arg 0>, <arg 1>, ...", the library name
// being the one registered with RegisterMessageLibrary.
#pragma once

#include <functional>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/QuorraMessage.h"

// ---- Message libraries ---------------------------------------------------

struct MessageLibraryRegistration {
  int number = 0;
  AString name;
};

// Registers a message library under a name. Every call is recorded, repeats
// included (GetMessageLibraryRegistrations lists them); the latest name of a
// number is the one used. Answers false for an empty name, which is not recorded.
bool RegisterMessageLibrary(int number, const AString& name);
// Every registration so far, in call order.
const std::vector<MessageLibraryRegistration>& GetMessageLibraryRegistrations();
// How many registrations name `number`.
int CountMessageLibraryRegistrations(int number);
// The name of a library: its latest registration, else the host's own name for
// its built-in libraries (0, 5, 7), else "Library <number>".
AString GetMessageLibraryName(int number);

// The catalogue text of a message, or null when the catalogue has none.
const wchar_t* FindMessageCatalogueText(int library, int number);

// ---- The manager -----------------------------------------------------------

class QuorraMessageManager {
public:
  // One line of the message window: the message and its text as formatted when
  // it was posted.
  struct WindowEntry {
    QuorraMessage message;
    AString text;
  };
  // Answers a question put with AskUser: (message, its text, box style) -> the
  // button pressed (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No).
  using AskUserHandler = std::function<int(const QuorraMessage&, const AString& text, unsigned style)>;
  // Called for every posted message (the demo prints them as they come).
  using PostListener = std::function<void(const WindowEntry&)>;

  QuorraMessageManager() = default;
  virtual ~QuorraMessageManager() = default;
  QuorraMessageManager(const QuorraMessageManager&) = delete;
  QuorraMessageManager& operator=(const QuorraMessageManager&) = delete;

  // Posts a message: appends it to the message window and to the queue.
  virtual void PostQuorraMessage(const QuorraMessage& msg);
  // The text of a message: its own text when it carries one (SetMessageText),
  // else the catalogue text with its arguments, else the fallback form.
  virtual AString FormatQuorraMessage(const QuorraMessage& msg) const;
  // "<severity>: <context>: <text>" (the context only when the message has one).
  AString FormatWindowLine(const QuorraMessage& msg) const;

  // The message window.
  const std::vector<WindowEntry>& GetMessageWindow() const { return m_Window; }
  std::vector<AString> GetMessageWindowLines() const;
  void ClearMessageWindow() { m_Window.clear(); }
  PostListener SetPostListener(PostListener listener);

  // The queue of posted messages not yet shown by a dialog or a module.
  const std::vector<QuorraMessage>& GetQueuedMessages() const { return m_Queue; }
  bool HasQueuedMessages() const { return !m_Queue.empty(); }
  // Hands the queued messages over (oldest first) and empties the queue.
  std::vector<QuorraMessage> TakeQueuedMessages();
  // The text of the latest queued message (empty when none); empties the queue.
  // Answers whether there was one.
  bool GetLastMsgAndClearQueue(AString& text);
  void ClearQueue() { m_Queue.clear(); }
  // Takes the last queued message out of the queue (it stays in the message
  // window); false when the queue is empty.
  bool RemoveLastQueuedMessage() {
    if (m_Queue.empty()) return false;
    m_Queue.pop_back();
    return true;
  }
  // Shows the queued messages to the user in one box (message-box icon
  // value, and an extra text above them, may be empty) and empties the
  // queue. Nothing is shown when the queue is empty. Every box shown is kept.
  struct ShownMessages {
    std::vector<QuorraMessage> messages;
    unsigned icon = 0;
    AString extraText;
  };
  void ShowQueuedMessages(unsigned icon, const AString& extraText);
  const std::vector<ShownMessages>& GetShownMessages() const { return m_Shown; }
  void ClearShownMessages() { m_Shown.clear(); }

  // Puts a question to the user with a message-box style (the low four bits
  // choose the buttons: 0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel,
  // 4 Yes/No, 5 Retry/Cancel; 0x100 and 0x200 make the second or third button
  // the default). The installed handler answers; without one the default
  // button answers. `helpContext` and `owner` are passed through unused.
  int AskUser(const QuorraMessage& msg, unsigned style, int helpContext = 0, int owner = 0);
  AskUserHandler SetAskUserHandler(AskUserHandler handler);
  // Answers for every manager without a handler of its own (the modal
  // driver installs one while it runs); answers the previous one.
  static AskUserHandler SetDefaultAskUserHandler(AskUserHandler handler);
  // The questions put so far, with the answers given.
  struct Question {
    QuorraMessage message;
    AString text;
    unsigned style = 0;
    int answer = 0;
  };
  const std::vector<Question>& GetQuestions() const { return m_Questions; }

  // The button that a box of `style` has as its default.
  static int DefaultAnswer(unsigned style);
  // "warning", "error", "note", "question", "fatal error" or "severity <n>".
  static AString SeverityWord(int severity);

private:
  static AskUserHandler& DefaultAskUserHandler();
  std::vector<WindowEntry> m_Window;
  std::vector<QuorraMessage> m_Queue;
  std::vector<Question> m_Questions;
  std::vector<ShownMessages> m_Shown;
  AskUserHandler m_AskUser;
  PostListener m_Listener;
};
