/*
 * Stores a message's arguments by position and moves the message to and from a block. One
 * DoDataExchange serves both directions, so writer and reader share the same keys in the same
 * order. Reading adds the outcome of the fields into one result, in which a missing argument list
 * or message text does not count as an error.
 */
#include "host/plinth/QuorraMessage.h"

bool ArgumentManager::AddArg(const AString& text, int index) {
  if (index < 0 || index > k_MaxArgIndex) return false;
  // The list only grows here: with two arguments held, index 4 resizes it to 5 and leaves
  // positions 2 and 3 empty.
  if (static_cast<size_t>(index) >= m_Args.size()) m_Args.resize(static_cast<size_t>(index) + 1);
  m_Args[static_cast<size_t>(index)] = text;
  return true;
}

const AString& ArgumentManager::GetArg(int index) const {
  // Static because the result is a reference and has to outlive the call.
  static const AString s_Empty;
  if (index < 0 || static_cast<size_t>(index) >= m_Args.size()) return s_Empty;
  return m_Args[static_cast<size_t>(index)];
}

QuorraMessage::QuorraMessage(int severity, int library, int number, int helpId, int category,
                             const AString& contextText, const AString& detailText, bool flag)
    : m_Severity(severity),
      m_Library(library),
      m_Number(number),
      m_HelpId(helpId),
      m_Category(category),
      m_ContextText(contextText),
      m_DetailText(detailText),
      m_Flag(flag) {}

io::ReadError QuorraMessage::DoDataExchange(io::CBlock& block, bool reading) {
  io::CReadError result;
  result += io::DoDataExchange(block, reading, L"Severity", m_Severity);
  result += io::DoDataExchange(block, reading, L"Library", m_Library);
  result += io::DoDataExchange(block, reading, L"Number", m_Number);
  result += io::DoDataExchange(block, reading, L"HelpID", m_HelpId);
  result += io::DoDataExchange(block, reading, L"Category", m_Category);
  result += io::DoDataExchange(block, reading, L"ContextText", m_ContextText);
  result += io::DoDataExchange(block, reading, L"DetailText", m_DetailText);
  result += io::DoDataExchange(block, reading, L"Flag", m_Flag);
  if (reading) {
    // Read into a local list first, so that m_Args changes only after a good read of acceptable
    // size.
    std::vector<AString> args;
    io::ReadError r = io::DoDataExchange(block, true, L"Args", args);
    // The same bound as AddArg: positions 0 to 255, so 256 entries pass and 257 are a bad value.
    if (r == io::k_Read && args.size() > static_cast<size_t>(k_MaxArgIndex) + 1) r = io::k_BadValue;
    if (r == io::k_Read) m_Args = std::move(args);
    // A message without arguments is written without the key.
    if (r != io::k_Missing) result += r;
  } else if (!m_Args.empty()) {
    io::DoDataExchange(block, false, L"Args", m_Args);
  }
  // Writing leaves the key out for an empty text, so reading has to accept its absence.
  if (reading || !m_MessageText.empty()) {
    io::ReadError r = io::DoDataExchange(block, reading, L"MessageText", m_MessageText);
    if (r != io::k_Missing) result += r;
  }
  return result;
}

bool operator==(const QuorraMessage& a, const QuorraMessage& b) {
  return a.m_Severity == b.m_Severity && a.m_Library == b.m_Library && a.m_Number == b.m_Number &&
         a.m_HelpId == b.m_HelpId && a.m_Category == b.m_Category && a.m_ContextText == b.m_ContextText &&
         a.m_DetailText == b.m_DetailText && a.m_Flag == b.m_Flag && a.m_Args == b.m_Args &&
         a.m_MessageText == b.m_MessageText;
}
