// QuorraMessage: a host catalogue message. It names its text by message
// library and number; the message manager (MessageManager.h) looks the text up
// and fills in the arguments, which are added by index.
//
//   QuorraMessage msg(QuorraMessage::k_Error, 30000, 197, 0, 6, L"", L"", false);
//   msg.AddArg(designName, 0);
//   msg.AddArg(reason, 1);
//   if (QuorraMessageManager* mm = GetAppMessageManager()) mm->PostQuorraMessage(msg);
//
// A message is a block object ("QuorraMessage"), so it travels as text between
// processes: Pack() gives the text and Unpack() reads it back.
#pragma once

#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"

// Texts of a message's arguments, by position. Setting a position past the end
// fills the positions before it with empty texts.
class ArgumentManager {
public:
  // The highest argument position accepted; texts for later positions are
  // refused (a damaged index must not grow the list without bound).
  static constexpr int k_MaxArgIndex = 255;

  // Sets argument `index` (0-based); answers false for a position outside
  // 0..k_MaxArgIndex, which changes nothing.
  bool AddArg(const AString& text, int index);
  // Numbers as text: integers in decimal, doubles in shortest round-trip form.
  bool AddArg(int value, int index) { return AddArg(AString(value), index); }
  bool AddArg(double value, int index) { return AddArg(AString::FromDouble(value), index); }

  int GetNumArgs() const { return static_cast<int>(m_Args.size()); }
  // The text at `index`, empty when there is none.
  const AString& GetArg(int index) const;
  const std::vector<AString>& GetArgs() const { return m_Args; }
  void ClearArgs() { m_Args.clear(); }

protected:
  std::vector<AString> m_Args;
};

class QuorraMessage : public ArgumentManager, public io::CStreamio_block_object {
public:
  // Severities.
  static constexpr int k_Warning = 0;
  static constexpr int k_Error = 1;
  static constexpr int k_Note = 2;
  static constexpr int k_Question = 3;  // a yes/no question put to the user
  static constexpr int k_Fatal = 4;     // an engine's fatal error

  QuorraMessage() = default;
  // severity, message library, message number, help (context) id, category,
  // context text (e.g. "Design A"), detail text, flag.
  QuorraMessage(int severity, int library, int number, int helpId, int category, const AString& contextText,
                const AString& detailText, bool flag);

  int GetSeverity() const { return m_Severity; }
  void SetSeverity(int s) { m_Severity = s; }
  int GetLibrary() const { return m_Library; }
  int GetNumber() const { return m_Number; }
  int GetHelpId() const { return m_HelpId; }
  // The message's category: a further number the poster chooses (4 for the
  // messages of analysis runs, 6 for most others, 7 for solver-input failures).
  int GetCategory() const { return m_Category; }
  const AString& GetContextText() const { return m_ContextText; }
  const AString& GetDetailText() const { return m_DetailText; }
  bool GetFlag() const { return m_Flag; }

  // A text already formatted for this message (by the manager of another
  // process, say); when set it is the message's text.
  const AString& GetMessageText() const { return m_MessageText; }
  void SetMessageText(const AString& text) { m_MessageText = text; }

  // Block form.
  AString GetItemName() const override { return L"QuorraMessage"; }
  io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

  friend bool operator==(const QuorraMessage& a, const QuorraMessage& b);

private:
  int m_Severity = k_Error;
  int m_Library = 0;
  int m_Number = 0;
  int m_HelpId = 0;
  int m_Category = 6;
  AString m_ContextText;
  AString m_DetailText;
  bool m_Flag = false;
  AString m_MessageText;
};
