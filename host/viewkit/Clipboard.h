// CQuorraClipboard: the desktop's clipboard of project data. It holds one
// block, kept as its packed text (the block-format text), one per process, so
// copy and paste round-trip exactly without a display.
//
//   io::CBlock b(L"SweepClipboard");
//   ...
//   CQuorraClipboard::WriteToWinClipboard(b, true);
//   io::CBlock back;
//   if (CQuorraClipboard::ReadFromWinClipboardData(back)) ...   // back == b
//
// What another program put on the clipboard arrives as text too
// (SetClipboardText); a text that is not a block does not read.
#pragma once

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"

class CQuorraClipboard {
public:
  // Replaces the clipboard's content by the block's packed text. `clearFirst`
  // is accepted for the host's spelling (the clipboard holds one block).
  static bool WriteToWinClipboard(const io::CBlock& block, bool clearFirst);
  // Reads the clipboard's block into `block`; false (block untouched, `error`
  // set when given) when the clipboard is empty or its text is no block.
  static bool ReadFromWinClipboardData(io::CBlock& block, AString* error = nullptr);
  // The clipboard's raw text (empty when nothing was put there).
  static const AString& GetClipboardText();
  static void SetClipboardText(const AString& text);
  static void Clear();
  static bool IsEmpty();
};
