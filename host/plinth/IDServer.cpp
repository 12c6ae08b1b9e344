#include "host/plinth/IDServer.h"

#include <climits>

#include "host/plinth/Assert.h"

const wchar_t* const QuorraIDServer::kNextUniqueIDKey = L"NextUniqueID";

QuorraIDServer::QuorraIDServer(int initialID, bool useParent, QuorraIDServer* parent)
    : m_Next(initialID), m_UseParent(useParent), m_Parent(parent) {}

int QuorraIDServer::FetchNextUniqueID() {
  QuorraIDServer* s = Source();
  if (s != this) return s->FetchNextUniqueID();
  if (!QUO_ASSERT_TEXT(m_Next < INT_MAX, "ID space exhausted")) return id::invalidID;
  return m_Next++;
}

int QuorraIDServer::PeekNextUniqueID() const { return Source()->m_Next; }

void QuorraIDServer::NoteUsedID(int usedID) {
  QuorraIDServer* s = Source();
  if (usedID >= s->m_Next) s->m_Next = usedID == INT_MAX ? INT_MAX : usedID + 1;
}

void QuorraIDServer::ResetNextUniqueID(int next) { Source()->m_Next = next; }

void QuorraIDServer::WriteNextUniqueID(io::CBlock& block) const {
  block << io::CBlock_named_value(kNextUniqueIDKey, io::CBlock_value(PeekNextUniqueID()));
}

io::ReadError QuorraIDServer::ResetNextUniqueID(const io::CBlock& block) {
  const io::CBlock_named_value* nv = block.FindNamedValue(kNextUniqueIDKey);
  if (!nv) return io::k_Missing;
  int next = 0;
  if (!nv->GetValue().GetInt(next) || next <= 0) return io::k_BadValue;
  ResetNextUniqueID(next);
  return io::k_Read;
}
