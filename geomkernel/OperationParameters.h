// The parameter objects of the geometry-kernel operations (the common base is
// OperationParameter.h):
//
//   class                        block                    operation
//   CRotateParameters            "RotateParameters"       120029
//   CTranslateParameters         "TranslateParameters"    120028
//   CRegionParameters            "RegionParameters"       120086
//   CSplitToParameters           "SplitToParameters"      -1
//   CRelativeCSParameters        "RelativeCSParameters"   120039
//   CCloneToParameters           "CloneToParameters"      -1
//   CSectionToParameters         "SectionToParameters"    -1
//   CVectorSweepParameters       "VectorSweepParameters"  120033
//
// Entity IDs are 32-bit, id::invalidID when unset. Lengths are host values
// with units; angles carry the angle unit (817, degrees). Planes are 0 XY,
// 1 YZ, 2 ZX (3: none); axes 0 X, 1 Y, 2 Z (3: none).
//
//   CSplitToParameters split(mgr, partID);
//   split.SetSplitPlane(ICoordinateSystem::XY);
//   split.SetWhichSide(CSplitToParameters::kPositiveOnly);
//   if (split.Validate()) ops->Split({partID}, split);
//
// Copy constructors marked "not to be used" report "0" and leave their own
// fields at their defaults: copies are made with CreateCopy() or assignment.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geomkernel/OperationParameter.h"
#include "host/plinth/Id.h"
#include "host/plinth/Value.h"

// Each class keeps the fields of its own level in a small struct that it
// derives from. AssignFrom (also the undo path) copies that struct with the
// compiler's copy, so a member added later cannot be left out; assignment
// goes through COperationParameter::operator=, which calls AssignFrom, so
// every member is copied in one place.
namespace opfields {
struct Transformation {
  std::int32_t m_PartID = id::invalidID;
};
struct Rotate {
  int m_axis = 3;
  Value m_angle{Units::kDegree};
};
struct Translate {
  Value m_vector[3];
};
struct Region {
  Value m_padding[6] = {Value(0.0, Units::kNoUnits), Value(0.0, Units::kNoUnits), Value(0.0, Units::kNoUnits),
                        Value(0.0, Units::kNoUnits), Value(0.0, Units::kNoUnits), Value(0.0, Units::kNoUnits)};
  int m_paddingType[6] = {0, 0, 0, 0, 0, 0};
};
struct Split {
  std::int32_t m_sourcePartID = id::invalidID;
  int m_splitPlane = 3;
  int m_whichSide = 0;
  bool m_splitCrossingObjectsOnly = false;
};
struct RelativeCS {
  // Origin x, y, z; X axis x, y, z; Y axis x, y, z.
  Value m_values[9];
};
struct Clone {
  std::int32_t m_clonedPartID = id::invalidID;
  bool m_createNewObjects = true;
};
struct Section {
  int m_sectionPlane = 3;
};
struct Sweep {
  std::int32_t m_PartID = id::invalidID;
  Value m_draftAngle{Units::kDegree};
  int m_draftType = 1;  // round
  bool m_checkFaceFaceIntersection = false;
};
struct VectorSweep {
  Value m_vector[3];
};
}  // namespace opfields

// ---------------------------------------------------------------- transformations

class CTransformationParameters : public COperationParameter, protected opfields::Transformation {
public:
  CTransformationParameters(IBasicGeomManager* manager, std::int32_t partID);
  // Not to be used (reports "0").
  CTransformationParameters(const CTransformationParameters& other);
  // Through COperationParameter::operator= (manager, version, AssignFrom).
  CTransformationParameters& operator=(const CTransformationParameters& other) {
    COperationParameter::operator=(other);
    return *this;
  }

  bool AssignFrom(const MUndoableObject* other) override;
  // The part check: message 7/29 when no part is set.
  bool Validate() const override { return CheckPartID(m_PartID); }
  // The part through the map's part IDs.
  void RemapIDs(const IGeometry3DIDMap* map) override;

  std::int32_t GetPartID() const { return m_PartID; }
  void SetPartID(std::int32_t partID) { m_PartID = partID; }

protected:
  io::ReadError ExchangeData(io::CBlock& block, bool reading) override;
};

class CRotateParameters : public CTransformationParameters, private opfields::Rotate {
public:
  CRotateParameters(IBasicGeomManager* manager, int units, std::int32_t partID);
  // Not to be used (reports "0").
  CRotateParameters(const CRotateParameters& other);
  // Through COperationParameter::operator= (manager, version, AssignFrom).
  CRotateParameters& operator=(const CRotateParameters& other) {
    COperationParameter::operator=(other);
    return *this;
  }

  std::unique_ptr<COperationParameter> CreateCopy() const override;
  bool AssignFrom(const MUndoableObject* other) override;
  // The part check, then the angle (message 7/5) and the axis (message 7/13).
  bool Validate() const override;
  bool HasUnitDependentValues() const override { return false; }
  void ChangeUnits(int, int, bool, double) override {}
  void GetValues(std::vector<Value*>& values) override { values.push_back(&m_angle); }
  int GetOperationID() const override { return 120029; }
  AString GetBlockName() const override { return L"RotateParameters"; }

  int GetRotateAxis() const { return m_axis; }
  void SetRotateAxis(int axis) { m_axis = axis; }
  const Value& GetAngle() const { return m_angle; }
  // Reports a value that is no angle (and takes it all the same).
  void SetAngle(const Value& angle);

protected:
  io::ReadError ExchangeData(io::CBlock& block, bool reading) override;

};

class CTranslateParameters : public CTransformationParameters, private opfields::Translate {
public:
  CTranslateParameters(IBasicGeomManager* manager, int units, std::int32_t partID);
  // Not to be used (reports "0").
  CTranslateParameters(const CTranslateParameters& other);
  // Through COperationParameter::operator= (manager, version, AssignFrom).
  CTranslateParameters& operator=(const CTranslateParameters& other) {
    COperationParameter::operator=(other);
    return *this;
  }

  std::unique_ptr<COperationParameter> CreateCopy() const override;
  bool AssignFrom(const MUndoableObject* other) override;
  // The part check, then the vector (message 7/5).
  bool Validate() const override;
  bool HasUnitDependentValues() const override { return true; }
  void ChangeUnits(int oldUnit, int newUnit, bool scaleNumbers, double factor) override;
  void GetValues(std::vector<Value*>& values) override;
  int GetOperationID() const override { return 120028; }
  AString GetBlockName() const override { return L"TranslateParameters"; }

  const Value& GetTranslateVectorX() const { return m_vector[0]; }
  const Value& GetTranslateVectorY() const { return m_vector[1]; }
  const Value& GetTranslateVectorZ() const { return m_vector[2]; }
  void SetTranslateVectorX(const Value& v) { m_vector[0] = v; }
  void SetTranslateVectorY(const Value& v) { m_vector[1] = v; }
  void SetTranslateVectorZ(const Value& v) { m_vector[2] = v; }

protected:
  io::ReadError ExchangeData(io::CBlock& block, bool reading) override;

};

// ---------------------------------------------------------------- region

// The box of air around the model: a padding in each of the six directions.
class CRegionParameters : public COperationParameter, private opfields::Region {
public:
  // Padding types, stored as "Percentage Offset", "Absolute Offset",
  // "Absolute Position". Directions: +X, -X, +Y, -Y, +Z, -Z.
  enum PaddingType : int { kPercentageOffset = 0, kAbsoluteOffset = 1, kAbsolutePosition = 2 };

  CRegionParameters(IBasicGeomManager* manager, int units);
  CRegionParameters(const CRegionParameters& other) = default;
  // Through COperationParameter::operator= (manager, version, AssignFrom).
  CRegionParameters& operator=(const CRegionParameters& other) {
    COperationParameter::operator=(other);
    return *this;
  }

  std::unique_ptr<COperationParameter> CreateCopy() const override;
  bool AssignFrom(const MUndoableObject* other) override;
  // Paddings must be numbers (7/5), types known (7/245) and percentages not
  // negative (7/19); absolute paddings may be negative.
  bool Validate() const override;
  // True when some padding is absolute (percentages have no unit).
  bool HasUnitDependentValues() const override;
  void ChangeUnits(int oldUnit, int newUnit, bool scaleNumbers, double factor) override;
  void GetValues(std::vector<Value*>& values) override;
  int GetOperationID() const override { return 120086; }
  AString GetBlockName() const override { return L"RegionParameters"; }

  // All twelve at once, in the order +X type, +X padding, -X type, -X padding ...
  void GetPaddings(int& pxType, Value& px, int& nxType, Value& nx, int& pyType, Value& py, int& nyType, Value& ny,
                   int& pzType, Value& pz, int& nzType, Value& nz) const;
  void SetPaddings(int pxType, const Value& px, int nxType, const Value& nx, int pyType, const Value& py,
                   int nyType, const Value& ny, int pzType, const Value& pz, int nzType, const Value& nz);
  // The three padding-type texts in type order (the list is cleared first).
  static void GetPaddingTypeTexts(std::vector<AString>& texts);

protected:
  io::ReadError ExchangeData(io::CBlock& block, bool reading) override;

private:
  // A padding's number, through the manager's variables when there is one.
  double GetBasicGeomManagerValue(const Value& v) const;

};

// ---------------------------------------------------------------- split

class CSplitToParameters : public COperationParameter, private opfields::Split {
public:
  // Which side to keep, stored as "Both", "PositiveOnly", "NegativeOnly".
  enum WhichSide : int { kBoth = 0, kPositiveOnly = 1, kNegativeOnly = 2 };

  CSplitToParameters(IBasicGeomManager* manager, std::int32_t sourcePartID);
  // Not to be used (reports "0").
  CSplitToParameters();
  CSplitToParameters(const CSplitToParameters& other) = default;
  // Through COperationParameter::operator= (manager, version, AssignFrom).
  CSplitToParameters& operator=(const CSplitToParameters& other) {
    COperationParameter::operator=(other);
    return *this;
  }

  std::unique_ptr<COperationParameter> CreateCopy() const override;
  bool AssignFrom(const MUndoableObject* other) override;
  // A plane outside 0..2 posts 7/9999 (context -1); otherwise passes exactly
  // when a source part is set (silently).
  bool Validate() const override;
  bool HasUnitDependentValues() const override { return false; }
  void ChangeUnits(int, int, bool, double) override {}
  void RemapIDs(const IGeometry3DIDMap* map) override;
  int GetOperationID() const override { return -1; }
  AString GetBlockName() const override { return L"SplitToParameters"; }

  std::int32_t GetSourcePartID() const { return m_sourcePartID; }
  void SetSourcePartID(std::int32_t id) { m_sourcePartID = id; }
  int GetSplitPlane() const { return m_splitPlane; }
  void SetSplitPlane(int plane) { m_splitPlane = plane; }
  int GetWhichSide() const { return m_whichSide; }
  void SetWhichSide(int side) { m_whichSide = side; }
  bool GetSplitCrossingObjectsOnly() const { return m_splitCrossingObjectsOnly; }
  void SetSplitCrossingObjectsOnly(bool only) { m_splitCrossingObjectsOnly = only; }

protected:
  io::ReadError ExchangeData(io::CBlock& block, bool reading) override;

};

// ---------------------------------------------------------------- coordinate systems

class CCoordinateSystemParameters : public COperationParameter {
public:
  explicit CCoordinateSystemParameters(IBasicGeomManager* manager);
  // Not to be used (reports "0").
  CCoordinateSystemParameters(const CCoordinateSystemParameters& other);
  // Through COperationParameter::operator= (manager, version, AssignFrom).
  CCoordinateSystemParameters& operator=(const CCoordinateSystemParameters& other) {
    COperationParameter::operator=(other);
    return *this;
  }

  // Only checks the source's class; the kernel version is copied by assignment.
  bool AssignFrom(const MUndoableObject* other) override;
  bool Validate() const override { return true; }
};

class CRelativeCSParameters : public CCoordinateSystemParameters, private opfields::RelativeCS {
public:
  CRelativeCSParameters(IBasicGeomManager* manager, int units);
  // Not to be used (reports "0").
  CRelativeCSParameters(const CRelativeCSParameters& other);
  // Through COperationParameter::operator= (manager, version, AssignFrom).
  CRelativeCSParameters& operator=(const CRelativeCSParameters& other) {
    COperationParameter::operator=(other);
    return *this;
  }

  std::unique_ptr<COperationParameter> CreateCopy() const override;
  bool AssignFrom(const MUndoableObject* other) override;
  // Numbers (7/5), axes of non-zero length (7/28) and not parallel (7/96);
  // every check runs, so one call may post several messages. The axes are
  // evaluated by the manager ("ibgm" and failure without one).
  bool Validate() const override;
  bool HasUnitDependentValues() const override { return true; }
  void ChangeUnits(int oldUnit, int newUnit, bool scaleNumbers, double factor) override;
  void GetValues(std::vector<Value*>& values) override;
  int GetOperationID() const override { return 120039; }
  AString GetBlockName() const override { return L"RelativeCSParameters"; }

  void SetOrigin(const Value& x, const Value& y, const Value& z);
  void SetXAxis(const Value& x, const Value& y, const Value& z);
  void SetYAxis(const Value& x, const Value& y, const Value& z);
  // Component i (0 x, 1 y, 2 z).
  const Value& GetOrigin(int i) const { return m_values[Index(0, i)]; }
  const Value& GetXAxis(int i) const { return m_values[Index(1, i)]; }
  const Value& GetYAxis(int i) const { return m_values[Index(2, i)]; }

protected:
  io::ReadError ExchangeData(io::CBlock& block, bool reading) override;

private:
  static int Index(int triple, int i) { return triple * 3 + (i < 0 ? 0 : (i > 2 ? 2 : i)); }
};

// ---------------------------------------------------------------- clone and section

class CCloneToParameters : public COperationParameter, private opfields::Clone {
public:
  CCloneToParameters(IBasicGeomManager* manager, std::int32_t clonedPartID);
  // Not to be used (reports "0").
  CCloneToParameters();
  CCloneToParameters(const CCloneToParameters& other) = default;
  // Through COperationParameter::operator= (manager, version, AssignFrom).
  CCloneToParameters& operator=(const CCloneToParameters& other) {
    COperationParameter::operator=(other);
    return *this;
  }

  std::unique_ptr<COperationParameter> CreateCopy() const override;
  bool AssignFrom(const MUndoableObject* other) override;
  // True when a cloned part is set (no message).
  bool Validate() const override { return IsClonedPartSet(); }
  bool HasUnitDependentValues() const override { return false; }
  void ChangeUnits(int, int, bool, double) override {}
  // The cloned part through the map, only when one is set.
  void RemapIDs(const IGeometry3DIDMap* map) override;
  int GetOperationID() const override { return -1; }
  AString GetBlockName() const override { return L"CloneToParameters"; }

  std::int32_t GetClonedPart() const { return m_clonedPartID; }
  void SetClonedPart(std::int32_t id) { m_clonedPartID = id; }
  bool IsClonedPartSet() const { return m_clonedPartID != id::invalidID; }
  bool GetCreateNewObjects() const { return m_createNewObjects; }
  void SetCreateNewObjects(bool create) { m_createNewObjects = create; }

protected:
  io::ReadError ExchangeData(io::CBlock& block, bool reading) override;

};

class CSectionToParameters : public CCloneToParameters, private opfields::Section {
public:
  CSectionToParameters(IBasicGeomManager* manager, std::int32_t clonedPartID, int plane);
  // Not to be used (reports "0").
  CSectionToParameters();
  CSectionToParameters(const CSectionToParameters& other) = default;
  // Through COperationParameter::operator= (manager, version, AssignFrom).
  CSectionToParameters& operator=(const CSectionToParameters& other) {
    COperationParameter::operator=(other);
    return *this;
  }

  std::unique_ptr<COperationParameter> CreateCopy() const override;
  // Copies the plane, then the parent's fields.
  bool AssignFrom(const MUndoableObject* other) override;
  // As the split: 7/9999 for a plane outside 0..2, else whether a part is set.
  bool Validate() const override;
  AString GetBlockName() const override { return L"SectionToParameters"; }

  int GetSectionPlane() const { return m_sectionPlane; }
  void SetSectionPlane(int plane) { m_sectionPlane = plane; }

protected:
  io::ReadError ExchangeData(io::CBlock& block, bool reading) override;

};

// ---------------------------------------------------------------- sweeps

class CSweepParameters : public COperationParameter, protected opfields::Sweep {
public:
  // Draft types, stored as "Invalid", "Extended", "Round", "Natural", "Mixed".
  enum DraftType : int { kInvalidDraft = -1, kExtended = 0, kRound = 1, kNatural = 2, kMixed = 3 };

  CSweepParameters(IBasicGeomManager* manager, std::int32_t profileID);
  // Not to be used (reports "0").
  CSweepParameters(const CSweepParameters& other);
  // Through COperationParameter::operator= (manager, version, AssignFrom).
  CSweepParameters& operator=(const CSweepParameters& other) {
    COperationParameter::operator=(other);
    return *this;
  }

  bool AssignFrom(const MUndoableObject* other) override;
  // The profile check: message 7/29 when no profile is set.
  bool Validate() const override { return CheckPartID(m_PartID); }
  void RemapIDs(const IGeometry3DIDMap* map) override;
  void GetValues(std::vector<Value*>& values) override { values.push_back(&m_draftAngle); }

  std::int32_t GetProfileID() const { return m_PartID; }
  void SetProfileID(std::int32_t id) { m_PartID = id; }
  const Value& GetDraftAngle() const { return m_draftAngle; }
  // Reports a value that is no angle (and takes it all the same).
  void SetDraftAngle(const Value& angle);
  int GetDraftType() const { return m_draftType; }
  void SetDraftType(int type) { m_draftType = type; }
  bool GetCheckFaceFaceIntersection() const { return m_checkFaceFaceIntersection; }
  void SetCheckFaceFaceIntersection(bool check) { m_checkFaceFaceIntersection = check; }

protected:
  io::ReadError ExchangeData(io::CBlock& block, bool reading) override;

};

class CVectorSweepParameters : public CSweepParameters, private opfields::VectorSweep {
public:
  CVectorSweepParameters(IBasicGeomManager* manager, int units, std::int32_t profileID);
  // Not to be used (reports "0").
  CVectorSweepParameters(const CVectorSweepParameters& other);
  // Through COperationParameter::operator= (manager, version, AssignFrom).
  CVectorSweepParameters& operator=(const CVectorSweepParameters& other) {
    COperationParameter::operator=(other);
    return *this;
  }

  std::unique_ptr<COperationParameter> CreateCopy() const override;
  bool AssignFrom(const MUndoableObject* other) override;
  // The profile check, numbers (7/5), a vector of non-zero length (7/28).
  bool Validate() const override;
  bool HasUnitDependentValues() const override { return true; }
  void ChangeUnits(int oldUnit, int newUnit, bool scaleNumbers, double factor) override;
  void GetValues(std::vector<Value*>& values) override;
  int GetOperationID() const override { return 120033; }
  AString GetBlockName() const override { return L"VectorSweepParameters"; }

  const Value& GetSweepVectorX() const { return m_vector[0]; }
  const Value& GetSweepVectorY() const { return m_vector[1]; }
  const Value& GetSweepVectorZ() const { return m_vector[2]; }
  void SetSweepVectorX(const Value& v) { m_vector[0] = v; }
  void SetSweepVectorY(const Value& v) { m_vector[1] = v; }
  void SetSweepVectorZ(const Value& v) { m_vector[2] = v; }

protected:
  io::ReadError ExchangeData(io::CBlock& block, bool reading) override;

};
