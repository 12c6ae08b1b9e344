// SetupMeshLinkPage: the "Additional mesh refinements" page (template 18065)
// a product adds to the host's setup-link dialog when a setup imports its
// initial mesh from another design. It edits the two options of the setup's
// mesh link: whether the target design's mesh operations are applied to the
// imported mesh, and whether the target setup performs a port adapt.
//
//   SetupLinkDialog dlg(setup->GetMeshLinkData().m_Link);
//   SetupMeshLinkPage page(data, setup, instance);   // `data`: a working copy
//   dlg.AddPage(&page);
//
// Picking a source design presets the options: the design itself ("This
// Design*" or its own name) ignores mesh operations and does no port adapt;
// another design applies them and adapts ports.
#pragma once

#include "host/linkbridge/SetupLinkPage.h"

class EMSolveSetup;
class IDesignInstance;
class MeshLinkData;

class SetupMeshLinkPage : public SetupLinkPage {
public:
  static constexpr unsigned IDD = 18065;

  // Neither argument is owned; `data` is written on apply.
  SetupMeshLinkPage(MeshLinkData& data, EMSolveSetup* setup, IDesignInstance* instance);

  int OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnDesignChanged() override;
  bool OnValidateAndApply() override;
  bool IsEnableStateControlledByViewMode(unsigned id) const override;

  int GetMeshOpsChoice() const { return m_MeshOpsChoice; }
  int GetPortAdapt() const { return m_PortAdapt; }

private:
  bool SupportsPortAdapt() const;

  MeshLinkData& m_Data;
  EMSolveSetup* m_Setup;
  IDesignInstance* m_Instance;
  AString m_SourceDesign;
  int m_MeshOpsChoice = 0;
  int m_PortAdapt = 0;
};
