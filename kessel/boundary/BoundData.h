// CBoundData: the per-type data of one boundary or excitation.
//
// Product libraries derive one data class per boundary type and supply the
// pure operations (Clone, AssignFrom, IsSolverEquivalent, GetType,
// IsExcitation, SetStandardDefaults); the others have the defaults below and
// may be replaced. The owning CBoundary is the data's owner; the store is set
// when the store creates or adds the boundary.
//
//   class CPortData : public CBoundData {
//   public:
//     int GetType() const override { return 3; }
//     bool IsExcitation() const override { return true; }
//     bool IsPort() const override { return true; }     // ports stand last
//     ...
//   };
//
// The data's keys stand directly in the boundary's block ("ParentBndID" and
// the product's own keys, Part of the boundary's exchange); a product's
// DoDataExchange calls this base first and adds its result.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"
#include "host/plinth/Id.h"

class CBoundary;
class CBoundaryMgr;
class CGeometry3DCopyContext;
class IVariableServer;
struct Variable;
class CEntityIDList;
class CSolverAssignable;
class IGeometryManager;
class IGeometry3DIDMap;
class QuorraCommand;
class Value;
class VariableValues;

using MaterialNameSet = std::set<AString, AString::NoCaseLess>;

class CBoundData : public io::CStreamio_block_object {
public:
  explicit CBoundData(int level = 0) : m_Level(level) {}
  // Copies store, owner, parent ID and level.
  CBoundData(const CBoundData&) = default;
  CBoundData& operator=(const CBoundData&) = default;
  ~CBoundData() override = default;

  AString GetItemName() const override { return L"BoundData"; }
  // Outside scripting "ParentBndID" as a number; in scripting the parent's
  // name (read: resolved in the store, case-insensitively). Answers the
  // data's read error, with its own failures recorded in it.
  io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

  // ---- supplied by the product
  virtual std::unique_ptr<CBoundData> Clone() const = 0;
  // Takes over the values of another data object of the same type.
  virtual bool AssignFrom(const CBoundData& other) = 0;
  // This data and the other give the solver the same input.
  virtual bool IsSolverEquivalent(const CBoundData& other) const = 0;
  // Marks the owning boundary edited when the command edited a design
  // dataset that one of the values refers to; answers whether it did.
  virtual bool UpdateAfterDatasetEdit(QuorraCommand* cmd);
  // The type number (key of the store's type-name map).
  virtual int GetType() const = 0;
  virtual bool IsExcitation() const = 0;
  // Ports stand after every other boundary in the priority order.
  virtual bool IsPort() const { return false; }
  virtual bool HasLinkedData() const { return false; }
  virtual void GetDependentMaterials(MaterialNameSet& names) const {}
  virtual void OnAssignmentChanged() {}
  virtual void RemapIDs(const IGeometry3DIDMap* map, bool flag) {}
  virtual bool ValidateValues(const VariableValues* values, int flags) { return true; }
  // The base check: the assignment is required (or refused) as
  // RequiresAssignment says, every entity's kind is supported, and every
  // entity's body exists and is valid. Posts 5/10206, 5/10026, 5/10203,
  // 5/10035 and 5/10041.
  virtual bool ValidateAssignment(const CEntityIDList& list, const VariableValues* values, int flags);
  virtual bool RequiresAssignment() const { return true; }
  // True when `kind` is one of the store's GetAssignableKinds.
  virtual bool IsEntityKindSupported(const int* kind) const;
  // With checkOnly: whether the data must change after a geometry command;
  // otherwise makes that change. The base needs none.
  virtual bool UpdateAfterGeometryChange(bool checkOnly) { return false; }
  virtual void SetStandardDefaults() = 0;
  // Brings the settings that all boundaries of one type share into `other`;
  // true when `other` changed (save it for undo with `cmd` first).
  virtual bool UpdateSameTypeBoundary(CBoundary* other, QuorraCommand* cmd) { return false; }
  // Appends the data's values (with units and expressions).
  virtual void GetValues(std::vector<Value*>& values) {}
  // Two product hooks whose roles the library does not fix.
  virtual void ProductHook1(int arg) {}
  virtual void ProductHook2(int arg) {}
  // 0 for a port, 1 otherwise.
  virtual int GetPriorityLevel() const { return IsPort() ? 0 : 1; }
  virtual bool DiffersForSolver(const CBoundData& other) const { return !other.IsSolverEquivalent(*this); }
  virtual bool DatasetEditAffectsSolutions(QuorraCommand* cmd) const { return true; }
  virtual void WriteSolverData(CSolverAssignable* target) const {}
  virtual bool ProductHook3() const { return false; }

  // ---- links
  CBoundaryMgr* GetBoundaryMgr() const { return m_Store; }
  void SetBoundaryMgr(CBoundaryMgr* store) { m_Store = store; }
  CBoundary* GetBoundary() const { return m_Owner; }
  void SetOwner(CBoundary* owner) { m_Owner = owner; }
  bool HasNoBoundaryMgr() const { return m_Store == nullptr; }
  std::int32_t GetParentBndID() const { return m_ParentBndID; }
  void SetParentBndID(std::int32_t id) { m_ParentBndID = id; }
  int GetLevel() const { return m_Level; }

  // The store's type name of GetType (empty without a store or a name).
  AString GetSolverTypeName() const;
  // The names of the design variables the values refer to, each once.
  void GetReferencedVariableNames(std::vector<AString>& names);
  // Appends, each once, the design variables the values refer to, resolved
  // through `source` or, without one, through the servers of the current
  // variable name space (VariableNameSpace::GetCurrent). Names that resolve
  // to no variable (datasets, intrinsic variables, names no server knows) are
  // left out; pointers stay valid while their variable list is unchanged.
  void GetReferencedVariables(std::vector<const Variable*>& variables, const IVariableServer* source = nullptr);
  // Whether the values refer to the variable, compared by name without regard
  // to case. False for null.
  bool IsVariableUsed(const Variable* variable);
  // The same for a variable given by name (a name no server knows is still
  // compared as the name it is).
  bool IsVariableUsed(const AString& name);
  // Whether GetDependentMaterials yields the name (without regard to case).
  bool IsMaterialUsed(const AString& name) const;
  // Appends the referenced variables (resolved through the context's variable
  // source) to the copy context's variable list, each once. Null ignored.
  void AddVariablesToCopyContext(CGeometry3DCopyContext* context);
  // True when the value's unit check does not apply, the value is zero or
  // its unit kind is `unitType`; otherwise (with `report`) posts the warning
  // (library, number, code) through the owner and answers false.
  bool CheckValueUnitType(const Value& value, int unitType, int library, int number, int code, bool report) const;

protected:
  // The store's geometry manager (null without a store).
  const IGeometryManager* GetGeometryManager() const;

private:
  CBoundaryMgr* m_Store = nullptr;
  CBoundary* m_Owner = nullptr;
  std::int32_t m_ParentBndID = id::invalidID;
  int m_Level = 0;
};
