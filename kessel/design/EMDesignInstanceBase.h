// EMDesignInstanceBase: the base class of every instance of an EM design.
//
// On top of the host's DesignInstanceBase it finds its EMDesignBase, shows
// "SOLVED" in the title while the design's editor is in post-processing mode,
// refuses to create a report for a design that was never solved nor saved,
// keeps the menu target of its results folder, stores its block under the
// product's key, places reports read from older projects into the results
// folder and updates reports after a parametric analysis when the design
// options say so.
//
//   class CMyInstance : public EMDesignInstanceBase {
//   public:
//     CMyInstance(CMyDesign* d, const AString& n) : EMDesignInstanceBase(n, n, nullptr, 0), m_Design(d) {}
//     DesignBase* GetDesignBase() const override { return m_Design; }
//     bool FillSimulationData(SimulationDataBase* data) override;
//     AString GetInstanceBlockName() const override { return L"MyInstance"; }
//   };
#pragma once

#include <memory>
#include <vector>

#include "host/appframe/DesignInstance.h"
#include "host/appframe/EngineManager.h"

class CCmdTarget;
class CSolutionCmdTarget;
class EMDesignBase;
class SimulationDataBase;

class EMDesignInstanceBase : public DesignInstanceBase {
public:
  EMDesignInstanceBase(const AString& name, const AString& secondName, IItem* parent, unsigned id);
  ~EMDesignInstanceBase() override;

  // The design as an EMDesignBase; null for a design of another kind.
  EMDesignBase* GetEMDesign() const;
  // Fills the solver input of a run; true when it is filled.
  virtual bool FillSimulationData(SimulationDataBase* data) = 0;

  // "SOLVED" while the design's modeler is in post-processing mode, else empty.
  AString GetStatusStringForTitle() override;
  // The path for desktops without the newer reports: the report (now owned by
  // the instance) is added to the results folder by an undoable command.
  void AddReport(IReport* report);
  // Forgets the product-module menu.
  void DestroyProductModuleMenu();
  // Obsolete: reports the check and does nothing.
  void CentralizedUpdateReports(bool flag);
  int GetResultsFolderOrderNum() const;
  // Whether reports use the second plot framework: QUORRA_USE_PLOT2DV2 read
  // on the first call of the process (set: its integer value is not 0;
  // unset: true) and remembered.
  bool UsePlotV2WithReporterV2() const;
  // Forgets the remembered answer, so that the next call reads the
  // environment again (for the host's tests and a changed environment at a
  // project reload).
  static void ForgetPlotV2Setting();

  // The instance block: a block named GetInstanceBlockName() with the base
  // instance data, appended to `block`.
  bool Write(io::CBlock& block, ReadMethod method) const override;
  io::ReadError Read(const io::CBlock& block) override;

  bool GetResultsFolderContextMenusFromProduct(CMenu* menu) const;
  // Appends the results folder's menu target (made once); always false.
  bool GetResultsFolderCommandTargetsFromProduct(std::vector<CCmdTarget*>& targets);
  CSolutionCmdTarget* GetSolutionCmdTarget() const { return m_CmdTarget.get(); }
  // Null with message 18091 for an unsaved design that has no solution yet.
  IReport* CreateNewReport(IItem* item);
  void OnParavexAnalysisComplete(RunStatusType status, long id);
  bool DoesTuningSupportBrowseMode() const { return true; }
  bool GetSupportsNonCachingGetMenu() const { return true; }
  // A product answers true and a type to force that type on every report read.
  virtual bool GetFixedReportTypeOnRead(unsigned& type) const { return false; }

private:
  std::unique_ptr<CSolutionCmdTarget> m_CmdTarget;
};
