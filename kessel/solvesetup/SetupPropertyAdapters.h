// The property servers of EM setups and sweeps, which the desktop's property
// grid shows for the selected project-tree item:
//   UIEMSolveSetup     an EMSolveSetup: "Enabled" after the host's properties
//   CUIAdaptiveSetup   a CAdaptiveSetup: "Passes" and "Percent Refinement"
//                      (only when the setup uses adaptive passes)
//   CUISolutionSweep   a sweep: "Name" (read-only), "Enabled", and unless it
//                      is SinglePoints "Start", "Stop" and one of "Step Size"
//                      (LinearStep), "Count" (LinearCount), "Samples Per
//                      Decade" (LogScale)
//   CUISweepsContainer the sweep servers of one setup
// Products derive them and give them their property tab (and menus, icons).
//
//   class CMyUISweep : public CUISolutionSweep {
//     using CUISolutionSweep::CUISolutionSweep;
//     AString GetPropTabName() const override { return L"Sweep"; }
//     int GetPropTabID(int) const override { return 3; }
//   };
//   CMyUISweep ui(sweep, module);
//   ui.AddToPropEditor(editor);
//   editor.UserChangeProp(3, L"Count", L"21");     // undoable, "ChangeProperty" script line
//
// Changes apply only for entries marked changed (bit 0x8000), inside the
// editor's property command: what they change is registered for undo first.
// Sweep changes follow SweepPropertyChange.h; a change of the points also
// marks the command's property record (15) with bit 1, so solved results of
// the sweep are out of date. A text that does not read, or a count that is
// NaN, changes nothing and leaves 515 with a text on the command; counts and
// passes beyond the int range saturate.
#pragma once

#include <list>

#include "host/plugframe/UISolveSetup.h"

class CAdaptiveSetup;
class CMenu;
class CSolutionSweep;
class CSolveSetupModule;
class EMSolveSetup;

class UIEMSolveSetup : public CUISolveSetup {
public:
  explicit UIEMSolveSetup(CSolveSetup* setup) : CUISolveSetup(setup) {}
  UIEMSolveSetup(const UIEMSolveSetup&) = default;
  UIEMSolveSetup& operator=(const UIEMSolveSetup&) = default;
  ~UIEMSolveSetup() override = default;

  const EMSolveSetup* GetEMSolveSetup() const;
  EMSolveSetup* GetEMSolveSetupForEdit();
  // Deletes the enable entry (command id `enableId`) when the setup is
  // enabled, else the disable entry.
  void AdjustMenuForEnableState(CMenu& menu, unsigned enableId, unsigned disableId);

  bool GetAllProps(PropList& list, IDesignEditorInstance* instance, int tab) override;
  bool ChangeAllProps(const std::vector<PropChange>& changes, QuorraCommand* command, int tab) override;
  bool DoesPropExist(const AString& name) const override;
  bool MatchProp(const Property& prop, int tab, PropFlagSet& flags) override;
};

class CUIAdaptiveSetup : public UIEMSolveSetup {
public:
  explicit CUIAdaptiveSetup(CSolveSetup* setup) : UIEMSolveSetup(setup) {}
  CUIAdaptiveSetup(const CUIAdaptiveSetup&) = default;
  CUIAdaptiveSetup& operator=(const CUIAdaptiveSetup&) = default;
  ~CUIAdaptiveSetup() override = default;

  // The served setup; "adaptSetup" is reported when it is no CAdaptiveSetup.
  const CAdaptiveSetup* GetAdaptiveSetup() const;
  CAdaptiveSetup* GetAdaptiveSetupForEdit();

  bool GetAllProps(PropList& list, IDesignEditorInstance* instance, int tab) override;
  bool ChangeAllProps(const std::vector<PropChange>& changes, QuorraCommand* command, int tab) override;
  bool DoesPropExist(const AString& name) const override;
  bool MatchProp(const Property& prop, int tab, PropFlagSet& flags) override;
};

class CUISolutionSweep : public IPropServer {
public:
  // Neither is owned.
  CUISolutionSweep(CSolutionSweep* sweep, CSolveSetupModule* module) : m_Sweep(sweep), m_Module(module) {}
  CUISolutionSweep(const CUISolutionSweep&) = default;
  CUISolutionSweep& operator=(const CUISolutionSweep&) = default;
  ~CUISolutionSweep() override = default;

  // The product's: a slot this library does not use, the tab's title (empty:
  // no tab) and the tab's id.
  virtual void FirstProductOperation() {}
  virtual AString GetPropTabName() const = 0;
  virtual int GetPropTabID(int index) const = 0;

  CSolveSetupModule* GetModule() const { return m_Module; }
  const CSolutionSweep* GetSweep() const { return m_Sweep; }
  CSolutionSweep* GetSweepForEdit() { return m_Sweep; }

  bool AddToPropEditor(IPropEditor& editor) override;
  bool GetAllProps(PropList& list, IDesignEditorInstance* instance, int tab) override;
  bool ChangeAllProps(const std::vector<PropChange>& changes, QuorraCommand* command, int tab) override;
  // "<module>:<setup>" joined with the sweep's name, the host's way.
  AString GetUniqueNameForServer() const override;
  bool DoesPropExist(const AString& name) const override;
  bool MatchProp(const Property& prop, int tab, PropFlagSet& flags) override;

protected:
  virtual bool IsStartPropReadOnly() const { return false; }
  virtual bool IsStopPropReadOnly() const { return false; }
  virtual bool IsStepPropReadOnly() const { return false; }
  virtual bool IsCountPropReadOnly() const { return false; }
  virtual bool IsSamplesPerDecadePropReadOnly() const { return false; }

private:
  CSolutionSweep* m_Sweep;
  CSolveSetupModule* m_Module;
};

// The sweep servers of one setup, in insertion order. It keeps pointers: the
// servers belong to whoever made them and are destroyed by DeleteUISweep or
// by their owner; a copy copies the pointers (its DeleteUISweep destroys
// servers the original still lists).
class CUISweepsContainer {
public:
  using List = std::list<CUISolutionSweep*>;

  CUISweepsContainer() = default;
  CUISweepsContainer(const CUISweepsContainer&) = default;
  CUISweepsContainer& operator=(const CUISweepsContainer&) = default;
  virtual ~CUISweepsContainer() = default;

  // Appends; null is ignored.
  virtual void AddUISweep(CUISolutionSweep* uiSweep);
  // The first server of that sweep, or null.
  CUISolutionSweep* GetUISweep(const CSolutionSweep* sweep) const;
  // Destroys the entry's server and removes it; answers the next position
  // (the end is given back unchanged).
  List::iterator DeleteUISweep(List::iterator it);
  List::const_iterator GetFirstUISweep() const { return m_List.begin(); }
  List::const_iterator GetLastUISweep() const { return m_List.end(); }
  List::iterator GetFirstUISweepForEdit() { return m_List.begin(); }
  List::iterator GetLastUISweepForEdit() { return m_List.end(); }
  size_t size() const { return m_List.size(); }

private:
  List m_List;
};
