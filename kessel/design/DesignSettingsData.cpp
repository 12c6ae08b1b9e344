/*
 * Keeps a design's material-override flag and its body temperatures, compares and copies them, and
 * exchanges them with blocks. The 3-D class runs the base class's step and adds its own
 * temperatures, which live in a separate settings object that exists while the class supports
 * temperature dependence. Edits are made on a clone; the comparison of live and edited settings
 * decides whether a command gets a change record, and the copy step then brings the edit back. The
 * temperature map also follows geometry commands, with the object saved for undo before the map
 * changes.
 */
#include "kessel/design/DesignSettingsData.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "host/kernel/GeometryManager.h"
#include "host/plinth/Material.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/viewkit/QuorraCommand.h"
#include "kessel/KesselInit.h"
#include "kessel/boundary/BoundaryMgr.h"
#include "kessel/design/EMUtilities.h"
#include "kessel/model/GeomHelper.h"

namespace {
// The number under which SynchronizeWithCommand asks a command for its geometry record.
constexpr int kGeometryInfoNumber = 10;
}  // namespace

// ---- temperatures -------------------------------------------------------------

const wchar_t* const CTemperatureSettings::kDefaultTemperature = L"22cel";

// Fills `out` with the default before the lookup, so a caller can use the value even on false; the
// answer tells an own temperature from the default.
bool CTemperatureSettings::GetTemperature(std::int32_t bodyID, Value& out) const {
  out = Value(AString(kDefaultTemperature), 90);
  auto it = m_Temperatures.find(bodyID);
  if (it == m_Temperatures.end()) return false;
  out = it->second;
  return true;
}

// Erasing an ID that has no entry does nothing, so a blank for an unknown body is harmless.
void CTemperatureSettings::SetTemperature(std::int32_t bodyID, const Value& value) {
  if (value.GetText().empty()) m_Temperatures.erase(bodyID);
  else m_Temperatures[bodyID] = value;
}

// Temperatures already present stay as they are, so a second call adds entries just for parts that
// have come since. Without a manager or part collection the map is left alone.
void CTemperatureSettings::FillDefaultsFromModel(const IGeometryManager* mgr) {
  if (!mgr || !mgr->GetPartCollection()) return;
  std::vector<IPart*> parts;
  mgr->GetPartCollection()->GetAllParts(parts);
  for (const IPart* p : parts)
    if (p->IsMaterialAssignable() && p->GetBodyKind() == k_SolidBody && !m_Temperatures.count(p->GetID()))
      m_Temperatures[p->GetID()] = Value(AString(kDefaultTemperature), 90);
}

// In script form the helper translates between body names and IDs; otherwise IDs are stored
// directly, which needs no lookup.
io::ReadError CTemperatureSettings::DoDataExchange(io::CBlock& block, bool reading) {
  const bool byName = IsInScripting();
  CGeomHelper helper(m_GeometryManager, nullptr);
  if (!reading) {
    io::DoDataExchange(block, false, L"IncludeTemperatureDependence", m_IncludeTemperatureDependence);
    // With the flag off the pairs are left out, so temperatures kept in the map do not reach the
    // stored form.
    if (!m_IncludeTemperatureDependence) return io::k_Read;
    io::CBlock_func pairs(L"Temperatures");
    for (const auto& [id, value] : m_Temperatures) {
      // A blank text is no temperature (the reader skips it): not written.
      if (value.GetText().empty()) continue;
      if (byName) pairs << io::CBlock_value(helper.GetBodyName(id));
      else pairs << io::CBlock_value(static_cast<long long>(id));
      pairs << io::CBlock_value(value.GetText());
    }
    block << pairs;
    return io::k_Read;
  }
  // Read into a local first: the member must keep its old value if a later pair proves damaged.
  bool include = false;
  io::ReadError r = io::DoDataExchange(block, true, L"IncludeTemperatureDependence", include);
  if (r < 0) return r;
  // Switching dependence off leaves the map alone, so temperatures entered earlier are there again
  // when the flag is set.
  if (!include) {
    m_IncludeTemperatureDependence = false;
    return io::k_Read;
  }
  const io::CBlock_func* pairs = block.FindFunc(L"Temperatures");
  // A set flag without pairs is sound input: the flag goes on and the present temperatures stay.
  if (!pairs) {
    m_IncludeTemperatureDependence = true;
    return io::k_Read;
  }
  // Named arguments are passed over; the unnamed ones are taken as key, text, key, text. The
  // pointers refer into `block`, which stays unchanged during the read.
  std::vector<const io::CBlock_value*> values;
  for (const auto& a : *pairs)
    if (!a.IsNamed()) values.push_back(&a.GetValue());
  // Three values, say ID, text, ID, would leave the last key without a text.
  if (values.size() % 2 != 0) return io::k_BadValue;
  // Check every pair before anything changes: a damaged block changes nothing.
  std::map<std::int32_t, Value> read;
  std::vector<AString> unknown;
  for (size_t i = 0; i < values.size(); i += 2) {
    std::int32_t id = id::invalidID;
    if (byName) {
      AString name;
      if (!values[i]->GetString(name)) return io::k_BadValue;
      id = helper.GetBodyIDByName(name);
      if (id == id::invalidID) {
        unknown.push_back(name);  // no body of that name: nothing to store
        continue;
      }
    } else {
      long long n = 0;
      // The range is checked before narrowing: 4294967297 is 2^32 + 1 and would otherwise end up
      // as body 1. A damaged key ends the read before the map is touched.
      if (!values[i]->GetInt(n) || n < INT32_MIN || n > INT32_MAX) return io::k_BadValue;
      id = static_cast<std::int32_t>(n);
    }
    AString text;
    if (!values[i + 1]->GetString(text)) return io::k_BadValue;
    // Judged as the value holds it (trimmed): a blank is no temperature.
    read[id] = Value(text, 90);
  }
  // Only now, with every pair sound: a damaged block switches nothing on.
  m_IncludeTemperatureDependence = true;
  // Merges into the map through SetTemperature, so bodies the block does not mention keep their
  // entries. When a body was listed twice, `read` holds its last text.
  for (auto& [id, value] : read) SetTemperature(id, value);
  for (const AString& name : unknown) {
    QuorraMessage msg(QuorraMessage::k_Warning, 5, 10036, 0, 6, L"", L"", false);
    msg.AddArg(AString(L"body"), 0);
    msg.AddArg(name, 1);
    if (QuorraMessageManager* mm = GetAppMessageManager()) mm->PostQuorraMessage(msg);
  }
  // The 1 is positive on purpose: the known bodies were stored, and callers that test for a
  // negative answer do not take it for damage.
  return unknown.empty() ? io::k_Read : 1;
}

// With dependence off on both sides the maps are ignored, as they are not written then either.
// Otherwise equal sizes plus finding b's entries in a with equal values make the maps equal, so
// one pass is enough.
bool operator==(const CTemperatureSettings& a, const CTemperatureSettings& b) {
  if (a.m_IncludeTemperatureDependence != b.m_IncludeTemperatureDependence) return false;
  if (!a.m_IncludeTemperatureDependence) return true;
  if (a.m_Temperatures.size() != b.m_Temperatures.size()) return false;
  for (const auto& [id, value] : b.m_Temperatures) {
    auto it = a.m_Temperatures.find(id);
    if (it == a.m_Temperatures.end() || !(it->second == value)) return false;
  }
  return true;
}

// ---- CDesignSettingsData ---------------------------------------------------------

CDesignSettingsData::CDesignSettingsData() { ReadUndoableFromStorage(); }

// MakeEmpty is virtual, so the copy has the class of the original only if that class overrides it;
// a derived class without an override would be cloned as its base.
std::unique_ptr<MUndoableObject> CDesignSettingsData::Clone() const {
  std::unique_ptr<CDesignSettingsData> copy = MakeEmpty();
  copy->CopySettingsFrom(this);
  return copy;
}

bool CDesignSettingsData::AssignFrom(const MUndoableObject* other) {
  auto o = dynamic_cast<const CDesignSettingsData*>(other);
  if (!o) return false;
  CopySettingsFrom(o);
  return true;
}

void CDesignSettingsData::CopySettingsFrom(const CDesignSettingsData* other) {
  if (!other || other == this) return;
  m_AllowMaterialOverride = other->m_AllowMaterialOverride;
}

bool CDesignSettingsData::IsEqual(const CDesignSettingsData* other) const {
  bool changed = false;
  return Compare(other, changed);
}

// The flag counts if `other` supports the override, whatever this object supports. A null `other`
// is equal here, while the 3-D version calls it different when it supports temperatures.
bool CDesignSettingsData::Compare(const CDesignSettingsData* other, bool& changed) const {
  changed = false;
  if (other && other->SupportsMaterialOverride() && other->m_AllowMaterialOverride != m_AllowMaterialOverride) {
    changed = true;
    return false;
  }
  return true;
}

void CDesignSettingsData::UpdateCommandInfo(QuorraCommand* cmd, const CDesignSettingsData* live,
                                            const CDesignSettingsData* edited) const {
  if (!cmd || !live) return;
  bool changed = false;
  // Equal settings leave the command without a new record.
  if (live->Compare(edited, changed)) return;
  // A plain record under 3 is replaced by a boundary record that keeps its bits.
  CBoundaryCmdInfo* info = CBoundaryMgr::GetBoundaryCmdInfo(cmd);
  if (!info) return;
  info->SetInfoTypeFlags(1);
  info->SetInfoSubTypeFlags(1);
  info->mSpecialChange = changed;
}

io::ReadError CDesignSettingsData::DoDataExchange(io::CBlock& block, bool reading) {
  RecordError(io::k_Read);
  if (!SupportsMaterialOverride()) return io::k_Read;
  io::ReadError r = io::DoDataExchange(block, reading, L"Allow Material Override", m_AllowMaterialOverride);
  RecordError(r);
  return r;
}

// ---- CG3dDesignSettingsData --------------------------------------------------------

CG3dDesignSettingsData::CG3dDesignSettingsData() { ReadUndoableFromStorage(); }

// The temperature is fetched before the material is judged, so `out` can hold the body's own
// temperature although the answer is false.
bool CG3dDesignSettingsData::GetTemperatureOfObject(const IPart* object, Value& out) const {
  if (!object || !m_Temperatures || !m_Materials || !m_Temperatures->m_IncludeTemperatureDependence) return false;
  if (!m_Temperatures->GetTemperature(object->GetID(), out)) return false;
  return DoesMaterialDependOnTemperature(m_Materials->GetMaterial(object->GetMaterialName()));
}

// The manager and materials are kept as plain pointers and not deleted here, so they must outlive
// their use by this object.
void CG3dDesignSettingsData::SetContext(const IGeometryManager* mgr, int contextNumber,
                                        const CMaterialManager* materials) {
  m_GeometryManager = mgr;
  m_ContextNumber = contextNumber;
  m_Materials = materials;
  UpdateTemperatureSettings();
}

void CG3dDesignSettingsData::UpdateTemperatureSettings() {
  if (!SupportsTemperatureDependence()) {
    m_Temperatures.reset();
    return;
  }
  if (!m_Temperatures) m_Temperatures = std::make_unique<CTemperatureSettings>();
  m_Temperatures->m_GeometryManager = m_GeometryManager;
}

// An existing temperature object is refilled, not replaced, so a pointer from
// GetTemperatureSettings stays good across the copy, unless the source has no temperatures or this
// class does not support them. A plain CDesignSettingsData as source brings over just the override
// flag.
void CG3dDesignSettingsData::CopySettingsFrom(const CDesignSettingsData* other) {
  CDesignSettingsData::CopySettingsFrom(other);
  auto o = dynamic_cast<const CG3dDesignSettingsData*>(other);
  if (!o || o == this) return;
  m_GeometryManager = o->m_GeometryManager;
  m_ContextNumber = o->m_ContextNumber;
  m_Materials = o->m_Materials;
  UpdateTemperatureSettings();
  if (o->m_Temperatures) {
    if (!m_Temperatures) m_Temperatures = std::make_unique<CTemperatureSettings>();
    m_Temperatures->m_IncludeTemperatureDependence = o->m_Temperatures->m_IncludeTemperatureDependence;
    m_Temperatures->m_Temperatures = o->m_Temperatures->m_Temperatures;
    m_Temperatures->m_GeometryManager = m_GeometryManager;
  } else {
    m_Temperatures.reset();
  }
}

bool CG3dDesignSettingsData::Compare(const CDesignSettingsData* other, bool& changed) const {
  changed = false;
  if (SupportsTemperatureDependence()) {
    auto o = dynamic_cast<const CG3dDesignSettingsData*>(other);
    bool equal = false;
    // No temperatures on both sides count as equal; temperatures on one side alone count as
    // different.
    if (o && !m_Temperatures && !o->m_Temperatures) equal = true;
    else if (o && m_Temperatures && o->m_Temperatures) equal = *m_Temperatures == *o->m_Temperatures;
    if (!equal) return false;
  }
  return CDesignSettingsData::Compare(other, changed);
}

bool CG3dDesignSettingsData::ChooseBetweenObjects(std::int32_t& chosen, std::int32_t a, std::int32_t b) const {
  if (!m_GeometryManager || !m_GeometryManager->GetPartCollection()) return false;
  IPartCollection* parts = m_GeometryManager->GetPartCollection();
  IPart* pa = parts->GetPart(a);
  IPart* pb = parts->GetPart(b);
  if (!pa || !pb || pa->GetName() != pb->GetName()) return false;
  // The part that came later in the model's order gives way.
  std::vector<IPart*> all;
  parts->GetAllParts(all);
  // A part's position in the list, or the list's size if it is missing. With a at 5 and b at 2, b
  // is chosen; on a tie a is.
  auto order = [&](const IPart* p) { return std::find(all.begin(), all.end(), p) - all.begin(); };
  chosen = order(pa) > order(pb) ? b : a;
  return true;
}

bool CG3dDesignSettingsData::SynchronizeWithCommand(QuorraCommand* cmd) {
  if (!cmd || !SupportsTemperatureDependence() || !m_Temperatures || !m_GeometryManager) return true;
  const QuorraCommandInfo* info = cmd->GetInfo(kGeometryInfoNumber);
  if (!info || !info->HasInfoType(1)) return true;
  // Works on a copy, so the object still holds the old temperatures when it is handed to undo.
  std::map<std::int32_t, Value> copy = m_Temperatures->m_Temperatures;
  bool changed = false;
  // erase stands before the `||` so that it runs for each ID even after `changed` has become true.
  // Deleted IDs go first, so an ID that is also listed as new ends up at the default.
  for (int id : info->GetDeletedElements()) changed = copy.erase(id) > 0 || changed;
  for (int id : info->GetNewElements())
    if (!copy.count(id)) {
      copy[id] = Value(AString(CTemperatureSettings::kDefaultTemperature), 90);
      changed = true;
    }
  if (changed) {
    // Must come before the map is replaced, or undo would keep the new temperatures.
    cmd->AddObjectToUndo(this);
    m_Temperatures->m_Temperatures = std::move(copy);
  }
  return true;
}

io::ReadError CG3dDesignSettingsData::DoDataExchange(io::CBlock& block, bool reading) {
  io::ReadError base = CDesignSettingsData::DoDataExchange(block, reading);
  if (IsInScripting() || !SupportsTemperatureDependence() || !m_Temperatures) return base;
  if (reading) {
    const io::CBlock* sub = block.FindBlock(L"TemperatureSettings");
    if (!sub) return base;
    // The nested block holds IDs, so script form is switched off before reading, and likewise
    // before writing.
    m_Temperatures->SetIsInScripting(false);
    io::ReadError r = m_Temperatures->Read(*sub);
    // A good read counts as read: only a damaged block changes the answer.
    return r < 0 ? r : base;
  }
  io::CBlock sub(L"TemperatureSettings");
  m_Temperatures->SetIsInScripting(false);
  // The sub-block joins `block` after it has been written in full; a failed write leaves it out
  // and answers 1.
  if (!m_Temperatures->Write(sub)) return 1;
  block << std::move(sub);
  return base;
}
