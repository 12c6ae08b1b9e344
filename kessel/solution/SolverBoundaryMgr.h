// The solver-side boundaries of one run: what the solver sees of the design's
// boundaries (a type name, a name, an ID and plain lists of edge, face and body
// IDs, plus what the product's solver class adds). The design's boundary store
// fills it before a solve (CBoundaryMgr::FillSolverBoundaryMgr).
//
//   CMySolverMgr solver;                                   // a product's manager
//   CSolverAssignable* a = solver.CreateBoundary(L"PerfE", L"PerfE1");
//   a->SetEntityIDs(edges, faces, bodies);
//   solver.AddBoundary(a);                                 // owned from here
//
// Product libraries derive their solver boundaries from CSolverAssignable and
// their manager from CSolverBoundaryMgr, whose CreateSolverBoundary makes them
// by type number.
#pragma once
#include "plinthutils/NameIndexRuns.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"
#include "host/plinth/IDServer.h"
#include "host/plinth/Id.h"
#include "host/plinth/NameServer.h"

class CSolverBoundaryMgr;
namespace io {
class CBlockTextLine;
class CBlockTextWriter;
}

class CSolverAssignable {
public:
  CSolverAssignable() = default;
  CSolverAssignable(const CSolverAssignable&) = delete;
  CSolverAssignable& operator=(const CSolverAssignable&) = delete;
  virtual ~CSolverAssignable();

  // Copies ID, name and the three ID lists (not the manager).
  virtual void Assign(const CSolverAssignable& other);
  // "Name" and "ID" (an absent "ID" keeps the current one), then the lists
  // "Edges", "Faces", "Bodies" that are present, appended in order. 0, or
  // -1 for a key of the wrong kind (nothing changed then).
  virtual io::ReadError Read(const io::CBlock& block);
  // "ID", "Name", and each of "Edges", "Faces", "Bodies" that is not empty.
  virtual bool Write(io::CBlock& block) const;
  // True when Write writes the base's keys and nothing else, so that a
  // manager streaming its boundaries (CSolverBoundaryMgr::WriteText) writes
  // them straight from the members instead of building a block per boundary.
  // The default answers false, which keeps a product's own keys; a product
  // class whose Write adds nothing answers IsExactly(typeid(itself)), since a
  // class derived further may write more.
  virtual bool WritesBaseKeysOnly() const { return false; }
  // The boundary's type number; the base has none.
  virtual long GetTypeID() const { return id::invalidID; }
  // True places the boundary behind every boundary that answers false.
  virtual bool IsPlacedLast() const { return false; }

  const AString& GetName() const { return m_Name; }
  void SetName(const AString& name);
  std::int32_t GetID() const { return m_ID; }
  void SetID(std::int32_t id) { m_ID = id; }
  CSolverBoundaryMgr* GetManager() const { return m_Manager; }
  void SetManager(CSolverBoundaryMgr* manager) { m_Manager = manager; }
  // Replaces the three lists by copies, in this argument order.
  void SetEntityIDs(const std::vector<std::int32_t>& edges, const std::vector<std::int32_t>& faces,
                    const std::vector<std::int32_t>& bodies);
  const std::vector<std::int32_t>& GetEdgeIDs() const { return m_Edges; }
  // Copy into `ids` and answer the count.
  size_t GetFaceIDs(std::vector<std::int32_t>& ids) const { ids = m_Faces; return ids.size(); }
  size_t GetBodyIDs(std::vector<std::int32_t>& ids) const { ids = m_Bodies; return ids.size(); }

protected:
  // Whether the object is of exactly the class `cls` (not one derived from it).
  bool IsExactly(const std::type_info& cls) const { return typeid(*this) == cls; }

private:
  friend class CSolverBoundaryMgr;
  // Write's keys (what Write writes for the base) as the lines of a block,
  // into `lines` (room for k_MaxBaseKeyLines); answers their count.
  static constexpr size_t k_MaxBaseKeyLines = 5;
  size_t GetBaseKeyLines(io::CBlockTextLine* lines) const;
  // Ask the processor for the memory GetBaseKeyLines reads, ahead of
  // writing: the object itself, then (once it has arrived) its name and ID
  // lists.
  void Prefetch() const;
  void PrefetchKeys() const;

  std::int32_t m_ID = id::invalidID;
  AString m_Name;
  std::vector<std::int32_t> m_Edges, m_Faces, m_Bodies;
  CSolverBoundaryMgr* m_Manager = nullptr;
  // The manager whose list (and name index) holds the boundary.
  CSolverBoundaryMgr* m_ListedIn = nullptr;
  // Whether it was placed last when listed (its destructor can no longer ask).
  bool m_ListedLast = false;
};

class CSolverBoundaryMgr : public QuorraNameServer, public QuorraIDServer {
public:
  using List = std::list<CSolverAssignable*>;

  // Registers -1 "Radiation"; names as the design's store allows them.
  explicit CSolverBoundaryMgr(int ownerValue = 0);
  ~CSolverBoundaryMgr() override;
  CSolverBoundaryMgr(const CSolverBoundaryMgr&) = delete;
  CSolverBoundaryMgr& operator=(const CSolverBoundaryMgr&) = delete;

  void GetBoundaryNames(std::list<AString>& names) const override;

  // Product: a new solver boundary of the type; the base makes none
  // (reporting type -2).
  virtual CSolverAssignable* CreateSolverBoundary(long typeID);
  // CreateSolverBoundary, then the manager link and, for a non-empty name, a
  // unique name from it. Not added; the caller owns a non-null answer until
  // AddBoundary.
  CSolverAssignable* CreateBoundary(long typeID, const AString& name);
  // The same by type name (-3, and so usually nothing, when unknown).
  CSolverAssignable* CreateBoundary(const AString& typeName, const AString& name);
  virtual void SetUniqueName(CSolverAssignable* boundary, const AString& baseName);
  // Gives an ID when it has none and inserts where FindInsertPosition says;
  // owned from then on. Answers the boundary.
  CSolverAssignable* AddBoundary(CSolverAssignable* boundary);
  // Before the first boundary placed last (for one not placed last), or the
  // end; `index` gets the count of boundaries before the position.
  virtual List::iterator FindInsertPosition(const CSolverAssignable* boundary, int& index);
  // Takes every entry of the boundary off the list (not deleted: the caller
  // owns it again). Null is reported.
  void RemoveBoundary(CSolverAssignable* boundary);

  // The block form: the next unique ID, then one sub-block per boundary
  // (named by the boundary) with its keys and "BoundType". Write answers
  // false when a boundary could not be written (that one is left out).
  virtual bool Write(io::CBlock& block) const;
  // Write's keys straight as block text, at the writer's level (the caller
  // opens and ends the enclosing block); the same text and answer as Write.
  virtual bool WriteText(io::CBlockTextWriter& out) const;
  // Reads what Write wrote, adding the boundaries after those held: 0, 1
  // when a boundary was left out (unknown type) or read with something
  // missing, or a negative error at the first damaged boundary (those read
  // before it stay).
  virtual io::ReadError Read(const io::CBlock& block);
  // Takes the other manager's owner value, type names and copies of its
  // boundaries (appended; their IDs kept); the next unique ID becomes the
  // larger of the two. Assigning a manager to itself changes nothing.
  virtual void Assign(const CSolverBoundaryMgr& other);

  // IDs of the boundaries of a type (the list emptied first unless appending).
  void GetBoundaryIDsOfType(std::vector<std::int32_t>& ids, long typeID, bool append) const;
  // IDs of the boundaries assigned to a face (a body), appended once each.
  void GetBoundaryIDsOnFace(std::vector<std::int32_t>& ids, std::int32_t faceID) const;
  void GetBoundaryIDsOnBody(std::vector<std::int32_t>& ids, std::int32_t bodyID) const;

  long GetTypeID(const AString& typeName) const;
  AString GetTypeName(long typeID) const;
  void SetTypeName(long typeID, const AString& name) { m_TypeNames[typeID] = name; }

  CSolverAssignable* FindBoundaryByName(const AString& name) const;
  CSolverAssignable* FindBoundaryByID(std::int32_t id) const;
  const List& GetBoundaries() const { return m_Boundaries; }
  int GetOwnerValue() const { return m_OwnerValue; }

protected:
  // Names in use, by an index kept with the list (no walk over every name).
  bool LookUpName(const AString& name, bool& used) const override;
  long long GetFirstIndexToTry(const AString& stem) const override;

private:
  friend class CSolverAssignable;
  // Name index: folded name -> boundaries holding it; per stem, the runs of
  // indexes in use (first -> last), as unique names are made of stem + index.
  void IndexAddName(const AString& name);
  void IndexRemoveName(const AString& name);

  int m_OwnerValue;
  List m_Boundaries;
  std::map<long, AString> m_TypeNames;
  // Boundaries placed last, all at the end of the list, from m_FirstPlacedLast.
  size_t m_NumPlacedLast = 0;
  List::iterator m_FirstPlacedLast;
  std::unordered_map<std::wstring, int> m_NameCount;
  NameIndexRuns m_Stems;
};
