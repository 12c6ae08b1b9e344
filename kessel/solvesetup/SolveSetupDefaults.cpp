/*
 * Keeps user defaults for adaptive setups and frequency sweeps in memory and moves them to and
 * from the desktop's settings store under a path. SetDefaultData and GetDefaultData touch the
 * in-memory copy only; the store changes when SaveToRegistry or ClearRegistry runs. The adaptive
 * side holds one live setup plus a flag telling whether it stands for the user's choice. The sweep
 * side holds packed text per path in one map, and its shared instance works on whichever path was
 * set last. Where no usable default exists, the target gets its own SetDefaults().
 */
#include "kessel/solvesetup/SolveSetupDefaults.h"

#include "host/plinth/SettingsStore.h"
#include "host/viewkit/Desktop.h"
#include "kessel/solvesetup/AdaptiveSetup.h"
#include "kessel/solvesetup/FrequencySweep.h"

namespace {

// Value names as they stand in users' settings; renaming one makes stored values unreadable.
// "AdaptivePasses" carries the maximum pass count.
const wchar_t* const kHasUserDefaults = L"HasUserDefaults";
const wchar_t* const kAdaptivePasses = L"AdaptivePasses";
const wchar_t* const kMinimumPasses = L"MinimumPasses";
const wchar_t* const kMinConvergedPasses = L"MinConvergedPasses";
const wchar_t* const kPercentRefinement = L"PercentRefinement";
const wchar_t* const kSweepData = L"SweepData";

// Clone() returns the base type, so the result is cast back. Ownership is released only after the
// cast succeeds; on a failed cast the clone is still owned and gets destroyed, and the caller
// receives null.
std::unique_ptr<CAdaptiveSetup> CloneSetup(const CAdaptiveSetup* setup) {
  if (!setup) return nullptr;
  std::unique_ptr<MUndoableObject> clone = setup->Clone();
  auto* adaptive = dynamic_cast<CAdaptiveSetup*>(clone.get());
  if (!adaptive) return nullptr;
  clone.release();
  return std::unique_ptr<CAdaptiveSetup>(adaptive);
}

}  // namespace

// ---- AdaptiveSetupDefaults -------------------------------------------------------

AdaptiveSetupDefaults::AdaptiveSetupDefaults(const AString& registryPath, CAdaptiveSetup* setup, IDesktop* desktop)
    : m_Desktop(desktop), m_Setup(setup), m_RegistryPath(registryPath) {}

AdaptiveSetupDefaults::~AdaptiveSetupDefaults() = default;

AdaptiveSetupDefaults::AdaptiveSetupDefaults(const AdaptiveSetupDefaults& o)
    : CSolveSetupDefaults(o),
      m_Desktop(o.m_Desktop),
      m_Setup(CloneSetup(o.m_Setup.get())),
      m_HasUserDefaults(o.m_HasUserDefaults),
      m_RegistryPath(o.m_RegistryPath) {}

AdaptiveSetupDefaults& AdaptiveSetupDefaults::operator=(const AdaptiveSetupDefaults& o) {
  if (this == &o) return *this;
  m_Desktop = o.m_Desktop;
  m_Setup = CloneSetup(o.m_Setup.get());
  m_HasUserDefaults = o.m_HasUserDefaults;
  m_RegistryPath = o.m_RegistryPath;
  return *this;
}

// Resets the setup before reading, because each read below passes the setup's current value as its
// fallback. A value absent from the store therefore ends as the built-in default, not as an
// earlier edit. With the flag stored as 0 or absent, the remaining values are not read at all.
void AdaptiveSetupDefaults::LoadFromRegistry() {
  if (m_Setup) m_Setup->SetDefaults();
  m_HasUserDefaults = false;
  if (!m_Desktop || !m_Setup) return;
  const SettingsStore& store = m_Desktop->GetSettingsStore();
  if (store.ReadInt(0, m_RegistryPath, kHasUserDefaults, 0) == 0) return;
  m_HasUserDefaults = true;
  CAdaptiveSetup& s = *m_Setup;
  s.SetMaximumPasses(store.ReadInt(0, m_RegistryPath, kAdaptivePasses, s.GetMaximumPasses()));
  s.SetMinimumPasses(store.ReadInt(0, m_RegistryPath, kMinimumPasses, s.GetMinimumPasses()));
  s.SetMinimumConvergedPasses(store.ReadInt(0, m_RegistryPath, kMinConvergedPasses, s.GetMinimumConvergedPasses()));
  const AString current = AString::Formatted(L"%f", s.GetPercentRefinement());
  const AString text = store.ReadString(0, m_RegistryPath, kPercentRefinement, current);
  double percent = 0;
  // Both checks must pass, otherwise the percentage from SetDefaults() stays: a stored "twenty"
  // changes nothing.
  if (text.IsNumber() && text.ToDouble(percent)) s.SetPercentRefinement(percent);
}

// Stores the flag as it stands. Edits made through GetSetupForEdit() do not raise it, so unless
// SetDefaultData or a load has set it, they are written beside a 0 and the next load ignores them.
void AdaptiveSetupDefaults::SaveToRegistry() {
  if (!m_Desktop || !m_Setup) return;
  SettingsStore& store = m_Desktop->GetSettingsStore();
  const CAdaptiveSetup& s = *m_Setup;
  store.WriteInt(0, m_RegistryPath, kHasUserDefaults, m_HasUserDefaults ? 1 : 0);
  store.WriteInt(0, m_RegistryPath, kMinimumPasses, s.GetMinimumPasses());
  store.WriteInt(0, m_RegistryPath, kAdaptivePasses, s.GetMaximumPasses());
  store.WriteInt(0, m_RegistryPath, kMinConvergedPasses, s.GetMinimumConvergedPasses());
  store.WriteString(0, m_RegistryPath, kPercentRefinement, AString::Formatted(L"%f", s.GetPercentRefinement()));
}

void AdaptiveSetupDefaults::ClearRegistry() {
  if (m_Setup) m_Setup->SetDefaults();
  m_HasUserDefaults = false;
  // The object is already reset here, so clearing works without a desktop too.
  if (!m_Desktop) return;
  SettingsStore& store = m_Desktop->GetSettingsStore();
  store.WriteInt(0, m_RegistryPath, kHasUserDefaults, 0);
  store.DeleteValue(0, m_RegistryPath, kMinimumPasses);
  store.DeleteValue(0, m_RegistryPath, kAdaptivePasses);
  store.DeleteValue(0, m_RegistryPath, kMinConvergedPasses);
  store.DeleteValue(0, m_RegistryPath, kPercentRefinement);
}

void AdaptiveSetupDefaults::SetDefaultData(const CSolveSetup* setup) {
  if (!m_Setup) return;
  if (setup) {
    // The flag takes CopyFrom's result: if the copy reports false, GetDefaultData falls back to
    // SetDefaults().
    m_HasUserDefaults = m_Setup->CopyFrom(setup);
  } else {
    m_Setup->SetDefaults();
    m_HasUserDefaults = false;
  }
}

void AdaptiveSetupDefaults::GetDefaultData(CSolveSetup* setup) {
  if (!setup) return;
  if (!m_HasUserDefaults || !m_Setup) {
    setup->SetDefaults();
    return;
  }
  // The manager and name belong to the target, so they are read before CopyFrom and put back after
  // it; otherwise the copy could replace them with those of the defaults' setup.
  CSolveSetupMgr* manager = setup->GetManager();
  const AString name = setup->GetName();
  setup->CopyFrom(m_Setup.get());
  setup->SetManager(manager);
  setup->SetName(name);
}

// ---- CFrequencySweepDefaults -------------------------------------------------------

CFrequencySweepDefaults* CFrequencySweepDefaults::mDefaults = nullptr;

CFrequencySweepDefaults::CFrequencySweepDefaults(IDesktop* desktop) : m_Desktop(desktop) {}

// Only the first call uses `desktop` and loads. For a later path the caller must call
// LoadFromRegistry itself to see stored values.
CFrequencySweepDefaults* CFrequencySweepDefaults::GetDefaults(IDesktop* desktop, const AString& registryPath) {
  if (!mDefaults) {
    mDefaults = new CFrequencySweepDefaults(desktop);
    mDefaults->m_RegistryPath = registryPath;
    mDefaults->LoadFromRegistry();
  } else {
    mDefaults->m_RegistryPath = registryPath;
  }
  return mDefaults;
}

void CFrequencySweepDefaults::ReleaseDefaults() {
  delete mDefaults;
  // Nulling the pointer makes a second release harmless and lets the next GetDefaults build and
  // load a new instance. Pointers handed out earlier are dangling from here on.
  mDefaults = nullptr;
}

void CFrequencySweepDefaults::LoadFromRegistry() {
  if (!m_Desktop) return;
  auto it = m_Texts.find(m_RegistryPath);
  // The text already held is the fallback, so a path with nothing stored keeps its in-memory
  // default.
  const AString def = it != m_Texts.end() ? it->second : AString();
  m_Texts[m_RegistryPath] = m_Desktop->GetSettingsStore().ReadString(0, m_RegistryPath, kSweepData, def);
}

void CFrequencySweepDefaults::SaveToRegistry() {
  if (!m_Desktop) return;
  auto it = m_Texts.find(m_RegistryPath);
  // No entry means this path was neither loaded nor set, so the store is left alone. An entry that
  // is present but empty means the default was cleared, and the stored value is deleted.
  if (it == m_Texts.end()) return;
  if (it->second.empty()) {
    ClearRegistry();
    return;
  }
  m_Desktop->GetSettingsStore().WriteString(0, m_RegistryPath, kSweepData, it->second);
}

void CFrequencySweepDefaults::ClearRegistry() {
  if (auto it = m_Texts.find(m_RegistryPath); it != m_Texts.end()) it->second.clear();
  if (m_Desktop) m_Desktop->GetSettingsStore().DeleteValue(0, m_RegistryPath, kSweepData);
}

void CFrequencySweepDefaults::SetDefaultData(const CFrequencySweep* sweep) {
  if (sweep) {
    m_Texts[m_RegistryPath] = sweep->Pack();
  } else if (auto it = m_Texts.find(m_RegistryPath); it != m_Texts.end()) {
    it->second.clear();
  }
}

void CFrequencySweepDefaults::GetDefaultData(CFrequencySweep* sweep) {
  if (!sweep) return;
  auto it = m_Texts.find(m_RegistryPath);
  if (it == m_Texts.end() || it->second.empty()) {
    sweep->SetDefaults();
    return;
  }
  // Saved up front and restored after either branch below, since both the unpacked text and
  // SetDefaults() could change them.
  const std::int32_t id = sweep->GetID();
  const AString name = sweep->GetName();
  // Unpacked into a copy first: a text that does not read cleanly (damaged,
  // or written by something else) must not leave the sweep half-read.
  std::unique_ptr<MUndoableObject> clone = sweep->Clone();
  auto* copy = dynamic_cast<CFrequencySweep*>(clone.get());
  if (copy && copy->Unpack(it->second) == io::k_Read)
    sweep->CopyFrom(copy);
  else
    sweep->SetDefaults();
  sweep->SetID(id);
  sweep->SetName(name);
}
