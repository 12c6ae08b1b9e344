// CSolveSetupModule: the design module that holds a design's solve setups
// (through its CSolveSetupMgr), the setup the user selected, and the
// information key under which every setup command leaves its change record.
//
//   class CMySetupModule : public CSolveSetupModule {
//   public:
//     explicit CMySetupModule(DesignBase* d) : CSolveSetupModule(d) {}
//     std::unique_ptr<CSolveSetup> CreateSetup(const AString& type) const override {
//       return type == L"Driven" ? std::make_unique<CMySetup>() : nullptr;
//     }
//   };
//   CSolveSetupModule* m = ...;
//   m->GetManager()->GetSetup(L"Setup1");
//   cmd->GetInfo(m->GetDependencyObject()->GetInfoKey());   // the setup change record
//
// Stored form (the module's sub-block "AnalysisSetup" of the design block):
//   "NextUniqueID"  the next setup ID
//   "SolveSetups"   one sub-block per setup, in order, named by the setup:
//                   "SetupType" (GetSetupTypeName), "ID", then the setup's own
//                   keys (its DoDataExchange).
// Reading makes each setup with CreateSetup; a setup type the product does not
// know, or a setup block that does not read, refuses the whole block (a
// negative ReadError) and keeps the setups held before. The items of a setup
// block that the setup does not read (keys and blocks a newer version wrote,
// a key given again) are kept on the setup and written back after its keys;
// the module names them, and those its setups kept inside their own blocks
// (sweeps), through k_ReadNotesInterfaceID (KeptModuleBlocks.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/appframe/KeptModuleBlocks.h"
#include "host/plugframe/BaseModule.h"
#include "host/servicekit/SolveSetup.h"
#include "host/viewassets/PropServer.h"

// What the host's dependency actions know of a module: here, the key of the
// setup change records.
class CSolveSetupDependencyObject {
public:
  // Change records of solve setups are filed under kind 4.
  static constexpr int k_SolveSetupInfoKey = 4;
  int GetInfoKey() const { return k_SolveSetupInfoKey; }
};

class CSolveSetupModule : public BaseModule {
public:
  static constexpr int k_ModuleID = 4;

  explicit CSolveSetupModule(DesignBase* design, const AString& name = AString(L"AnalysisSetup"));
  ~CSolveSetupModule() override = default;
  CSolveSetupModule(const CSolveSetupModule&) = delete;
  CSolveSetupModule& operator=(const CSolveSetupModule&) = delete;

  // The module's name (the commands are named after it).
  AString GetName() const { return GetModuleName(); }
  CSolveSetupMgr* GetManager() { return &m_Manager; }
  const CSolveSetupMgr* GetManager() const { return &m_Manager; }
  const CSolveSetupDependencyObject* GetDependencyObject() const { return &m_Dependency; }

  // The setup selected in the project tree, or null (also when it is gone).
  CSolveSetup* GetSelectedSolveSetup() const { return m_Manager.GetSetupByID(m_SelectedID); }
  void SetSelectedSolveSetup(const CSolveSetup* setup) { m_SelectedID = setup ? setup->GetID() : id::invalidID; }

  // What owns the setup and sweep properties the property editor shows.
  IPropOwner* GetPropOwner() { return &m_PropOwner; }

  // Whether setup expressions may refer to datasets; no by default.
  virtual bool AllowUseOfDatasetsInExpressions() const { return false; }

  // A new setup of the product's kind named by `setupType` (owned by the
  // caller), or null for a kind the product does not know. Used for reading
  // and pasting setups.
  virtual std::unique_ptr<CSolveSetup> CreateSetup(const AString& setupType) const { return nullptr; }

  bool WriteData(io::CBlock& block, const CDataExchangeContext& ctx) const override;
  io::ReadError ReadData(const io::CBlock& block, const CDataExchangeContext& ctx,
                         IDesignManagerPasteContext* pasteContext) override;

  // One setup's block as the module stores it (named by the setup), with the
  // items it kept without reading last; and back: a new setup made with
  // CreateSetup and read from `block`, its name taken from the block's name
  // (before its keys are read, so that what it says while reading names it);
  // null when the type is unknown or the block does not read. `error` (may be
  // null) says why. The items of `block` the setup does not read are kept on
  // it; `notes` (may be null) gets one line for each, and for each item its
  // sweeps kept, naming the setup ("setup 'Setup1': ...").
  bool WriteSetup(const CSolveSetup& setup, io::CBlock& block) const;
  std::unique_ptr<CSolveSetup> ReadSetup(const io::CBlock& block, AString* error,
                                         std::vector<AString>* notes = nullptr) const;

  // k_ReadErrorTextInterfaceID: why the last ReadData failed;
  // k_ReadNotesInterfaceID: what its setups kept without reading.
  void* GetInterface(int id) override;

private:
  AString m_ReadError;
  std::vector<ModuleReadNote> m_ReadNotes;
  CSolveSetupMgr m_Manager;
  CSolveSetupDependencyObject m_Dependency;
  std::int32_t m_SelectedID = id::invalidID;
  IPropOwner m_PropOwner;
};
