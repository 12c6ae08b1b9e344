/*
 * Implements the parameter sets for rotating, translating, regions, splitting, relative coordinate
 * systems, cloning, sectioning and sweeping. The fields of a set sit in an opfields struct that
 * the class also inherits, so AssignFrom copies them as one group after checking the source's
 * class. ExchangeData works level by level, parent first, and exchanges IDs outside the script
 * form only. CreateCopy builds an object from placeholder arguments and then assigns to it, which
 * leads back to AssignFrom. Validate posts the kernel's messages and evaluates values through the
 * manager where it has to compute with them.
 */
#include "geomkernel/OperationParameters.h"

#include <cmath>

#include "geometry3dutils/IGeometry3DIDMap.h"
#include "geomkernel/ValueUnits.h"
#include "host/plinth/Assert.h"

namespace {

constexpr io::ReadError k_ParseError = -2;

// Value keys: every result counts.
io::ReadError ExchangeValues(io::CBlock& block, bool reading, const wchar_t* const* keys, Value* values, int n) {
  io::CReadError result;
  // A failed key does not stop the loop, so later values may already be overwritten when the read
  // fails. COperationParameter::DoDataExchange puts them back once the final result is negative.
  for (int i = 0; i < n; ++i) result += io::DoDataExchange(block, reading, keys[i], values[i]);
  return result;
}

// Looks at the parameter type only and evaluates nothing; an array with one value of another type
// fails as a whole.
bool AllReal(const Value* values, int n) {
  for (int i = 0; i < n; ++i)
    if (values[i].GetParameterType() != val::k_RealParameter) return false;
  return true;
}

void ChangeAllUnits(Value* values, int n, int oldUnit, int newUnit, bool scaleNumbers, double factor) {
  for (int i = 0; i < n; ++i) ChangeValueUnits(oldUnit, newUnit, scaleNumbers, values[i], factor);
}

void AppendAll(std::vector<Value*>& out, Value* values, int n) {
  for (int i = 0; i < n; ++i) out.push_back(&values[i]);
}

// Null for a source of another class and for a null source; both are reported with the text "0".
// Callers must test the result before they copy from it.
template <class T>
const T* CastOrReport(const MUndoableObject* other) {
  const T* p = dynamic_cast<const T*>(other);
  QUO_ASSERT_TEXT(p, "0");
  return p;
}

}  // namespace

// ---------------------------------------------------------------- transformations

CTransformationParameters::CTransformationParameters(IBasicGeomManager* manager, std::int32_t partID)
    : COperationParameter(manager), opfields::Transformation{partID} {}

// Copy construction is reported, and it does not take over the part ID: the opfields base is
// missing from the initialiser list and is default-initialised. Copies are made with CreateCopy,
// which constructs and then assigns.
CTransformationParameters::CTransformationParameters(const CTransformationParameters& other)
    : COperationParameter(other) {
  QUO_ASSERT_TEXT(false, "0");
}

bool CTransformationParameters::AssignFrom(const MUndoableObject* other) {
  if (other == this) return true;
  if (!COperationParameter::AssignFrom(other)) return false;
  // Each level casts for itself after its parent has copied. A source of a sibling class, say a
  // translation given to a rotation, passes the levels the two share and fails at the first one
  // they do not.
  const auto* p = CastOrReport<CTransformationParameters>(other);
  if (!p) return false;
  // The cast narrows the assignment to the field struct. A plain *this = *p would run operator=,
  // which calls AssignFrom again and would never end. A field added to the struct is copied
  // without a change here.
  static_cast<opfields::Transformation&>(*this) = *p;
  return true;
}

void CTransformationParameters::RemapIDs(const IGeometry3DIDMap* map) {
  if (map) m_PartID = map->GetNewPartID(m_PartID);
}

io::ReadError CTransformationParameters::ExchangeData(io::CBlock& block, bool reading) {
  io::CReadError result = COperationParameter::ExchangeData(block, reading);
  // Reading the script form leaves m_PartID as it was, so the caller has to set the part itself.
  if (!IsInScripting()) result += io::DoDataExchange(block, reading, L"PartID", m_PartID);
  RecordError(result);
  return result;
}

// ---------------------------------------------------------------- rotate

CRotateParameters::CRotateParameters(IBasicGeomManager* manager, int /*units*/, std::int32_t partID)
    : CTransformationParameters(manager, partID) {}

CRotateParameters::CRotateParameters(const CRotateParameters& other) : CTransformationParameters(other) {
  // A second report: the parent's copy constructor has already made one.
  QUO_ASSERT_TEXT(false, "0");
}

std::unique_ptr<COperationParameter> CRotateParameters::CreateCopy() const {
  // The unit and the invalid ID are placeholders that the assignment below replaces. Passing the
  // same manager matters, since AssignFrom reports a differing one. DoDataExchange uses this copy
  // as its snapshot before a read.
  auto copy = std::make_unique<CRotateParameters>(GetBasicGeomManager(), Units::kNoUnits, id::invalidID);
  *copy = *this;
  return copy;
}

bool CRotateParameters::AssignFrom(const MUndoableObject* other) {
  if (other == this) return true;
  if (!CTransformationParameters::AssignFrom(other)) return false;
  const auto* p = CastOrReport<CRotateParameters>(other);
  if (!p) return false;
  static_cast<opfields::Rotate&>(*this) = *p;
  return true;
}

bool CRotateParameters::Validate() const {
  bool ok = CheckPartID(m_PartID);
  if (m_angle.GetParameterType() != val::k_RealParameter) {
    PostKernelError(5, GetOperationID());
    ok = false;
  }
  int axis = m_axis;
  // Turning the axis into text and back is the range check. Axis 1 gives "Y", which parses; axis 7
  // gives an empty text, which TextToAxis refuses, posting message 13. The local `axis` only takes
  // the parsed number, so the const object stays untouched.
  if (TextToAxis(AxisToText(m_axis), axis) != io::k_Read) ok = false;
  return ok;
}

void CRotateParameters::SetAngle(const Value& angle) {
  m_angle = angle;
  // Checked after the assignment: an angle in another unit is reported but kept.
  QUO_ASSERT(m_angle.GetUnitType() == Units::kAngle);
}

io::ReadError CRotateParameters::ExchangeData(io::CBlock& block, bool reading) {
  io::CReadError result = CTransformationParameters::ExchangeData(block, reading);
  AString axisText = AxisToText(m_axis);
  result += io::DoDataExchange(block, reading, L"RotateAxis", axisText);
  // Parsed whatever the key's own result was. A text that names no axis adds -2, and the negative
  // result makes the base restore the whole object.
  if (reading) result += TextToAxis(axisText, m_axis);
  result += io::DoDataExchange(block, reading, L"RotateAngle", m_angle);
  RecordError(result);
  return result;
}

// ---------------------------------------------------------------- translate

namespace {
// The order is that of m_vector: X, Y, Z. The texts are the stored keys, so renaming one would
// make blocks already written lose that component on reading.
const wchar_t* const k_TranslateKeys[3] = {L"TranslateVectorX", L"TranslateVectorY", L"TranslateVectorZ"};
const wchar_t* const k_SweepKeys[3] = {L"SweepVectorX", L"SweepVectorY", L"SweepVectorZ"};
}  // namespace

CTranslateParameters::CTranslateParameters(IBasicGeomManager* manager, int units, std::int32_t partID)
    : CTransformationParameters(manager, partID), opfields::Translate{{Value(units), Value(units), Value(units)}} {}

CTranslateParameters::CTranslateParameters(const CTranslateParameters& other) : CTransformationParameters(other) {
  QUO_ASSERT_TEXT(false, "0");
}

std::unique_ptr<COperationParameter> CTranslateParameters::CreateCopy() const {
  auto copy = std::make_unique<CTranslateParameters>(GetBasicGeomManager(), Units::kNoUnits, id::invalidID);
  *copy = *this;
  return copy;
}

bool CTranslateParameters::AssignFrom(const MUndoableObject* other) {
  if (other == this) return true;
  if (!CTransformationParameters::AssignFrom(other)) return false;
  const auto* p = CastOrReport<CTranslateParameters>(other);
  if (!p) return false;
  static_cast<opfields::Translate&>(*this) = *p;
  return true;
}

bool CTranslateParameters::Validate() const {
  // Checked first but returned last, so that an unset part and a component that is not real are
  // both reported in one call. A zero vector passes here, unlike in
  // CVectorSweepParameters::Validate.
  const bool partOK = CheckPartID(m_PartID);
  if (!AllReal(m_vector, 3)) {
    PostKernelError(5, GetOperationID());
    return false;
  }
  return partOK;
}

void CTranslateParameters::ChangeUnits(int oldUnit, int newUnit, bool scaleNumbers, double factor) {
  ChangeAllUnits(m_vector, 3, oldUnit, newUnit, scaleNumbers, factor);
}

void CTranslateParameters::GetValues(std::vector<Value*>& values) { AppendAll(values, m_vector, 3); }

io::ReadError CTranslateParameters::ExchangeData(io::CBlock& block, bool reading) {
  io::CReadError result = CTransformationParameters::ExchangeData(block, reading);
  result += ExchangeValues(block, reading, k_TranslateKeys, m_vector, 3);
  RecordError(result);
  return result;
}

// ---------------------------------------------------------------- region

namespace {
// Indexed by the padding type when writing, and the index found becomes the type when reading. The
// order must therefore follow the type constants.
const wchar_t* const k_PaddingTypeTexts[3] = {L"Percentage Offset", L"Absolute Offset", L"Absolute Position"};
// Index i means the same side here, in m_paddingType, in m_padding and in the argument order of
// GetPaddings and SetPaddings. Index 3, for example, is "-Y" and the ny pair.
const wchar_t* const k_Directions[6] = {L"+X", L"-X", L"+Y", L"-Y", L"+Z", L"-Z"};
}  // namespace

CRegionParameters::CRegionParameters(IBasicGeomManager* manager, int /*units*/)
    : COperationParameter(manager) {}

std::unique_ptr<COperationParameter> CRegionParameters::CreateCopy() const {
  auto copy = std::make_unique<CRegionParameters>(GetBasicGeomManager(), Units::kNoUnits);
  *copy = *this;
  return copy;
}

bool CRegionParameters::AssignFrom(const MUndoableObject* other) {
  if (other == this) return true;
  if (!COperationParameter::AssignFrom(other)) return false;
  const auto* p = CastOrReport<CRegionParameters>(other);
  if (!p) return false;
  static_cast<opfields::Region&>(*this) = *p;
  return true;
}

bool CRegionParameters::Validate() const {
  if (!AllReal(m_padding, 6)) {
    PostKernelError(5, GetOperationID());
    return false;
  }
  // A type of 3 comes from ExchangeData when it read an unknown text. This check stands before the
  // sign check, which would pass over such an entry.
  for (int t : m_paddingType)
    if (t < kPercentageOffset || t > kAbsolutePosition) {
      PostKernelError(245, GetOperationID());
      return false;
    }
  // Only percentages must not be negative: -5 as a percentage posts message 19, while -5 as an
  // absolute offset or position passes.
  for (int i = 0; i < 6; ++i)
    if (m_paddingType[i] == kPercentageOffset && GetBasicGeomManagerValue(m_padding[i]) < 0) {
      PostKernelError(19, GetOperationID());
      return false;
    }
  return true;
}

double CRegionParameters::GetBasicGeomManagerValue(const Value& v) const {
  // The manager evaluates the value when there is one. Without it the value's own number is used,
  // so a region can be validated without a manager, which a relative coordinate system cannot.
  if (IBasicGeomManager* mgr = GetBasicGeomManager()) return mgr->EvaluateValue(v);
  return v.GetValue();
}

// Percentages have no length unit, so a region padded by percentages alone has nothing to convert.
// ChangeUnits applies the same test per side: if only +Y has an absolute offset, only m_padding[2]
// is converted.
bool CRegionParameters::HasUnitDependentValues() const {
  for (int t : m_paddingType)
    if (t != kPercentageOffset) return true;
  return false;
}

void CRegionParameters::ChangeUnits(int oldUnit, int newUnit, bool scaleNumbers, double factor) {
  for (int i = 0; i < 6; ++i)
    if (m_paddingType[i] != kPercentageOffset) ChangeValueUnits(oldUnit, newUnit, scaleNumbers, m_padding[i], factor);
}

// Hands out all six paddings, percentages included, since the caller wants the values themselves
// and not just the lengths.
void CRegionParameters::GetValues(std::vector<Value*>& values) { AppendAll(values, m_padding, 6); }

void CRegionParameters::GetPaddings(int& pxType, Value& px, int& nxType, Value& nx, int& pyType, Value& py,
                                    int& nyType, Value& ny, int& pzType, Value& pz, int& nzType,
                                    Value& nz) const {
  int* types[6] = {&pxType, &nxType, &pyType, &nyType, &pzType, &nzType};
  Value* pads[6] = {&px, &nx, &py, &ny, &pz, &nz};
  for (int i = 0; i < 6; ++i) {
    *types[i] = m_paddingType[i];
    *pads[i] = m_padding[i];
  }
}

void CRegionParameters::SetPaddings(int pxType, const Value& px, int nxType, const Value& nx, int pyType,
                                    const Value& py, int nyType, const Value& ny, int pzType, const Value& pz,
                                    int nzType, const Value& nz) {
  const int types[6] = {pxType, nxType, pyType, nyType, pzType, nzType};
  const Value* pads[6] = {&px, &nx, &py, &ny, &pz, &nz};
  // Types are stored unchecked; one outside the known range shows up in Validate, or as a report
  // when the block is written.
  for (int i = 0; i < 6; ++i) {
    m_paddingType[i] = types[i];
    m_padding[i] = *pads[i];
  }
}

void CRegionParameters::GetPaddingTypeTexts(std::vector<AString>& texts) {
  texts.clear();
  for (const wchar_t* t : k_PaddingTypeTexts) texts.emplace_back(t);
}

io::ReadError CRegionParameters::ExchangeData(io::CBlock& block, bool reading) {
  io::CReadError result = COperationParameter::ExchangeData(block, reading);
  for (int i = 0; i < 6; ++i) {
    // The direction text is the key's prefix: i = 0 exchanges "+XPaddingType" and "+XPadding", i =
    // 5 "-ZPaddingType" and "-ZPadding".
    const AString dir(k_Directions[i]);
    AString typeText;
    if (!reading) {
      const int t = m_paddingType[i];
      // The check guards the array access. A type out of range is reported and typeText stays
      // empty.
      if (QUO_ASSERT_TEXT(t >= kPercentageOffset && t <= kAbsolutePosition, "0")) typeText = k_PaddingTypeTexts[t];
    }
    const io::ReadError r = io::DoDataExchange(block, reading, dir + L"PaddingType", typeText);
    result += r;
    // Only a text that was really read changes the type; with the key missing, the side keeps the
    // type it had.
    if (reading && r == io::k_Read) {
      int type = 3;  // unknown: Validate reports it
      for (int t = 0; t < 3; ++t)
        if (typeText.CompareNoCase(k_PaddingTypeTexts[t]) == 0) {
          type = t;
          break;
        }
      // An unknown text is reported but adds no error to the result, so the read goes on and the 3
      // stays in the object until Validate posts message 245. An unknown draft type in
      // CSweepParameters does fail the read.
      QUO_ASSERT_TEXT(type != 3, "0");
      m_paddingType[i] = type;
    }
    result += io::DoDataExchange(block, reading, dir + L"Padding", m_padding[i]);
  }
  RecordError(result);
  return result;
}

// ---------------------------------------------------------------- split

namespace {
const std::vector<std::pair<int, AString>>& SideTable() {
  static const std::vector<std::pair<int, AString>> s_Table = {
      {CSplitToParameters::kBoth, L"Both"},
      {CSplitToParameters::kPositiveOnly, L"PositiveOnly"},
      {CSplitToParameters::kNegativeOnly, L"NegativeOnly"}};
  return s_Table;
}
}  // namespace

CSplitToParameters::CSplitToParameters(IBasicGeomManager* manager, std::int32_t sourcePartID)
    : COperationParameter(manager) {
  m_sourcePartID = sourcePartID;
}

// Use of this constructor is reported; it leaves the object without a manager. CreateCopy takes
// the other constructor.
CSplitToParameters::CSplitToParameters() : COperationParameter(nullptr) { QUO_ASSERT_TEXT(false, "0"); }

std::unique_ptr<COperationParameter> CSplitToParameters::CreateCopy() const {
  auto copy = std::make_unique<CSplitToParameters>(GetBasicGeomManager(), id::invalidID);
  *copy = *this;
  return copy;
}

bool CSplitToParameters::AssignFrom(const MUndoableObject* other) {
  if (other == this) return true;
  if (!COperationParameter::AssignFrom(other)) return false;
  const auto* p = CastOrReport<CSplitToParameters>(other);
  if (!p) return false;
  static_cast<opfields::Split&>(*this) = *p;
  return true;
}

bool CSplitToParameters::Validate() const {
  if (m_splitPlane < 0 || m_splitPlane > 2) {
    PostKernelError(9999, -1);
    return false;
  }
  return m_sourcePartID != id::invalidID;
}

void CSplitToParameters::RemapIDs(const IGeometry3DIDMap* map) {
  if (map) m_sourcePartID = map->GetNewPartID(m_sourcePartID);
}

io::ReadError CSplitToParameters::ExchangeData(io::CBlock& block, bool reading) {
  io::CReadError result = COperationParameter::ExchangeData(block, reading);
  if (!IsInScripting()) result += io::DoDataExchange(block, reading, L"SourcePartID", m_sourcePartID);
  // A plane outside 0 to 2 becomes "Dummy" here. Writing stores that text, and reading it back
  // makes TextToPlane answer -2, so the read fails and the object is restored.
  AString planeText = PlaneToText(m_splitPlane);
  io::DoDataExchange(block, reading, L"SplitPlane", planeText);  // not counted: parsed below
  // Reading starts from -1, not from the current side, so the old side is not carried through the
  // read as if it had come from the block.
  int side = reading ? -1 : m_whichSide;
  result += io::DoDataExchangeEnum(block, reading, L"WhichSide", side, SideTable());
  if (reading) {
    result += TextToPlane(planeText, m_splitPlane);
    // Stored whatever the exchange answered; if the result ends up negative, the rollback in
    // DoDataExchange brings the former side back.
    m_whichSide = side;
  }
  // In both forms, so that a split kept in a project keeps it; not counted,
  // so that blocks written before it was stored there still read cleanly.
  io::DoDataExchange(block, reading, L"SplitCrossingObjectsOnly", m_splitCrossingObjectsOnly);
  RecordError(result);
  return result;
}

// ---------------------------------------------------------------- coordinate systems

namespace {
// The order is the layout of m_values: origin at 0 to 2, X axis at 3 to 5, Y axis at 6 to 8, as
// SetOrigin, SetXAxis and SetYAxis fill them.
const wchar_t* const k_CSKeys[9] = {L"OriginX",   L"OriginY",   L"OriginZ",   L"XAxisXvec", L"XAxisYvec",
                                    L"XAxisZvec", L"YAxisXvec", L"YAxisYvec", L"YAxisZvec"};
}  // namespace

CCoordinateSystemParameters::CCoordinateSystemParameters(IBasicGeomManager* manager)
    : COperationParameter(manager) {}

CCoordinateSystemParameters::CCoordinateSystemParameters(const CCoordinateSystemParameters& other)
    : COperationParameter(other) {
  QUO_ASSERT_TEXT(false, "0");
}

bool CCoordinateSystemParameters::AssignFrom(const MUndoableObject* other) {
  // This level has no fields, so it only checks the source's class and does not call the base.
  // operator= and the read rollback copy the manager and the version themselves before they call
  // AssignFrom.
  return CastOrReport<CCoordinateSystemParameters>(other) != nullptr;
}

CRelativeCSParameters::CRelativeCSParameters(IBasicGeomManager* manager, int units)
    : CCoordinateSystemParameters(manager),
      opfields::RelativeCS{{Value(units), Value(units), Value(units), Value(units), Value(units), Value(units),
                            Value(units), Value(units), Value(units)}} {}

CRelativeCSParameters::CRelativeCSParameters(const CRelativeCSParameters& other)
    : CCoordinateSystemParameters(other) {
  QUO_ASSERT_TEXT(false, "0");
}

std::unique_ptr<COperationParameter> CRelativeCSParameters::CreateCopy() const {
  auto copy = std::make_unique<CRelativeCSParameters>(GetBasicGeomManager(), Units::kNoUnits);
  *copy = *this;
  return copy;
}

bool CRelativeCSParameters::AssignFrom(const MUndoableObject* other) {
  if (other == this) return true;
  if (!CCoordinateSystemParameters::AssignFrom(other)) return false;
  const auto* p = CastOrReport<CRelativeCSParameters>(other);
  if (!p) return false;
  static_cast<opfields::RelativeCS&>(*this) = *p;
  return true;
}

bool CRelativeCSParameters::Validate() const {
  bool ok = true;
  if (!AllReal(m_values, 9)) {
    PostKernelError(5, GetOperationID());
    ok = false;
  }
  IBasicGeomManager* mgr = GetBasicGeomManager();
  // The axes must be evaluated to be checked, and only the manager does that here. Without one the
  // call ends with false, after message 5 where it applies.
  if (!QUO_ASSERT_TEXT(mgr, "ibgm")) return false;
  CVec3D axes[2];
  for (int a = 0; a < 2; ++a) {
    // Index gives the slot where the axis starts; its other two components follow directly.
    const int first = Index(a + 1, 0);
    axes[a] = CVec3D(mgr->EvaluateValue(m_values[first]), mgr->EvaluateValue(m_values[first + 1]),
                     mgr->EvaluateValue(m_values[first + 2]));
    if (axes[a].Length() == 0) {
      PostKernelError(28, GetOperationID(), {GetBlockName()});
      ok = false;
    }
  }
  // Zero axes stay zero: their cross product then also reports them parallel.
  for (CVec3D& v : axes)
    if (const double l = v.Length(); l > 0) v = v * (1.0 / l);
  // With both axes at length 1, the squared cross product is the squared sine of the angle between
  // them, whatever their original lengths. X (2,0,0) and Y (0,5,0) give 1 and pass; X (1,0,0) and
  // Y (-3,0,0) give 0, so opposite axes count as parallel too. The limit of 1e-20 is a sine of
  // 1e-10.
  if (axes[0].Cross(axes[1]).Length2() < 1e-20) {
    PostKernelError(96, GetOperationID(), {GetBlockName(), AString(L"X and Y")});
    ok = false;
  }
  return ok;
}

void CRelativeCSParameters::ChangeUnits(int oldUnit, int newUnit, bool scaleNumbers, double factor) {
  ChangeAllUnits(m_values, 9, oldUnit, newUnit, scaleNumbers, factor);
}

void CRelativeCSParameters::GetValues(std::vector<Value*>& values) { AppendAll(values, m_values, 9); }

void CRelativeCSParameters::SetOrigin(const Value& x, const Value& y, const Value& z) {
  m_values[0] = x;
  m_values[1] = y;
  m_values[2] = z;
}

void CRelativeCSParameters::SetXAxis(const Value& x, const Value& y, const Value& z) {
  m_values[3] = x;
  m_values[4] = y;
  m_values[5] = z;
}

void CRelativeCSParameters::SetYAxis(const Value& x, const Value& y, const Value& z) {
  m_values[6] = x;
  m_values[7] = y;
  m_values[8] = z;
}

io::ReadError CRelativeCSParameters::ExchangeData(io::CBlock& block, bool reading) {
  io::CReadError result = CCoordinateSystemParameters::ExchangeData(block, reading);
  result += ExchangeValues(block, reading, k_CSKeys, m_values, 9);
  RecordError(result);
  return result;
}

// ---------------------------------------------------------------- clone and section

CCloneToParameters::CCloneToParameters(IBasicGeomManager* manager, std::int32_t clonedPartID)
    : COperationParameter(manager) {
  m_clonedPartID = clonedPartID;
}

CCloneToParameters::CCloneToParameters() : COperationParameter(nullptr) { QUO_ASSERT_TEXT(false, "0"); }

std::unique_ptr<COperationParameter> CCloneToParameters::CreateCopy() const {
  auto copy = std::make_unique<CCloneToParameters>(GetBasicGeomManager(), id::invalidID);
  *copy = *this;
  return copy;
}

bool CCloneToParameters::AssignFrom(const MUndoableObject* other) {
  if (other == this) return true;
  if (!COperationParameter::AssignFrom(other)) return false;
  const auto* p = CastOrReport<CCloneToParameters>(other);
  if (!p) return false;
  static_cast<opfields::Clone&>(*this) = *p;
  return true;
}

void CCloneToParameters::RemapIDs(const IGeometry3DIDMap* map) {
  // An unset part is not looked up in the map and stays unset. The other classes here pass their
  // ID to the map without this test.
  if (map && IsClonedPartSet()) m_clonedPartID = map->GetNewPartID(m_clonedPartID);
}

io::ReadError CCloneToParameters::ExchangeData(io::CBlock& block, bool reading) {
  io::CReadError result = COperationParameter::ExchangeData(block, reading);
  if (!IsInScripting()) result += io::DoDataExchange(block, reading, L"ClonedPart", m_clonedPartID);
  // Exchanged in the script form as well, unlike the part. As its result is dropped, a block
  // without the key reads without the missing code from it.
  io::DoDataExchange(block, reading, L"CreateNewObjects", m_createNewObjects);  // not counted
  RecordError(result);
  return result;
}

CSectionToParameters::CSectionToParameters(IBasicGeomManager* manager, std::int32_t clonedPartID, int plane)
    : CCloneToParameters(manager, clonedPartID), opfields::Section{plane} {}

// Nothing is reported here because the clone level's default constructor already does it.
CSectionToParameters::CSectionToParameters() : CCloneToParameters() {}

std::unique_ptr<COperationParameter> CSectionToParameters::CreateCopy() const {
  // Plane 3 lies outside the valid 0 to 2 and is only a placeholder until the assignment below.
  auto copy = std::make_unique<CSectionToParameters>(GetBasicGeomManager(), id::invalidID, 3);
  *copy = *this;
  return copy;
}

bool CSectionToParameters::AssignFrom(const MUndoableObject* other) {
  if (other == this) return true;
  // The cast comes before the parent's copy, the reverse of the other classes, so a source that is
  // no section changes nothing. Once it succeeds, the clone level's own cast does too, because a
  // section is also a clone.
  const auto* p = CastOrReport<CSectionToParameters>(other);
  if (!p) return false;
  static_cast<opfields::Section&>(*this) = *p;
  return CCloneToParameters::AssignFrom(other);
}

bool CSectionToParameters::Validate() const {
  if (m_sectionPlane < 0 || m_sectionPlane > 2) {
    PostKernelError(9999, -1);
    return false;
  }
  return IsClonedPartSet();
}

io::ReadError CSectionToParameters::ExchangeData(io::CBlock& block, bool reading) {
  io::CReadError result = CCloneToParameters::ExchangeData(block, reading);
  AString planeText = PlaneToText(m_sectionPlane);
  // As with the split plane, the parser decides: a text that is no plane adds -2 whatever the
  // key's result was.
  io::DoDataExchange(block, reading, L"SectionPlane", planeText);  // not counted: parsed below
  if (reading) result += TextToPlane(planeText, m_sectionPlane);
  RecordError(result);
  return result;
}

// ---------------------------------------------------------------- sweeps

namespace {
// The index is the draft type plus 1, as the types start at -1. Type 1 is written as text 2,
// "Round", and reading "Round" finds index 2 and gives 1 again. A new type needs its text here and
// a wider range in ExchangeData.
const wchar_t* const k_DraftTypeTexts[5] = {L"Invalid", L"Extended", L"Round", L"Natural", L"Mixed"};
constexpr int k_DraftTypeContext = 120059;
}  // namespace

CSweepParameters::CSweepParameters(IBasicGeomManager* manager, std::int32_t profileID)
    : COperationParameter(manager) {
  // For sweeps m_PartID holds the profile's ID. It is stored under "ProfileID" and remapped like a
  // part ID.
  m_PartID = profileID;
}

CSweepParameters::CSweepParameters(const CSweepParameters& other) : COperationParameter(other) {
  QUO_ASSERT_TEXT(false, "0");
}

bool CSweepParameters::AssignFrom(const MUndoableObject* other) {
  if (other == this) return true;
  if (!COperationParameter::AssignFrom(other)) return false;
  const auto* p = CastOrReport<CSweepParameters>(other);
  if (!p) return false;
  static_cast<opfields::Sweep&>(*this) = *p;
  return true;
}

void CSweepParameters::RemapIDs(const IGeometry3DIDMap* map) {
  if (map) m_PartID = map->GetNewPartID(m_PartID);
}

void CSweepParameters::SetDraftAngle(const Value& angle) {
  m_draftAngle = angle;
  // As with the rotation angle, a wrong unit is reported after the value has been taken.
  QUO_ASSERT(m_draftAngle.GetUnitType() == Units::kAngle);
}

io::ReadError CSweepParameters::ExchangeData(io::CBlock& block, bool reading) {
  io::CReadError result = COperationParameter::ExchangeData(block, reading);
  if (!IsInScripting()) result += io::DoDataExchange(block, reading, L"ProfileID", m_PartID);
  result += io::DoDataExchange(block, reading, L"DraftAngle", m_draftAngle);
  if (reading) {
    AString text;
    result += io::DoDataExchange(block, true, L"DraftType", text);
    int type = kInvalidDraft;
    for (int i = 0; i < 5; ++i)
      if (text.CompareNoCase(k_DraftTypeTexts[i]) == 0) type = i - 1;
    // A text that yields no valid type fails the read, and the base then restores the object. The
    // message carries its own context number in place of the operation number.
    if (type == kInvalidDraft) {
      QUO_ASSERT_TEXT(false, "false");
      result += k_ParseError;
      PostKernelError(63, k_DraftTypeContext, {GetBlockName(), text});
    }
    m_draftType = type;
  } else {
    // The range test guards the array access; a type outside -1 to 3 is written as an empty text.
    AString text = m_draftType >= -1 && m_draftType <= 3 ? AString(k_DraftTypeTexts[m_draftType + 1]) : AString();
    result += io::DoDataExchange(block, false, L"DraftType", text);
  }
  result += io::DoDataExchange(block, reading, L"CheckFaceFaceIntersection", m_checkFaceFaceIntersection);
  RecordError(result);
  return result;
}

CVectorSweepParameters::CVectorSweepParameters(IBasicGeomManager* manager, int units, std::int32_t profileID)
    : CSweepParameters(manager, profileID), opfields::VectorSweep{{Value(units), Value(units), Value(units)}} {}

CVectorSweepParameters::CVectorSweepParameters(const CVectorSweepParameters& other) : CSweepParameters(other) {
  QUO_ASSERT_TEXT(false, "0");
}

std::unique_ptr<COperationParameter> CVectorSweepParameters::CreateCopy() const {
  auto copy = std::make_unique<CVectorSweepParameters>(GetBasicGeomManager(), Units::kNoUnits, id::invalidID);
  *copy = *this;
  return copy;
}

bool CVectorSweepParameters::AssignFrom(const MUndoableObject* other) {
  if (other == this) return true;
  if (!CSweepParameters::AssignFrom(other)) return false;
  const auto* p = CastOrReport<CVectorSweepParameters>(other);
  if (!p) return false;
  static_cast<opfields::VectorSweep&>(*this) = *p;
  return true;
}

bool CVectorSweepParameters::Validate() const {
  // The checks of the sweep level run first and their outcome is kept in `ok`, so a bad component
  // is still reported after them.
  bool ok = CSweepParameters::Validate();
  if (!AllReal(m_vector, 3)) {
    PostKernelError(5, GetOperationID());
    ok = false;
  }
  IBasicGeomManager* mgr = GetBasicGeomManager();
  if (!QUO_ASSERT_TEXT(mgr, "ibgm")) return false;
  const CVec3D v(mgr->EvaluateValue(m_vector[0]), mgr->EvaluateValue(m_vector[1]), mgr->EvaluateValue(m_vector[2]));
  // A zero vector gives the sweep no direction. The comparison is exact, so a very short vector
  // still passes.
  if (v.Length() == 0) {
    PostKernelError(28, GetOperationID(), {GetBlockName()});
    return false;
  }
  return ok;
}

void CVectorSweepParameters::ChangeUnits(int oldUnit, int newUnit, bool scaleNumbers, double factor) {
  ChangeAllUnits(m_vector, 3, oldUnit, newUnit, scaleNumbers, factor);
}

void CVectorSweepParameters::GetValues(std::vector<Value*>& values) {
  // The parent's values come first, so the list runs from the sweep level's values to X, Y and Z.
  CSweepParameters::GetValues(values);
  AppendAll(values, m_vector, 3);
}

io::ReadError CVectorSweepParameters::ExchangeData(io::CBlock& block, bool reading) {
  // The sweep level's result counts too: a bad draft type or kernel version
  // must not read as success.
  io::CReadError result = CSweepParameters::ExchangeData(block, reading);
  result += ExchangeValues(block, reading, k_SweepKeys, m_vector, 3);
  RecordError(result);
  return result;
}
