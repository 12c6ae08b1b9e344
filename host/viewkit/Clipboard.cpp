/*
 * Keeps one packed text in a function-local static shared by the block calls and the raw-text
 * calls, so text set from outside is parsed only when a block is read.
 */
#include "host/viewkit/Clipboard.h"

namespace {
AString& ClipboardText() {
  static AString text;
  return text;
}
}  // namespace

bool CQuorraClipboard::WriteToWinClipboard(const io::CBlock& block, bool /*clearFirst*/) {
  ClipboardText() = block.Pack();
  return true;
}

bool CQuorraClipboard::ReadFromWinClipboardData(io::CBlock& block, AString* error) {
  const AString& text = ClipboardText();
  if (text.empty()) {
    if (error) *error = L"The clipboard is empty.";
    return false;
  }
  // Unpacks into a local block first, so a text that fails part-way cannot leave the caller's
  // block half filled.
  io::CBlock read;
  if (io::CBlock::Unpack(text, read, error) != io::k_Read) return false;
  block = std::move(read);
  return true;
}

const AString& CQuorraClipboard::GetClipboardText() { return ClipboardText(); }
void CQuorraClipboard::SetClipboardText(const AString& text) { ClipboardText() = text; }
void CQuorraClipboard::Clear() { ClipboardText().clear(); }
bool CQuorraClipboard::IsEmpty() { return ClipboardText().empty(); }
