// CBoundaryMgr: the store of all boundaries and excitations of one 3-D design.
//
// It owns the boundaries in priority order (the first has the lowest; every
// port stands after every other boundary), gives them unique IDs and checks
// their names, creates boundaries of a type through the product
// (CreateBoundaryOfType), maps type numbers to type names, keeps the
// design-wide boundary data, and records every insertion and removal in a
// list delta of the running command so that undo and redo replay them.
//
//   CMyStore store(geometryManager, 0);          // a product's store
//   auto delta = store.CreateListDelta(true, true);
//   CBoundary* b = store.CreateBoundary(kPerfE, list, L"PerfE");   // "PerfE1"...
//   store.AddBoundary(b, delta.get());           // highest priority of its group
//   cmd->AddDeltaState(std::move(delta));        // undo takes it out again
//   store.FindBoundaryByName(L"perfe1");         // names match without case
//
// Look-ups by ID and by name are indexed (the answer is the first match in
// list order, as a walk of the list would give); the insert position is kept
// with the list. The index follows every change of the list, whether by the
// store or by a delta's undo and redo, and every SetName and SetID of a listed
// boundary.
//
// Validation (Validate, CheckOverlaps, CheckNewOrder), persistence
// (DoDataExchange), the updates after a command (Update) and the hand-off to
// the solver (FillSolverBoundaryMgr) are described where they are declared.
//
// Caller mistakes (a null boundary, a boundary added twice) are reported to
// the assertion service and ignored; damaged stored data answers a read error.
#pragma once
#include "plinthutils/NameIndexRuns.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/plinth/Block.h"
#include "host/plinth/IDServer.h"
#include "host/plinth/NameServer.h"
#include "host/viewkit/ListDeltaState.h"
#include "kessel/boundary/BoundData.h"
#include "kessel/boundary/Boundary.h"
#include "kessel/boundary/BoundaryCmdInfo.h"
#include "kessel/boundary/GlobalBoundData.h"

class CBoundaryMgr;
class CSolverBoundaryMgr;
class IGeometryManager;
class IProgressMonitor;
class QuorraCommand;
class VariableValues;

// The list delta of the boundary list: records (boundary, index, added) in the
// order the edits happened; undo and redo keep the store's index.
template <class T>
class ListDeltaState;

template <>
class ListDeltaState<CBoundary*> : public QuorraListDeltaState<CBoundary> {
public:
  ListDeltaState(CBoundaryMgr& store, bool isDone, bool ownsItems);

  // The store's next unique ID goes back and forth with the list: a boundary
  // added and taken back by undo leaves the stored store as it was.
  bool UndoIt() override;
  bool RedoIt() override;

protected:
  void OnBeforeInsert(CBoundary* boundary, size_t index) override;
  void OnBeforeRemove(CBoundary* boundary, size_t index) override;

private:
  CBoundaryMgr& m_Store;
  int m_NextIDBefore;
  int m_NextIDAfter;
};
using CBoundaryListDelta = ListDeltaState<CBoundary*>;

// Visits every boundary (ForEachBoundary); false stops the walk.
class CBoundaryVisitor {
public:
  virtual ~CBoundaryVisitor() = default;
  virtual bool Visit(CBoundary* boundary) = 0;
};

// Calls a function registered for the boundary's type.
class CBoundaryTypeVisitor {
public:
  using VisitFunction = void (*)(CBoundary*, CBoundaryTypeVisitor*);
  virtual ~CBoundaryTypeVisitor() = default;
  // Reports when the type already has a function, then sets it.
  void RegisterVisitFunction(int type, VisitFunction function);
  // Reports when the boundary's type has none.
  void Visit(CBoundary* boundary);

private:
  std::map<int, VisitFunction> visitMap;
};

class CBoundaryMgr : public io::CStreamio_block_object, public QuorraNameServer, public QuorraIDServer {
public:
  using BoundaryList = std::vector<CBoundary*>;

  // Type numbers with a meaning of their own.
  static constexpr int kRadiationType = -2;
  static constexpr int kSymmetryType = -1;
  static constexpr int kNoDefaultType = -3;
  static constexpr int kUnknownType = -4;

  CBoundaryMgr(IGeometryManager* geometryManager, int productValue);
  ~CBoundaryMgr() override;
  CBoundaryMgr(const CBoundaryMgr&) = delete;
  CBoundaryMgr& operator=(const CBoundaryMgr&) = delete;

  // ---- persistence
  AString GetItemName() const override { return L"BoundaryMgr"; }
  // Writes "GlobalBoundData" (when the global data writes), "Boundaries" (the
  // next unique ID, then one block per boundary in list order) and
  // "ProductSpecificData". Reading answers 2 without "Boundaries", a negative
  // code for a damaged boundary or one that needs an ID when none is left
  // (those read before stay), 1 when a boundary was skipped, renumbered,
  // renamed (a name taken without regard to case) or lost entities, else 0;
  // the product's part adds its own answer. Read boundaries always have
  // unique names and valid 32-bit IDs.
  io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;
  io::ReadError ReadBoundaries(const io::CBlock& block);
  void WriteBoundaries(io::CBlock& block) const;
  virtual io::ReadError ExchangeProductSpecificData(io::CBlock& block, bool reading) { return io::k_Read; }

  // ---- product-facing virtual operations
  // Spreads the settings shared by the boundary's type into every other
  // boundary of the type; with a command, each one changed is recorded edited.
  virtual void UpdateSameTypeBoundaries(CBoundary* boundary, QuorraCommand* cmd);
  virtual void GetTypeWords(int type, AString& singular, AString& plural) const;
  virtual void GetTypeWordsForName(const AString& name, AString& singular, AString& plural) const;
  // The name server's unique name for the base (kept when free); null ignored.
  virtual void AssignUniqueName(CBoundary* boundary, const AString& baseName);
  // After a command: same-type spreading for the new and edited boundaries,
  // every boundary's UpdateAfterCommand, removal (with a delta) of those the
  // record lists as deleted. True when every update answered true.
  virtual bool Update(QuorraCommand* cmd);
  // Global data, then every boundary in list order; follows the monitor.
  virtual bool Validate(const VariableValues* values, IProgressMonitor* monitor, int start, int range);
  virtual bool ValidateGlobalData(const VariableValues* values, IProgressMonitor* monitor, int start, int range) {
    return true;
  }
  virtual bool CheckData(const CBoundData* data, const AString& context) { return true; }
  virtual bool ProductCheckHook(int a, int b, int c, int d) { return true; }
  // One pair: the product's rules, a screen by body boxes, then the face
  // tests. False for an overlap the rules call an error or a crossing found
  // by the second test.
  virtual bool CheckPairOverlap(const VariableValues* values, const CBoundary* first, const CBoundary* second,
                                IProgressMonitor* monitor, int start, int end);
  // Every pair (i before j in list order) with different IDs, restricted to
  // pairs holding `filterID` unless it is id::invalidID. Only pairs whose body
  // boxes are not apart are handed to CheckPairOverlap (the others cannot
  // overlap); they are handed over in the order of the walk of all pairs.
  virtual bool CheckOverlaps(const VariableValues* values, std::int32_t filterID, IProgressMonitor* monitor,
                             int start, int end);
  // Whether to check the pair (true), whether an overlap is an error, and
  // whether to run the second face test.
  virtual bool GetOverlapRules(const CBoundary* first, const CBoundary* second, bool& overlapIsError,
                               bool& runSecondTest) const;
  // Empties `ids`, then the IDs of the boundaries of the type in list order.
  virtual void GetBoundaryIDsOfType(std::vector<std::int32_t>& ids, int type) const;
  virtual bool IsPort(const CBoundary* boundary) const;
  virtual bool IsSpecialChange(const CBoundary* boundary) const { return false; }
  // Every variable name any boundary's values use, each once, in list order.
  virtual void GetReferencedVariableNames(std::vector<AString>& names) const;
  virtual void CollectDependentMaterials(MaterialNameSet& names) const;
  virtual int GetDefaultType() const { return kNoDefaultType; }
  virtual void ProductHook1(int arg) {}
  virtual void ProductHook2(int arg) {}
  virtual bool IsNameUsedBySolutions(const CBoundary* boundary) const { return false; }
  virtual bool ReassignAffectsSolutions(const CBoundary* boundary) const { return true; }
  virtual bool ChecksDatasetEdits() const { return true; }
  // One solver assignable per boundary whose type the solver manager knows,
  // in list order; then the next unique ID.
  virtual void FillSolverBoundaryMgr(CSolverBoundaryMgr* solverMgr);
  virtual void GetSolverTypeName(AString& name, const CBoundData* data) const;
  // Appends 1 (body) and 2 (face).
  virtual void GetAssignableKinds(std::vector<int>& kinds) const;
  // The global data's values, then each boundary's in list order.
  virtual void GetValues(std::vector<Value*>& values);
  virtual AString GetNameDefaultsKey() const { return AString(); }
  // Product: a new boundary of the type with new data and `list` as its
  // assignment (adopted). The base creates none (reporting type -3).
  virtual CBoundary* CreateBoundaryOfType(int type, CEntityIDList* list);
  // Where a boundary goes: before the first port (with the count of boundaries
  // before it) for a non-port, at the end (with the list size) for a port.
  virtual void GetInsertPosition(size_t& position, const CBoundary* boundary, size_t& index) const;

  // Name server: the names of all boundaries in list order.
  void GetBoundaryNames(std::list<AString>& names) const override;

  // ---- look-ups
  // The first boundary in list order with that ID / that name (ASCII case
  // folded), or null.
  CBoundary* FindBoundary(std::int32_t id) const;
  CBoundary* FindBoundaryByName(const AString& name) const;
  size_t GetNumberOfBoundaries() const { return m_Boundaries.size(); }
  // Changes whenever a boundary enters or leaves the list (by the store or a
  // delta's undo and redo) and whenever a listed boundary's ID or name
  // changes; equal revisions mean the same boundaries under the same IDs.
  std::uint64_t GetMembershipRevision() const { return m_Revision; }
  const BoundaryList& GetBoundaries() const { return m_Boundaries; }
  // The boundary's position in the list, or -1.
  long GetBoundaryIndex(const CBoundary* boundary) const;

  // ---- list edits
  // Gives an ID when it has none, links the data to this store and inserts
  // the boundary where GetInsertPosition says; the store owns it from then
  // on. With a delta the insertion is recorded.
  void AddBoundary(CBoundary* boundary, CBoundaryListDelta* delta);
  // Takes the boundary out (not deleted: the delta owns it when it owns items,
  // else the caller). Not in the list: nothing changes, nothing is recorded.
  void RemoveBoundary(CBoundary* boundary, CBoundaryListDelta* delta);
  // `newOrder` from the highest priority to the lowest: each is removed, then
  // they are added again from the last to the first.
  void ReprioritizeBoundaries(const std::vector<CBoundary*>& newOrder, CBoundaryListDelta* delta);
  // Commands use (true, true); reprioritising (true, false).
  std::unique_ptr<CBoundaryListDelta> CreateListDelta(bool isDone, bool ownsItems);
  // A new boundary of the type (not yet in the list; the caller owns it):
  // linked to this store, named uniquely from `baseName` when that is not
  // empty, given standard defaults and the shared settings of the first
  // boundary of its type. Null when the product creates none (`list` is then
  // freed). `flag` is not used by the store.
  CBoundary* CreateBoundary(int type, CEntityIDList* list, const AString& baseName, bool flag = false);

  // ---- types
  void SetTypeName(int type, const AString& name) { m_TypeNames[type] = name; }
  AString GetTypeName(int type) const;
  // The type whose name equals `name` case-insensitively, kUnknownType when none.
  int GetTypeFromName(const AString& name) const;
  void GetAllTypeNames(std::vector<AString>& names) const;

  // ---- names (reporting posts 5/10019 and 5/10001)
  using QuorraNameServer::IsNameValid;
  bool IsNameValid(const AString& name, bool report) const;
  bool IsNameUsedByOther(const AString& name, std::int32_t id, bool report) const;
  bool IsNameAvailable(const AString& name, std::int32_t id, bool report) const;

  // The command's boundary record (info 3); made, or put in place of a plain
  // record, when the command has none.
  static CBoundaryCmdInfo* GetBoundaryCmdInfo(QuorraCommand* cmd);

  // ---- queries over the assignments
  void GetBoundaryIDsOfTypeAssignedTo(std::vector<std::int32_t>& ids, int type, const CEntityID& entity) const;
  void GetBoundaryIDsOnFace(std::vector<std::int32_t>& ids, std::int32_t faceID, bool append) const;
  void GetBoundaryIDsOnBody(std::vector<std::int32_t>& ids, std::int32_t bodyID, bool throughEntities,
                            bool append) const;
  bool ForEachBoundary(CBoundaryVisitor& visitor);
  bool IsVariableUsed(const AString& name) const;
  bool IsMaterialUsed(const AString& name) const;

  // The new order of a reprioritisation (names, highest priority first):
  // every boundary that is not an excitation exactly once (5/10028, 5/10029).
  bool CheckNewOrder(const std::vector<AString>& names) const;

  // ---- data
  IGeometryManager* GetGeometryManager() const { return m_GeometryManager; }
  int GetProductValue() const { return m_ProductValue; }
  CGlobalBoundData* GetGlobalBoundData() const { return m_GlobalData.get(); }
  void SetGlobalBoundData(std::unique_ptr<CGlobalBoundData> data) { m_GlobalData = std::move(data); }
  bool GetHandOffFlag() const { return m_HandOffFlag; }
  bool GetTmpFlag() const { return m_TmpFlag; }
  void* GetTmpContext() const { return m_TmpContext; }
  int GetTmpValue() const { return m_TmpValue; }

protected:
  bool LookUpName(const AString& name, bool& used) const override;
  long long GetFirstIndexToTry(const AString& stem) const override;

private:
  friend class CBoundary;
  friend class ListDeltaState<CBoundary*>;
  friend class CBoundaryMgrTmpDataHelper;

  // ---- the index
  struct Member {
    std::int32_t id;
    std::wstring foldedName;
    bool port;
  };
  // Runs of used indexes of one name stem ("Port1".."Port7" is the run 1-7).
  void IndexInsert(CBoundary* boundary);
  void IndexRemove(CBoundary* boundary);
  void IndexRename(CBoundary* boundary, std::int32_t oldID, const AString& oldName);
  void IndexAddName(CBoundary* boundary, const std::wstring& folded);
  void IndexRemoveName(CBoundary* boundary, const std::wstring& folded);
  CBoundary* FirstInListOrder(const std::vector<CBoundary*>& candidates) const;
  static std::wstring Fold(const AString& name);
  // Splits a folded name into its stem and a trailing index (false when it has none).

  bool CheckOverlapsOfPairs(const VariableValues* values, std::int32_t filterID, IProgressMonitor* monitor,
                            int start, int end);

  IGeometryManager* m_GeometryManager;
  int m_ProductValue;
  BoundaryList m_Boundaries;
  std::unique_ptr<CGlobalBoundData> m_GlobalData;
  bool m_HandOffFlag = false;
  bool m_TmpFlag = false;
  void* m_TmpContext = nullptr;
  int m_TmpValue = 0;
  std::map<int, AString> m_TypeNames;

  std::unordered_map<const CBoundary*, Member> m_Members;
  std::unordered_map<std::int32_t, std::vector<CBoundary*>> m_ByID;
  std::unordered_map<std::wstring, std::vector<CBoundary*>> m_ByName;
  NameIndexRuns m_Stems;
  size_t m_NumPorts = 0;
  std::uint64_t m_Revision = 0;
};

// Sets the store's temporary scope data for its lifetime (flag when true,
// context when not null, value when not 0) and resets all three after.
class CBoundaryMgrTmpDataHelper {
public:
  CBoundaryMgrTmpDataHelper(CBoundaryMgr* store, bool flag, int value, void* context);
  virtual ~CBoundaryMgrTmpDataHelper();
  CBoundaryMgrTmpDataHelper(const CBoundaryMgrTmpDataHelper&) = delete;
  CBoundaryMgrTmpDataHelper& operator=(const CBoundaryMgrTmpDataHelper&) = delete;

private:
  CBoundaryMgr* m_Store;
};
