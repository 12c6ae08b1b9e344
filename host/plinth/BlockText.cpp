#include "host/plinth/BlockText.h"

// Placeholder: the text form is being written.
namespace io {
std::string WriteBlockText(const CBlock&) { return {}; }
ReadError ReadBlockText(std::string_view, CBlock&, AString*) { return -1; }
bool WriteBlockFile(const AString&, const CBlock&, AString*) { return false; }
ReadError ReadBlockFile(const AString&, CBlock&, AString*) { return -1; }
AString CBlock::Pack() const { return AString::FromUtf8(WriteBlockText(*this)); }
ReadError CBlock::Unpack(const AString& text, CBlock& out, AString* error) { return ReadBlockText(text.ToUtf8(), out, error); }
}  // namespace io
