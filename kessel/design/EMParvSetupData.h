// The EM product's data of a parametric study and its "Options" page.
//
// CEMParvSetupData carries two flags: save the fields and meshes of every
// variation, and copy geometrically equivalent meshes between variations.
// They are stored in the study's block as the sub-block "ProdParvSetupData"
// with "SaveFields" and "CopyMesh" (older projects hold a top-level
// "SaveFields", which is still read).
//
//   std::unique_ptr<IProdParvSetupData> data = design->CreateProdParvSetupData();
//   auto* em = static_cast<CEMParvSetupData*>(data.get());
//   em->SetCopyMesh(true);
//   if (!em->Validate(&study)) ...   // message (30000, 153) posted
//
// Copying meshes is refused when the study varies nothing but variables the
// geometry depends on: every variation would then have another mesh.
#pragma once

#include <memory>
#include <set>

#include "host/appframe/Paravex.h"
#include "host/mfc/Dialog.h"

class IDesktop;
class IGeometryManager;

class CEMParvSetupData : public IProdParvSetupData {
public:
  // `model` (borrowed, may be null) is the geometry of the design's modeler.
  explicit CEMParvSetupData(IGeometryManager* model) : m_Model(model) {}

  bool GetSaveFields() const { return m_SaveFields; }
  void SetSaveFields(bool v) { m_SaveFields = v; }
  bool GetCopyMesh() const { return m_CopyMesh; }
  void SetCopyMesh(bool v) { m_CopyMesh = v; }
  IGeometryManager* GetModel() const { return m_Model; }

  std::unique_ptr<IProdParvSetupData> Clone() const override;
  // Takes the two flags of another CEMParvSetupData; the model stays.
  void CopyFrom(const IProdParvSetupData& other) override;
  // True without copy mesh. With it: false (and message 30000/153 posted)
  // when every variable of the study is one the geometry depends on.
  bool Validate(const IParavexSetup* study) override;
  // Reading: Read; writing: 0 when Write succeeded, 1 when it failed.
  io::ReadError Exchange(io::CBlock& block, bool reading) override;
  // A top-level "SaveFields" (older projects) is read alone; otherwise the
  // sub-block's two keys. Answers the first exchange's result when it is
  // negative or found, else the sub-block's.
  io::ReadError Read(io::CBlock& block);
  bool Write(io::CBlock& block) const;

  // The names of the variables the model's parts depend on.
  static void CollectGeometryVariables(const IGeometryManager* model, std::set<AString>& names);

private:
  bool m_SaveFields = false;
  bool m_CopyMesh = false;
  IGeometryManager* m_Model;
};

// The "Options" page (dialog 18010) of a parametric study: check box 5093
// "Save Fields And Mesh" and 5091 "Copy geometrically equivalent meshes".
class CEMParvSetupPage : public CPropertyPage {
public:
  static constexpr unsigned k_DialogID = 18010;
  static constexpr int k_SaveFieldsCheck = 5093;
  static constexpr int k_CopyMeshCheck = 5091;

  CEMParvSetupPage() : CPropertyPage(k_DialogID) {}
  // Dynamic creation by the host.
  static std::unique_ptr<CEMParvSetupPage> CreateObject() { return std::make_unique<CEMParvSetupPage>(); }

  // Both borrowed.
  void Init(IDesktop* desktop, IParavexSetup* study) {
    m_Desktop = desktop;
    m_Study = study;
  }
  void DoDataExchange(CDataExchange* dx) override;
  // The study's flags to the check boxes; 1.
  int OnInitDialog() override;
  // The check boxes to the study's data, then Validate: 1 closes the page;
  // 0 (the messages shown) keeps it open.
  int OnApply() override;

  int m_SaveFields = 0;
  int m_CopyMesh = 0;

private:
  IParavexSetup* m_Study = nullptr;
  IDesktop* m_Desktop = nullptr;
};
