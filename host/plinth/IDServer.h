// QuorraIDServer: hands out unique object IDs within one store.
//
// IDs increase from the server's initial ID and are never handed out twice.
// The next ID is part of the store's data: WriteNextUniqueID puts it into the
// store's block and ResetNextUniqueID takes it back, so a reloaded store goes
// on where it stopped.
//
//   QuorraIDServer ids(id::initialID, false, nullptr);
//   int a = ids.FetchNextUniqueID();   // 1
//   int b = ids.FetchNextUniqueID();   // 2
//   ids.NoteUsedID(40);                // an object read with ID 40
//   ids.FetchNextUniqueID();           // 41
#pragma once

#include "host/plinth/Block.h"
#include "host/plinth/Id.h"

namespace id {
// The first ID a fresh ID server hands out.
inline constexpr std::int32_t initialID = 1;
}  // namespace id

class QuorraIDServer {
public:
  // The block key of the next unique ID.
  static const wchar_t* const kNextUniqueIDKey;  // "NextUniqueID"

  // useParent: hand out the parent's IDs (one ID space shared by several
  // servers); ignored without a parent. The parent must outlive this server.
  explicit QuorraIDServer(int initialID = id::initialID, bool useParent = false, QuorraIDServer* parent = nullptr);
  virtual ~QuorraIDServer() = default;
  QuorraIDServer(const QuorraIDServer&) = default;
  QuorraIDServer& operator=(const QuorraIDServer&) = default;

  // The next ID; id::invalidID (with a consistency report) once the 32-bit
  // range is used up.
  virtual int FetchNextUniqueID();
  // The ID the next fetch will give.
  int PeekNextUniqueID() const;
  // Makes sure an ID that is already in use is never handed out.
  void NoteUsedID(int usedID);
  void ResetNextUniqueID(int next);

  // Appends kNextUniqueIDKey with the next ID.
  void WriteNextUniqueID(io::CBlock& block) const;
  // Takes the next ID from a block: 0 read, 2 missing, -1 damaged (a value
  // that is not a number above 0); the server is unchanged unless 0.
  io::ReadError ResetNextUniqueID(const io::CBlock& block);

private:
  QuorraIDServer* Source() { return (m_UseParent && m_Parent) ? m_Parent : this; }
  const QuorraIDServer* Source() const { return (m_UseParent && m_Parent) ? m_Parent : this; }

  int m_Next;
  bool m_UseParent;
  QuorraIDServer* m_Parent;
};
