/*
 * Chooses between standard and user-saved defaults for a new boundary by a flag in the settings
 * store, and keeps the state of a boundary edit under way. Saving or clearing defaults here
 * switches just the flag; the values themselves are left to derived classes.
 */
#include "kessel/boundary/BoundaryDefaults.h"

#include "host/plinth/Assert.h"
#include "host/plinth/SettingsStore.h"
#include "host/viewkit/Desktop.h"
#include "kessel/boundary/Boundary.h"
#include "kessel/boundary/BoundaryEditState.h"

CBoundaryDefaults::CBoundaryDefaults(IDesktop* desktop) : mIDesktop(desktop) {
  // One flag shared by all objects of all boundary types.
  static bool silenced = false;
  if (!mIDesktop) ProcessAssertFailure_G("BoundaryDefaults", __LINE__, "mIDesktop", &silenced);
}

bool CBoundaryDefaults::UsingStandardDefaults() const {
  if (!mIDesktop) return true;
  // Exactly 1 means standard; a stored 2 would select the user's data, just as 0 does.
  return mIDesktop->GetSettingsStore().ReadInt(0, GetSettingsKey(), kUseStandardDefaults, 1) == 1;
}

void CBoundaryDefaults::LoadDefaultData(CBoundary* boundary) {
  if (!boundary) return;
  if (UsingStandardDefaults()) {
    if (CBoundData* data = boundary->GetBoundDataForEdit()) data->SetStandardDefaults();
  } else {
    LoadDefaultDataFromRegistry(boundary);
  }
}

void CBoundaryDefaults::WriteUseStandardDefaults(int value) {
  if (mIDesktop) mIDesktop->GetSettingsStore().WriteInt(0, GetSettingsKey(), kUseStandardDefaults, value);
}

// Bodies for pure virtual functions: derived classes must still override them, but can call these
// by qualified name.
void CBoundaryDefaults::LoadDefaultDataFromRegistry(CBoundary*) {}
void CBoundaryDefaults::SaveUserDefaultsToRegistry(const CBoundary*) { WriteUseStandardDefaults(0); }
void CBoundaryDefaults::ClearUserDefaultsInRegistry() { WriteUseStandardDefaults(1); }

void CBoundaryEditState::ClearSavedState() {
  m_Valid = false;
  m_ActionSucceeded = false;
  m_Action = kNoGeometryAction;
  m_Boundary = nullptr;
  m_OriginalName.clear();
  m_IsNew = true;
  ClearSavedDialogState();
}

void CBoundaryEditState::ClearSavedDialogState() {
  m_Page = -1;
  m_Column = -1;
  m_Row = -1;
  m_WindowPos = CRect();
}

void CBoundaryEditState::SetSavedBoundary(CBoundary* boundary, bool isNew) {
  // Clearing first means that a null boundary leaves the state invalid, with nothing of the
  // previous edit.
  ClearSavedState();
  if (!boundary) return;
  m_Boundary = boundary;
  m_IsNew = isNew;
  m_OriginalName = boundary->GetName();
  m_Valid = true;
}
