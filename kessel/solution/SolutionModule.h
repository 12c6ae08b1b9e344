// CSolutionModule: the design module named "Solutions". It holds the design's
// solution manager and the per-instance results folders, and reacts to the
// change records of finished commands. The product library derives the
// concrete module and supplies the operations that are pure here.
//
//   class CMySolutionModule : public CSolutionModule {
//   public:
//     explicit CMySolutionModule(DesignBase* d) : CSolutionModule(d, nullptr, 0) {
//       SetManager(d->GetSolutionManager());
//     }
//     ...
//   };
#pragma once

#include <list>
#include <map>
#include <memory>
#include <vector>

#include "host/plugframe/BaseModule.h"

class BaseSolutionManager;
class CCmdTarget;
class CSolutionCmdTarget;
class CSolutionFolder;
class ISimulationSetup;
class ISolution;
class QuorraCommand;
class SolutionCmdInfo;
class VariationDataToDelete;
class CSolveSetupMgr;
class IDesignInstance;
class IItem;

class CSolutionModule : public BaseModule {
public:
  static constexpr int k_ModuleID = 6;

  // `setupMgr` (may be null) is the product's solve-setup manager, borrowed.
  CSolutionModule(DesignBase* design, const CSolveSetupMgr* setupMgr, int flags);
  ~CSolutionModule() override;

  DesignBase* GetDesign() const override { return BaseModule::GetDesign(); }
  // The solution manager (borrowed from the design); the check "mSolutionMgr"
  // reports a module without one.
  const BaseSolutionManager* GetManager() const;
  const CSolveSetupMgr* GetSolveSetupMgr() const { return m_SetupMgr; }

  void IncrementDesignChangeCount() { ++m_DesignChangeCount; }
  int GetDesignChangeCount() const { return m_DesignChangeCount; }
  // The order number of the instances' results folders in the project tree.
  int GetResultsFolderOrderNum() const { return m_ResultsFolderOrderNum; }
  void SetResultsFolderOrderNum(int n) { m_ResultsFolderOrderNum = n; }

  // The instance's results folder in the project tree; null when it has none.
  virtual IItem* GetFolder(IDesignInstance* instance);
  // A new menu target for an instance's results folder (owned by the caller).
  virtual std::unique_ptr<CSolutionCmdTarget> CreateCmdTarget() = 0;
  // A new results folder for the instance on `target` (the product's class;
  // here a plain CSolutionFolder).
  virtual std::unique_ptr<CSolutionFolder> CreateSolutionFolder(CSolutionCmdTarget* target, IDesignInstance* instance);

  // ---- instances and their results folders
  // Unless the desktop shows reports its newer way: makes the instance's
  // command target and folder (owned by the module), puts the folder in the
  // project tree under the instance and brings the solution state up to date.
  virtual void OnAddInstance(IDesignInstance* instance);
  // Takes the instance's folder out of the tree and deletes it and its target.
  virtual void OnRemoveInstance(IDesignInstance* instance);
  // Appends the folder's command target; false when the instance has none.
  bool GetCommandTargets(IDesignInstance* instance, std::vector<CCmdTarget*>& targets);
  size_t GetNumFolders() const { return m_Folders.size(); }
  // Every variation key with solved data, each once, in the order of the
  // setups, their solutions and their variations.
  void GetAllSolvedVariationsInDesign(std::list<AString>& variations) const;
  // Lets the user apply one of the design's solved variations to the
  // instance: without any, message 30000/156 in a box; otherwise the
  // instance's chooser picks one, and a variation other than the instance's
  // own gives the instance its variable values.
  void DoApplySolvedVariation(IDesignInstance* instance);
  // Brings the solutions up to date after a definition changed (`setupID`
  // id::invalidID and `kind` 0: every setup).
  virtual void UpdateDefinition(int kind, long setupID) = 0;

  // ---- change records of finished commands
  // Routes the records of a done command to the hooks below, in this order:
  // property changes (15, any of the property flags 1 to 0x10:
  // OnSolutionsInvalidated for every setup), geometry (10, change bit 0: OnMeshInvalidated when bodies changed, else
  // OnSolutionsInvalidated), data links (45500: the design's linked-data
  // manager processes the command), boundaries (3, change bit 0: first flag
  // OnMeshInvalidated, else second OnSourcesChanged, else
  // OnSolutionsInvalidated), solve setups (4, by sub-type, first match:
  // 0x10 OnSetupInserted per new ID, 8 OnSetupDeleted per deleted ID, 2 or 4
  // OnSetupEdited per edited ID followed by OnSourcesChanged for the linked-data
  // flag and OnSolutionsInvalidated for the reset flag), general (1, change
  // bit 0: OnSolutionsInvalidated), mesh operations (12, when the record says
  // meshes are invalid: OnMeshInvalidated). Always true.
  bool DoUpdate(QuorraCommand* cmd) override;
  // After do, undo and redo: OnSetupSynchronized for the setups a done insert
  // added (or, otherwise, the edited ones), SyncSolutionState, the design's
  // display items for a general record, one more design change, and
  // SyncSolutionViews (changed also by a boundary record's change bit or third
  // flag).
  void DoSynchronize(QuorraCommand* cmd) override;
  // True when the command is null or carries no record of kind 26.
  bool UpdateSolutionDialog(QuorraCommand* cmd) const;
  // The command's solution record (6), made when it has none.
  SolutionCmdInfo* GetOrCreateCmdInfo(QuorraCommand* cmd);
  void AddCommandInfoForNewSetup(long setupId, QuorraCommand* cmd);
  void AddCommandInfoForDeletedSetup(long setupId, QuorraCommand* cmd);
  // Copies the setup record's (4) bits into the solution record; without a
  // setup record only the solution record is made.
  void AddCommandInfoForEditedSetup(long setupId, QuorraCommand* cmd);

  // ---- the product's hooks (nothing here); id::invalidID means every setup
  virtual void OnSetupInserted(long setupId, QuorraCommand* cmd) {}
  virtual void OnSetupDeleted(long setupId, QuorraCommand* cmd) {}
  virtual void OnSetupEdited(long setupId, QuorraCommand* cmd) {}
  virtual void OnMeshInvalidated(QuorraCommand* cmd) {}
  virtual void OnSolutionsInvalidated(QuorraCommand* cmd, long setupId) {}
  virtual void OnSourcesChanged(QuorraCommand* cmd, long setupId) {}
  // Answers whether the solution state changed (cmd may be null).
  virtual bool SyncSolutionState(QuorraCommand* cmd) { return false; }
  virtual void SyncSolutionViews(bool changed, QuorraCommand* cmd) {}
  virtual void OnSetupSynchronized(long setupId, QuorraCommand* cmd) {}

  // ---- mesh statistics files of solutions (the product's; none here)
  // The solver's mesh statistics files of a solution (`solutionId`
  // id::invalidID: the setup's current one); false when there are none.
  virtual bool GetMeshInfoFileNames(const ISimulationSetup* setup, const AString& variation, long solutionId,
                                    std::vector<AString>& files, int problemType) const {
    return false;
  }
  // The files of the initial mesh of that version; false when there are none.
  virtual bool GetInitialMeshInfoFileNames(const AString& variation, long version, std::vector<AString>& files,
                                           int problemType) const {
    return false;
  }
  // The version of the current initial mesh; id::invalidID when there is none.
  virtual long GetInitialMeshInfoVersion(int problemType) const;

  // ---- clean-up of solved variations (the product's; nothing here)
  // Deletes the solution data described.
  virtual void DeleteVariationData(const VariationDataToDelete& data) {}
  // The design's solved variations, without the current one when asked.
  virtual void GetSolvedVariations(bool excludeCurrent, std::vector<AString>& variations) {}
  virtual bool SupportDeleteVariationsOfSpecificSweepPoint() const { return false; }
  // The sweep points (SI) stored for the variations, and the name of their
  // intrinsic variable ("Freq"); a product that supports deleting single
  // sweep points overrides it (here only the check "0").
  virtual void ListSweepPoints(bool fieldsOnly, const std::vector<AString>& variations, AString& intrinsicName,
                               std::vector<double>& points) const;

  // ---- thermal feedback of a structural and thermal link (none here)
  virtual bool CanThermalFeedbackBeApplied(const ISimulationSetup* setup) const { return false; }
  virtual bool HasTemperatureInThermalFeedbackDropBox(const ISimulationSetup* setup) const { return false; }
  virtual bool HasAppliedThermalFeedback(const ISimulationSetup* setup) const { return false; }
  // The solution's thermal-feedback drop box for a variation: true with its folder.
  virtual bool GetThermalFeedbackDropboxPath(const ISolution* solution, const AString& variationKey,
                                             AString& directory) const {
    return false;
  }

  // ---- what a structural and thermal link ("thalmThermal") may draw on
  // The setup's solutions for the link (into `solutions`; `other` untouched).
  virtual void GetISolutionListForThalmLink(const ISimulationSetup* setup, std::vector<ISolution*>& solutions,
                                            std::vector<ISolution*>& other) const;
  // For the link type "thalmThermal" (exact): the solution's sweeps; else nothing.
  virtual void GetSweepsForThalmLink(const ISolution* solution, const AString& linkType, std::list<double>& sweeps,
                                     AString& text) const;
  virtual void GetModelObjectsForThalmLink(const AString& linkType, std::list<AString>& first,
                                           std::list<AString>& second) const;
  // The product's answers for the thermal link (none here).
  virtual int GetISolutionListForThalmThermalLink(const ISimulationSetup* setup,
                                                  std::vector<ISolution*>& solutions) const {
    return 0;
  }
  virtual int GetSweepsForThalmThermalLink(const ISolution* solution, std::list<double>& sweeps, AString& text) const {
    return 0;
  }
  virtual void GetModelObjectsForThalmThermalLink(std::list<AString>& first, std::list<AString>& second) const {}

protected:
  BaseSolutionManager* GetManagerForEdit();
  // Sets the manager once; the check "mSolutionMgr == NULL" reports a second
  // setting, which still replaces the first.
  void SetManager(BaseSolutionManager* manager);
  // The module owns its instances' folders: a copy would own them twice.
  CSolutionModule(const CSolutionModule&) = delete;
  CSolutionModule& operator=(const CSolutionModule&) = delete;

private:
  BaseSolutionManager* mSolutionMgr = nullptr;
  const CSolveSetupMgr* m_SetupMgr;
  int m_DesignChangeCount = 0;
  int m_ResultsFolderOrderNum = 0;
  struct Folder {
    std::unique_ptr<CSolutionCmdTarget> target;
    std::unique_ptr<CSolutionFolder> folder;
  };
  std::map<IDesignInstance*, Folder> m_Folders;
};
