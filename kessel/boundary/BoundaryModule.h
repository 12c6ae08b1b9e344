// CBoundaryModule: the module of a 3-D EM design that owns its boundaries
// and excitations ("BoundarySetup", module number 3).
//
// It owns the design's boundary store, keeps one UI boundary per stored
// boundary and a "Boundaries" and an "Excitations" folder per design
// instance, updates and re-synchronises them after every command (the
// executor calls DoUpdate, then DoSynchronize, after do, undo and redo),
// stores the store in the design's block and carries boundaries with parts
// the modeller copies, pastes and duplicates.
//
// A product derives from it and supplies its UI boundaries
// (CreateUIBoundary), a fresh store of its type (CreateBoundaryMgr) and the
// two folders (CreateBoundaryFolder, may answer null):
//
//   auto module = std::make_unique<CMyBoundaryModule>(&design, &geometry3D, 0);
//   module->SetManager(new CMyBoundaryMgr(geometryManager));   // owned
//   CBoundaryModule* m = module.get();
//   design.AddModule(std::move(module));
//   m->OnAddInstance(instance);
//   CBoundary* b = m->CreateBoundary(kWavePort, L"", nullptr);   // on the selection
//
// Ownership: the store (deleted by the destructor), the UI boundaries and
// folders it registered (freed by the destructor when still there).
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "geometry3dutils/Geometry3DContexts.h"
#include "host/plugframe/BaseModule.h"
#include "host/viewassets/PropServer.h"
#include "kessel/boundary/AssignableModule.h"
#include "kessel/boundary/BoundaryEditState.h"
#include "kessel/boundary/BoundaryMgr.h"

class BoundaryFolder;
class CCmdTarget;
class CBoundaryCmdTarget;
class CUIBoundary;
class IDesignInstance;
class IProgressMonitor;
class VariableNameSpace;

class CBoundaryModule : public ModuleBase, public CAssignableModule, public IPartsClipboardClient {
public:
  using UIBoundaryList = std::list<CUIBoundary*>;
  using FolderMap = std::map<IDesignInstance*, BoundaryFolder*>;

  static constexpr int k_RETCONTINUE = 10;
  static constexpr int kModuleNumber = 3;
  static constexpr const wchar_t* kModuleName = L"BoundarySetup";

  CBoundaryModule(DesignBase* design, IGeometry3D* geometry, int value);
  ~CBoundaryModule() override;
  CBoundaryModule(const CBoundaryModule&) = delete;
  CBoundaryModule& operator=(const CBoundaryModule&) = delete;

  // ---- store and objects
  // Takes the store (once: a second store is reported, "mBoundaryMgr ==
  // NULL", and freed) and builds the standard base-name map.
  void SetManager(CBoundaryMgr* store);
  void SetManager(std::unique_ptr<CBoundaryMgr> store) { SetManager(store.release()); }
  const CBoundaryMgr* GetManager() const { return mBoundaryMgr.get(); }
  CBoundaryMgr* GetManagerForEdit() { return mBoundaryMgr.get(); }
  // The store's add and remove with the command's delta.
  void AddBoundary(CBoundary* boundary, CBoundaryListDelta* delta);
  void DeleteBoundary(CBoundary* boundary, CBoundaryListDelta* delta);
  // `order` from the highest priority to the lowest.
  void ReprioritizeBnds(const std::list<const CBoundary*>& order, CBoundaryListDelta* delta);
  // A new boundary (not in the store; the caller adds it with a command or
  // deletes it): without a list on the current selection, named from the
  // base, with the user defaults of its type and the shared settings of its
  // type. Null for a type the store does not know.
  CBoundary* CreateBoundary(int type, const AString& baseName, CEntityIDList* list);

  // The product's UI object: with `add` registered with the module, else a
  // free object the caller deletes. Null in this class.
  virtual CUIBoundary* CreateUIBoundary(CBoundary* boundary, bool add) { return nullptr; }
  virtual void DeleteUIBoundary(CUIBoundary* ui);
  virtual std::unique_ptr<QuorraCommand> CreateDeleteBoundariesCommand(IDesignInstance* instance, bool excitations);
  virtual std::unique_ptr<QuorraCommand> CreateDeleteBoundariesCommand(IDesignInstance* instance,
                                                                       const std::vector<AString>& names);
  virtual std::unique_ptr<CBoundaryMgr> CreateBoundaryMgr() = 0;
  virtual BoundaryFolder* CreateBoundaryFolder(IDesignInstance* instance, bool excitations) = 0;
  virtual void SelectBoundary(long id, bool select);
  virtual bool NeedDescriptionColumnForListPage() const { return true; }
  virtual AString GetBndStandardBaseName(const AString& typeName) const;
  virtual void SynchronizeDerivedData(CUIBoundary* ui);
  virtual void RemoveInvalidChildBnd(CUIBoundary* ui);

  const CUIBoundary* GetUIBoundaryByName(const AString& name) const;
  CUIBoundary* GetUIBoundaryByNameForEdit(const AString& name);
  const CUIBoundary* GetUIBoundaryByID(long id) const;
  CUIBoundary* GetUIBoundaryByIDForEdit(long id);
  void AddUIBoundary(CUIBoundary* ui);
  void RemoveUIBoundary(CUIBoundary* ui);
  UIBoundaryList::const_iterator GetFirstUIBoundary() const { return m_UIBoundaries.begin(); }
  UIBoundaryList::const_iterator GetLastUIBoundary() const { return m_UIBoundaries.end(); }
  UIBoundaryList::iterator GetFirstUIBoundaryForEdit() { return m_UIBoundaries.begin(); }
  UIBoundaryList::iterator GetLastUIBoundaryForEdit() { return m_UIBoundaries.end(); }
  size_t GetNumUIBoundaries() const { return m_UIBoundaries.size(); }
  CBoundaryEditState& GetSavedBoundaryEditState() { return m_EditState; }

  // ---- base names
  AString GetBaseNameForBndType(int type) const;
  AString GetBoundaryBaseName(const CBoundary* boundary) const;
  const std::map<AString, AString>& GetStandardBaseNames() const { return m_StandardBaseNames; }

  // ---- folders and instances
  BoundaryFolder* FindBoundaryFolder(IDesignInstance* instance) const;
  BoundaryFolder* FindExcitationFolder(IDesignInstance* instance) const;
  const FolderMap& GetBoundaryFolder() const { return m_BoundaryFolders; }
  const FolderMap& GetExcitationFolder() const { return m_ExcitationFolders; }
  // Appends the command targets of the instance's "Boundaries" folder, then
  // of its "Excitations" folder (each only when the folder exists); true.
  bool GetCommandTargets(IDesignInstance* instance, std::vector<CCmdTarget*>& targets) const;
  virtual void OnAddInstance(IDesignInstance* instance);
  virtual void OnRemoveInstance(IDesignInstance* instance);

  // ---- host module operations
  bool DoesValidate(AString& caption) const;
  bool DoValidate(const VariableValues* values, IProgressMonitor* monitor);
  bool DoUpdate(QuorraCommand* cmd) override;
  void DoSynchronize(QuorraCommand* cmd) override;
  void DeselectAll() override { OnDeselectAll(); }
  void OnDeselectAll();
  bool WriteData(io::CBlock& block, const CDataExchangeContext& ctx) const override;
  io::ReadError ReadData(const io::CBlock& block, const CDataExchangeContext& ctx,
                         IDesignManagerPasteContext* pasteContext) override;
  // Adds the name of every dataset a value of the store (its global data,
  // then each boundary) refers to. Datasets are known by name in this host.
  void GetReferencedDatasets(std::set<AString>& datasets) const;
  // The UI boundary of that name as the property server "BoundarySetup:<name>"
  // (what a script's "ChangeProperty" names); null when there is none.
  IPropServer* GetIPropServer(const AString& name) override;
  // Queued module messages: the last one's text, the queue emptied.
  bool GetLastMsgAndClearQueue(AString& text);
  // Shows the queued messages to the user (for the instance's design).
  void ShowQueuedMessages(IDesignInstance* instance);

  // ---- CAssignableModule / IKessel
  void GetDrawingCategories(std::vector<AString>& categories) const override;
  void OnGeometryIDsChanged(CGeometryIDChangeContext* context, QuorraCommand* cmd) override;

  // ---- copy, paste and duplicate of parts
  void OnCopyParts(CGeometry3DCopyContext* context, io::CBlock& block, QuorraCommand* cmd) override;
  void OnPasteParts(CGeometry3DPasteContext* context, const io::CBlock& block, QuorraCommand* cmd,
                    bool pasteBoundaries) override;
  void OnDuplicateParts(CGeometry3DDuplicateContext* context, QuorraCommand* cmd, bool pasteBoundaries) override;
  virtual bool IsBoundaryPasteAllowed(const CBoundary* boundary);
  virtual void OnCopyPartsCopyBoundaries(CGeometry3DCopyContext* context, io::CBlock& block, QuorraCommand* cmd);
  virtual void OnPastePartsPasteBoundaries(CGeometry3DPasteContext* context, const io::CBlock& block,
                                           QuorraCommand* cmd, CBoundaryMgr* readStore);
  virtual void OnCopyPartsCopyGlobalData(CGeometry3DCopyContext*, io::CBlock&, QuorraCommand*) {}
  virtual void OnPastePartsPasteGlobalData(CGeometry3DPasteContext*, const io::CBlock&, QuorraCommand*,
                                           CBoundaryMgr*) {}
  virtual void OnCopyPartsCopyProductSpecificData(CGeometry3DCopyContext*, io::CBlock&, QuorraCommand*) {}
  virtual void OnPastePartsPasteProductSpecificData(CGeometry3DPasteContext*, const io::CBlock&, QuorraCommand*,
                                                    CBoundaryMgr*) {}

  // A variable name space for expressions (design and project variables,
  // datasets as this module allows them) filled by the design; current
  // while the answer lives, so destroy it in reverse order of making.
  std::unique_ptr<VariableNameSpace> MakeVariableNameSpace() const;
  virtual bool AreDatasetsAllowed() const { return false; }

  // What owns the boundaries' properties on the property editor.
  IPropOwner* GetPropOwner() { return &m_PropOwner; }

  int GetConstructorValue() const { return m_Value; }
  DesignBase* GetDesign() const override { return ModuleBase::GetDesign(); }

private:
  void BuildStandardBaseNames();
  // The folders of the boundary's kind (one per instance), or null when
  // there are none to visit.
  const FolderMap* FoldersOf(const CUIBoundary* ui) const;

  std::unique_ptr<CBoundaryMgr> mBoundaryMgr;
  UIBoundaryList m_UIBoundaries;
  std::unordered_map<const CUIBoundary*, UIBoundaryList::iterator> m_UIPositions;
  FolderMap m_BoundaryFolders;
  FolderMap m_ExcitationFolders;
  std::map<AString, AString> m_StandardBaseNames;
  CBoundaryEditState m_EditState;
  IPropOwner m_PropOwner;
  int m_Value;
  // The store's and the registry's revisions when DoSynchronize last left
  // one object per boundary: while both stay, there is none to make or delete.
  std::uint64_t m_SyncedStoreRevision = ~std::uint64_t{0};
  std::uint64_t m_SyncedRegistryRevision = ~std::uint64_t{0};
};
