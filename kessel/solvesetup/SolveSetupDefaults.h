// User defaults of adaptive setups and frequency sweeps, kept in the desktop
// settings store under a settings path the product chooses.
//
//   AdaptiveSetupDefaults d(L"EmProduct\\AdaptiveSetup", new CMySetup, desktop);
//   d.LoadFromRegistry();
//   d.GetDefaultData(&newSetup);            // the user's defaults, or SetDefaults()
//
//   CFrequencySweepDefaults* f = CFrequencySweepDefaults::GetDefaults(desktop, L"EmProduct\\Sweep");
//   f->SetDefaultData(&sweep);              // the current sweep becomes the default...
//   f->SaveToRegistry();                    // ...kept as "SweepData"
//   f->GetDefaultData(&newSweep);           // keeps newSweep's name and ID
//   CFrequencySweepDefaults::ReleaseDefaults();
//
// Values under the path: adaptive setups "HasUserDefaults" (1 or 0),
// "AdaptivePasses", "MinimumPasses", "MinConvergedPasses" (integers) and
// "PercentRefinement" (text, "%f"); frequency sweeps "SweepData", the packed
// text of the sweep's stored form.
//
// Damaged stored data never reaches a setup or sweep half-read: a
// "PercentRefinement" that is no number is ignored, and a "SweepData" text
// that does not read back cleanly gives the built-in defaults.
#pragma once

#include <map>
#include <memory>

#include "host/plinth/AString.h"
#include "host/plugframe/SolveSetupDefaults.h"

class CAdaptiveSetup;
class CFrequencySweep;
class IDesktop;

class AdaptiveSetupDefaults : public CSolveSetupDefaults {
public:
  // Takes ownership of `setup` (which holds the defaults); `desktop` (not
  // owned; null: nothing is read or written) gives the settings store.
  AdaptiveSetupDefaults(const AString& registryPath, CAdaptiveSetup* setup, IDesktop* desktop);
  ~AdaptiveSetupDefaults() override;
  // A copy holds a clone of the setup (or none), never the same one.
  AdaptiveSetupDefaults(const AdaptiveSetupDefaults& o);
  AdaptiveSetupDefaults& operator=(const AdaptiveSetupDefaults& o);

  void LoadFromRegistry() override;
  // Writes every value, whether or not user defaults are in force.
  void SaveToRegistry() override;
  // Built-in defaults; "HasUserDefaults" written 0 and the other values deleted.
  void ClearRegistry() override;
  void SetDefaultData(const CSolveSetup* setup) override;
  void GetDefaultData(CSolveSetup* setup) override;

  const CAdaptiveSetup* GetSetup() const { return m_Setup.get(); }
  CAdaptiveSetup* GetSetupForEdit() { return m_Setup.get(); }

protected:
  AString GetRegistryPath() const override { return m_RegistryPath; }
  IDesktop* GetDesktop() const { return m_Desktop; }
  bool HasUserDefaults() const { return m_HasUserDefaults; }

private:
  IDesktop* m_Desktop = nullptr;
  std::unique_ptr<CAdaptiveSetup> m_Setup;
  bool m_HasUserDefaults = false;
  AString m_RegistryPath;
};

class CFrequencySweepDefaults {
public:
  // `desktop` may be null: the defaults then live in the object only.
  explicit CFrequencySweepDefaults(IDesktop* desktop);
  virtual ~CFrequencySweepDefaults() = default;
  CFrequencySweepDefaults(const CFrequencySweepDefaults&) = default;
  CFrequencySweepDefaults& operator=(const CFrequencySweepDefaults&) = default;

  // Reads "SweepData" of the current path into the object.
  virtual void LoadFromRegistry();
  // Writes the current path's text; an emptied one is deleted (ClearRegistry).
  virtual void SaveToRegistry();
  virtual void ClearRegistry();
  // The sweep's packed text becomes the current path's default; null empties it.
  virtual void SetDefaultData(const CFrequencySweep* sweep);
  // The current path's default into `sweep` (keeping its name and ID), or its
  // SetDefaults() when there is none or the text does not read cleanly.
  virtual void GetDefaultData(CFrequencySweep* sweep);

  // The process's instance: made (and loaded) by the first call; later calls
  // only switch its path.
  static CFrequencySweepDefaults* GetDefaults(IDesktop* desktop, const AString& registryPath);
  // Destroys the process's instance.
  static void ReleaseDefaults();

  const AString& GetRegistryPath() const { return m_RegistryPath; }
  void SetRegistryPath(const AString& path) { m_RegistryPath = path; }

private:
  static CFrequencySweepDefaults* mDefaults;

  IDesktop* m_Desktop = nullptr;
  AString m_RegistryPath;
  std::map<AString, AString> m_Texts;
};
