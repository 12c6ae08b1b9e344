// CBoundaryDefaults: the user defaults of one boundary type, kept in the
// desktop settings store under the type's key.
//
// New boundaries take the standard defaults of their type unless the user
// saved defaults ("UseStandardDefaults" = 0 under the key, scope 0; a missing
// value counts as 1). A product derives one class per type: it names the key
// and saves, loads and clears its own values, calling the base versions of
// Save and Clear, which switch the flag.
//
//   class CPortDefaults : public CBoundaryDefaults {
//   public:
//     using CBoundaryDefaults::CBoundaryDefaults;
//     AString GetSettingsKey() const override { return L"MyProduct\\Defaults\\Port"; }
//     ...
//   };
//   CPortDefaults d(desktop);
//   d.LoadDefaultData(newBoundary);    // standard or the user's
//
// A null desktop is reported ("mIDesktop"); reads then answer the standard
// defaults and writes do nothing.
#pragma once

#include "host/plinth/AString.h"

class CBoundary;
class IDesktop;

class CBoundaryDefaults {
public:
  explicit CBoundaryDefaults(IDesktop* desktop);
  CBoundaryDefaults(const CBoundaryDefaults&) = default;
  CBoundaryDefaults& operator=(const CBoundaryDefaults&) = default;
  virtual ~CBoundaryDefaults() = default;

  // The settings key under which this type's defaults are stored.
  virtual AString GetSettingsKey() const = 0;
  // Loads the user's saved data into the boundary (the base loads nothing).
  virtual void LoadDefaultDataFromRegistry(CBoundary* boundary) = 0;
  // The base writes "UseStandardDefaults" = 0.
  virtual void SaveUserDefaultsToRegistry(const CBoundary* boundary) = 0;
  // The base writes "UseStandardDefaults" = 1.
  virtual void ClearUserDefaultsInRegistry() = 0;

  bool UsingStandardDefaults() const;
  // Standard defaults of the data's type, or the user's saved data.
  void LoadDefaultData(CBoundary* boundary);
  void SaveUserDefaults(const CBoundary* boundary) { SaveUserDefaultsToRegistry(boundary); }
  void ClearUserDefaults() { ClearUserDefaultsInRegistry(); }

  IDesktop* GetIDesktop() const { return mIDesktop; }

  static constexpr const wchar_t* kUseStandardDefaults = L"UseStandardDefaults";

protected:
  void WriteUseStandardDefaults(int value);

private:
  IDesktop* mIDesktop;
};
