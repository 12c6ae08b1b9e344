// CSolveSetupDefaults: the user defaults of one kind of solve setup, kept in
// the desktop settings store under a settings path the product chooses.
//
//   MySetupDefaults d(L"EmProduct\\AdaptiveSetup", new CMySetup, desktop);
//   d.LoadFromRegistry();          // the stored defaults, or the built-in ones
//   d.GetDefaultData(&newSetup);   // a new setup takes them
//   d.SetDefaultData(&edited);     // the user's settings become the defaults...
//   d.SaveToRegistry();            // ...and are kept for the next session
//
// SetDefaultData and GetDefaultData work on the object's copy only; the store
// is read and written by the three registry operations alone.
#pragma once

#include "host/plinth/AString.h"

class CSolveSetup;

class CSolveSetupDefaults {
public:
  virtual ~CSolveSetupDefaults() = default;
  // Reads the stored defaults into the object (the built-in ones when none).
  virtual void LoadFromRegistry() = 0;
  // Writes the object's defaults to the store.
  virtual void SaveToRegistry() = 0;
  // Goes back to the built-in defaults, in the object and in the store.
  virtual void ClearRegistry() = 0;
  // Makes a copy of `setup` the defaults; null goes back to the built-in ones.
  virtual void SetDefaultData(const CSolveSetup* setup) = 0;
  // Gives `setup` the defaults in force, keeping its own identity.
  virtual void GetDefaultData(CSolveSetup* setup) = 0;

protected:
  CSolveSetupDefaults() = default;
  CSolveSetupDefaults(const CSolveSetupDefaults&) = default;
  CSolveSetupDefaults& operator=(const CSolveSetupDefaults&) = default;
  // The settings path under which the defaults are kept.
  virtual AString GetRegistryPath() const = 0;
};
