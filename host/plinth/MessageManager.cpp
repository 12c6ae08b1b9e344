/*
 * Turns messages into text and keeps them in two lists: a window, whose lines are formatted once
 * at posting, and a queue, which is emptied when its messages are shown or taken. The text is the
 * message's own, else a table entry found by library and number, else a form built from the
 * library's name and the arguments. Registered library names live in one process-wide list.
 * Questions are formatted the same way, answered by the manager's handler, a shared handler or the
 * default button, and recorded with their answer.
 */
#include "host/plinth/MessageManager.h"

#include <algorithm>

namespace {

// ---- The host's catalogue --------------------------------------------------
// Library 0: the desktop's own messages; 5: the product base (boundaries, solve
// setups, analysis runs); 7: the geometry kernel; 30000 ("EmProduct"): the EM
// library's messages. Arguments are written {0}, {1}, ...

struct CatalogueEntry {
  // Library and number form the key together: 187 occurs in both library 7 and library 30000, with
  // different texts.
  int library;
  int number;
  // A text may use its arguments in an order of its own. In the sweep messages of library 30000,
  // argument 0 is the setup and argument 1 the sweep, though the sweep is named first, so callers
  // must add the setup first.
  const wchar_t* text;
};

// clang-format off
const CatalogueEntry kCatalogue[] = {
  {0, 24464, L"{0}"},
  {0, 24578, L"The file '{0}' already exists. Do you want to replace it?"},
  {0, 24614, L"The chosen background material affects the materials of existing objects. Do you want to continue?"},
  {0, 24621, L"'{0}' is not a known problem type."},
  {0, 24639, L"The file '{0}' cannot be opened."},
  {0, 24644, L"Design {0} is being simulated. Wait for the simulation to finish and try again."},
  {0, 24661, L"The editor '{0}' was not found."},
  {0, 24662, L"The module '{0}' was not found."},
  {0, 24686, L"The solve setup '{0}' was not found."},
  {0, 24670, L"The directory '{0}' does not exist."},
  {0, 24671, L"Files with the extension '{0}' cannot be written by this export."},

  {5, 10001, L"The name '{1}' is already used by another {0}."},
  {5, 10003, L"The maximum number of passes must be at least 0 and less than {0}."},
  {5, 10004, L"The percent refinement per pass must be at least 1."},
  {5, 10010, L"The {0} '{1}' overlaps the {2} '{3}'."},
  {5, 10016, L"Part of the assignment of {0} '{1}' no longer exists and was removed from it."},
  {5, 10019, L"The {0} name is not valid: {1}"},
  {5, 10025, L"The assignment of {0} '{1}' no longer exists; the {0} was deleted."},
  {5, 10026, L"The {0} '{1}' has no assignment."},
  {5, 10028, L"There is no boundary named '{0}'."},
  {5, 10029, L"The new order must name every boundary exactly once."},
  {5, 10030, L"The minimum number of passes and of converged passes must be at least 1 and less than {0}."},
  {5, 10035, L"The {0} '{1}' is assigned to an object that cannot take it."},
  {5, 10036, L"There is no {0} named '{1}'."},
  {5, 10041, L"Part of the assignment of {0} '{1}' cannot be found in the model."},
  {5, 10078, L"The boundary data cannot be pasted into this design."},
  {5, 10080, L"The boundary data is not valid for this design."},
  {5, 10106, L"The {0} '{1}' overlaps the {2} '{3}'."},
  {5, 10130, L"Simulation failed on {0}."},
  {5, 10131, L"Simulation terminated abnormally on {0}."},
  {5, 10132, L"Simulation could not be completed on {0}."},
  {5, 10133, L"Simulation terminated by user on {0}."},
  {5, 10134, L"Simulation completed on {0}."},
  {5, 10177, L"The {0} '{1}' and the {2} '{3}' meet in a way that is not allowed."},
  {5, 10184, L"Simulation ended early on {0}."},
  {5, 10191, L"The file '{0}' was written."},
  {5, 10192, L"Please give a file name."},
  {5, 10203, L"'{0}' cannot be assigned to an entity of kind {1}."},
  {5, 10204, L"The project must be saved before solving. Save it now?"},
  {5, 10206, L"The {0} '{1}' takes no assignment; remove the assigned entities."},

  {7, 1, L"The geometry kernel failed in {0}: {1}"},
  {7, 5, L"A parameter of this operation is not a plain number."},
  {7, 13, L"'{1}' is not a valid axis in {0}."},
  {7, 19, L"A percentage offset cannot be negative."},
  {7, 28, L"The vector of {0} has zero length."},
  {7, 29, L"The part of this operation is not set (part {1})."},
  {7, 47, L"The plane is not valid."},
  {7, 63, L"'{1}' is not a valid draft type in {0}."},
  {7, 66, L"The geometry kernel adjusted this operation."},
  {7, 96, L"The {1} axes of {0} are parallel."},
  {7, 187, L"{0}"},
  {7, 188, L"{0} error(s) evaluating {1}:"},
  {7, 245, L"An offset type of the region is not valid."},
  {7, 9999, L"The split plane is not valid."},

  {30000, 101, L"Excitations keep their place; only boundaries were reordered."},
  {30000, 102, L"The assignment of {0} '{1}' could not be read; it keeps its former assignment."},
  {30000, 106, L"The base name '{0}' is longer than {1} characters; it is cut to its first {1}."},
  {30000, 107, L"Select the rows of the types whose base names are to be reverted."},
  {30000, 108, L"The solver input file '{0}' could not be written."},
  {30000, 109, L"Sweep '{1}' of setup '{0}': the interpolation tolerance must be greater than 0."},
  {30000, 110, L"Sweep '{1}' of setup '{0}': the maximum number of solutions must be greater than 3."},
  {30000, 111, L"Sweep '{1}' of setup '{0}': the maximum number of solutions must be less than the number of points."},
  {30000, 112, L"Sweep '{1}' of setup '{0}': with DC extrapolation the start value must be 0."},
  {30000, 113, L"Sweep '{1}' of setup '{0}': the start value must be at least {2}."},
  {30000, 114, L"Sweep '{1}' of setup '{0}': an interpolating sweep cannot save fields."},
  {30000, 115, L"Sweep '{1}' of setup '{0}': DC extrapolation needs an interpolating or fast sweep."},
  {30000, 116, L"Sweep '{1}' of setup '{0}': the stop value is too close to the minimum solved frequency for DC extrapolation."},
  {30000, 118, L"Sweep '{1}' of setup '{0}': single points need a discrete sweep."},
  {30000, 119, L"Sweep '{1}' of setup '{0}' has no points."},
  {30000, 120, L"Sweep '{1}' of setup '{0}': the step size must be greater than 0."},
  {30000, 121, L"Sweep '{1}' of setup '{0}' has more than {2} points."},
  {30000, 123, L"Sweep '{1}' of setup '{0}': the number of points must be at least 2 and at most {2}."},
  {30000, 124, L"Sweep '{1}' of setup '{0}' has no values."},
  {30000, 125, L"Sweep '{1}' of setup '{0}' already contains this frequency."},
  {30000, 126, L"Sweep '{1}' of setup '{0}': the start value is above the stop value."},
  {30000, 127, L"Sweep '{1}' of setup '{0}': a value without units is below the lowest start value; did you mean to give a unit?"},
  {30000, 128, L"Sweep '{1}' of setup '{0}': a value has units of another quantity."},
  {30000, 129, L"Sweep '{1}' of setup '{0}': the samples per decade must not be negative."},
  {30000, 130, L"Machine {1}: {0}"},
  {30000, 137, L"Only one machine is left for the distributed solve; the remaining tasks run on it."},
  {30000, 150, L"The directory '{0}' could not be created."},
  {30000, 151, L"Sweep '{1}' of setup '{0}': the number of subranges does not fit the maximum number of solutions."},
  {30000, 152, L"{0}"},
  {30000, 153, L"The mesh cannot be copied between variations: the study changes variables that the geometry depends on."},
  {30000, 155, L"A distributed solve task failed on machine {0}."},
  {30000, 156, L"There is no solved variation to apply."},
  {30000, 158, L"The length must not be negative."},
  {30000, 159, L"The model name is not valid."},
  {30000, 169, L"Generating fields for all frequencies of a fast sweep with more than 100 points takes long and needs much disk space."},
  {30000, 175, L"Enter a temperature for the object '{0}'."},
  {30000, 177, L"The minimum number of passes must not exceed the maximum number of passes."},
  {30000, 180, L"There is no solve setup named '{0}'."},
  {30000, 181, L"Setup '{0}': the expression '{1}' is not valid."},
  {30000, 182, L"Setup '{0}': the convergence delta of '{1}' must be greater than 0."},
  {30000, 184, L"Sweep '{1}' of setup '{0}': the start and stop values must differ."},
  {30000, 185, L"The name '{0}' is already used."},
  {30000, 186, L"'{0}' is not an expression of a known report type."},
  {30000, 187, L"The context of '{0}' is not known to the solution."},
  {30000, 197, L"The simulation of {0} could not be started: {1}"},
  {30000, 260, L"Some boundaries of the clipboard could not be read; the others were pasted."},
};
// clang-format on

struct BuiltInLibrary {
  int number;
  const wchar_t* name;
};
// Library 30000 has texts in the catalogue but no row here, so until it is registered its name
// comes out as "Library 30000".
const BuiltInLibrary kBuiltInLibraries[] = {{0, L"Desktop"}, {5, L"ProductBase"}, {7, L"GeometryKernel"}};

// Never freed: libraries register from their start-up code, and the list must
// outlive every static destructor that might still read it.
std::vector<MessageLibraryRegistration>& Registrations() {
  // Made on the first call, so a registration from another file's static initialiser finds the
  // list ready, whatever order the files are initialised in.
  static auto* s_List = new std::vector<MessageLibraryRegistration>();
  return *s_List;
}

// Replaces {n} by argument n in one pass (argument texts are not rescanned).
AString Substitute(const wchar_t* pattern, const ArgumentManager& args) {
  std::wstring out;
  for (const wchar_t* p = pattern; *p; ++p) {
    // A brace starts a placeholder only when one to four digits and a closing brace follow.
    // Otherwise it is copied like other characters, so "{}", "{a}" and "{12345}" stay as written.
    if (*p == L'{') {
      const wchar_t* q = p + 1;
      int index = 0;
      int digits = 0;
      // Four digits at most keep index at 9999 or below, so it cannot overflow. The end of the
      // pattern is not a digit and stops the loop too.
      while (*q >= L'0' && *q <= L'9' && digits < 4) {
        index = index * 10 + (*q - L'0');
        ++q;
        ++digits;
      }
      if (digits > 0 && *q == L'}') {
        out += args.GetArg(index).str();
        // Leaves p on the closing brace, which the loop's ++p then steps over. For "{12}", index
        // goes from 1 to 12 and the scan resumes behind the brace.
        p = q;
        continue;
      }
    }
    out += *p;
  }
  return AString(std::move(out));
}

}  // namespace

bool RegisterMessageLibrary(int number, const AString& name) {
  if (name.empty()) return false;
  Registrations().push_back({number, name});
  return true;
}

// Hands out the live list, not a copy. A later registration may move its elements, so iterators
// and references into it must not be kept across one.
const std::vector<MessageLibraryRegistration>& GetMessageLibraryRegistrations() { return Registrations(); }

int CountMessageLibraryRegistrations(int number) {
  const auto& list = Registrations();
  return static_cast<int>(std::count_if(list.begin(), list.end(), [number](const auto& r) { return r.number == number; }));
}

AString GetMessageLibraryName(int number) {
  const auto& list = Registrations();
  // Searched from the back so that the latest registration of a number wins. This runs before the
  // built-in names, so registering 0, 5 or 7 replaces the host's name for it.
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (it->number == number) return it->name;
  for (const BuiltInLibrary& b : kBuiltInLibraries)
    if (b.number == number) return b.name;
  return AString::Formatted(L"Library %d", number);
}

const wchar_t* FindMessageCatalogueText(int library, int number) {
  // A linear search that takes the first match, so rows need no sorting (24686 stands before
  // 24670), but a second row with the same key would never be reached. The texts are literals, so
  // the pointer stays valid for the whole run.
  for (const CatalogueEntry& e : kCatalogue)
    if (e.library == library && e.number == number) return e.text;
  return nullptr;
}

// ---- QuorraMessageManager ---------------------------------------------------

void QuorraMessageManager::PostQuorraMessage(const QuorraMessage& msg) {
  // The line is formatted now and stored, so a library name registered later does not change it.
  // The queue keeps the bare message, which is formatted only when it is asked for.
  m_Window.push_back({msg, FormatWindowLine(msg)});
  m_Queue.push_back(msg);
  // Called last, when both lists already hold the message. The argument refers into m_Window, so
  // it is no longer valid once the listener itself posts a message or clears the window.
  if (m_Listener) m_Listener(m_Window.back());
}

AString QuorraMessageManager::FormatQuorraMessage(const QuorraMessage& msg) const {
  // A message's own text is returned as it stands: a {0} in it is not replaced.
  if (!msg.GetMessageText().empty()) return msg.GetMessageText();
  if (const wchar_t* text = FindMessageCatalogueText(msg.GetLibrary(), msg.GetNumber())) return Substitute(text, msg);
  AString out = AString::Formatted(L"%s message %d", GetMessageLibraryName(msg.GetLibrary()), msg.GetNumber());
  // The separator goes in front of each argument, so two arguments give "Library 12 message 3: a,
  // b" and none give "Library 12 message 3" without a colon.
  for (int i = 0; i < msg.GetNumArgs(); ++i) {
    out += i == 0 ? L": " : L", ";
    out += msg.GetArg(i);
  }
  return out;
}

AString QuorraMessageManager::FormatWindowLine(const QuorraMessage& msg) const {
  // An error with context "EMDesign1", text "T" and detail "D" gives "error: EMDesign1: T D".
  // FormatQuorraMessage is virtual, so a derived class that overrides it changes the window lines
  // too.
  AString line = SeverityWord(msg.GetSeverity()) + L": ";
  if (!msg.GetContextText().empty()) line += msg.GetContextText() + L": ";
  line += FormatQuorraMessage(msg);
  // The detail says why (a failed run's reason, the system's error).
  if (!msg.GetDetailText().empty()) line += L" " + msg.GetDetailText();
  return line;
}

// Copies the texts stored at posting; nothing is formatted again.
std::vector<AString> QuorraMessageManager::GetMessageWindowLines() const {
  std::vector<AString> lines;
  lines.reserve(m_Window.size());
  for (const WindowEntry& e : m_Window) lines.push_back(e.text);
  return lines;
}

QuorraMessageManager::PostListener QuorraMessageManager::SetPostListener(PostListener listener) {
  // After the swap the parameter holds the former listener, which the caller can put back later.
  // An empty function turns the calls off.
  std::swap(listener, m_Listener);
  return listener;
}

std::vector<QuorraMessage> QuorraMessageManager::TakeQueuedMessages() {
  std::vector<QuorraMessage> out;
  // Swapping with an empty vector hands the messages over without copying them and empties the
  // queue in the same step.
  out.swap(m_Queue);
  return out;
}

void QuorraMessageManager::ShowQueuedMessages(unsigned icon, const AString& extraText) {
  if (m_Queue.empty()) return;
  // Taking the messages empties the queue, so a second call without a new post records nothing.
  // The message window keeps its own copies.
  m_Shown.push_back(ShownMessages{TakeQueuedMessages(), icon, extraText});
}

bool QuorraMessageManager::GetLastMsgAndClearQueue(AString& text) {
  if (m_Queue.empty()) {
    text.clear();
    return false;
  }
  // Must come before the clear, because back() refers into the queue. Older queued messages are
  // dropped without being returned; the message window is not touched.
  text = FormatQuorraMessage(m_Queue.back());
  m_Queue.clear();
  return true;
}

int QuorraMessageManager::AskUser(const QuorraMessage& msg, unsigned style, int helpContext, int owner) {
  (void)helpContext;
  (void)owner;
  AString text = FormatQuorraMessage(msg);
  AskUserHandler& fallback = DefaultAskUserHandler();
  // The manager's own handler goes first, then the shared one, then the default button. With
  // neither handler set, style 0x104 (Yes/No, second button) answers 7.
  int answer = m_AskUser ? m_AskUser(msg, text, style) : fallback ? fallback(msg, text, style) : DefaultAnswer(style);
  // Recorded only after the handler has returned, so a question that the handler itself puts to
  // this manager stands earlier in the list.
  m_Questions.push_back({msg, text, style, answer});
  return answer;
}

QuorraMessageManager::AskUserHandler& QuorraMessageManager::DefaultAskUserHandler() {
  // One handler for all managers, made empty on first use. It is returned by reference so that the
  // setter can swap it in place and AskUser sees the one installed at that moment.
  static AskUserHandler s_Handler;
  return s_Handler;
}

QuorraMessageManager::AskUserHandler QuorraMessageManager::SetDefaultAskUserHandler(AskUserHandler handler) {
  std::swap(handler, DefaultAskUserHandler());
  return handler;
}

QuorraMessageManager::AskUserHandler QuorraMessageManager::SetAskUserHandler(AskUserHandler handler) {
  std::swap(handler, m_AskUser);
  return handler;
}

int QuorraMessageManager::DefaultAnswer(unsigned style) {
  // The row is the button kind and the column the button's position in the box; the values are the
  // answers AskUser gives.
  static const std::vector<int> kButtons[] = {
      {1},        // OK
      {1, 2},     // OK, Cancel
      {3, 4, 5},  // Abort, Retry, Ignore
      {6, 7, 2},  // Yes, No, Cancel
      {6, 7},     // Yes, No
      {4, 2},     // Retry, Cancel
  };
  unsigned kind = style & 0xFu;
  // The low four bits can hold 0 to 15 but only 0 to 5 have a row; the rest count as a plain OK
  // box.
  if (kind >= std::size(kButtons)) kind = 0;
  const std::vector<int>& buttons = kButtons[kind];
  // 0x200 is tested first, so with both bits set the third button is chosen. Style 0x103 gives row
  // 3, position 1, which is 7 (No).
  size_t def = (style & 0x200u) ? 2 : (style & 0x100u) ? 1 : 0;
  // Cut to the last button when the box has fewer: 0x204 asks for the third button of Yes/No and
  // gets 7, and an OK box answers 1 whatever the default bits say.
  return buttons[std::min(def, buttons.size() - 1)];
}

AString QuorraMessageManager::SeverityWord(int severity) {
  switch (severity) {
    case QuorraMessage::k_Warning: return L"warning";
    case QuorraMessage::k_Error: return L"error";
    case QuorraMessage::k_Note: return L"note";
    case QuorraMessage::k_Question: return L"question";
    case QuorraMessage::k_Fatal: return L"fatal error";
    // An unknown severity keeps its number in the text, so the window line still begins with a
    // usable word.
    default: return AString::Formatted(L"severity %d", severity);
  }
}
