/*
 * Builds a layered board in a fresh project, exports its conductors as GDSII, then writes a
 * coupling file from fixed sample data. The exporter is given both the geometry and the design
 * manager, so materials are added and named on the parts before it is constructed. A scripted user
 * answers its dialog and is checked at the end. A failed write ends the step at once, so the
 * coupling file is attempted only after a successful GDSII export.
 */
#include "demo/product/ExportSteps.h"

#include <filesystem>
#include <ostream>

#include "host/appframe/DesignManager.h"
#include "host/appframe/Project.h"
#include "host/kernel/GeometryManager.h"
#include "host/kernel/TestModels.h"
#include "host/mfc/Dialog.h"
#include "host/mfc/ModalDriver.h"
#include "host/plinth/Material.h"
#include "kessel/export/GDSIIGeometry3DExporter.h"
#include "kessel/export/ThalmCouplingFile.h"

bool RunExportStep(std::ostream& out, const char* outDir) {
  QuorraProject project(L"board");
  CMaterialManager& materials = *project.GetMaterialManager();
  materials.AddMaterial(L"copper").SetProperty(CMatProperty::EnumPropertyID(5),
                                               std::make_unique<CMatSimpleProperty>(Value(5.8e7, 90)));
  materials.AddMaterial(L"FR4_epoxy").SetProperty(CMatProperty::EnumPropertyID(5),
                                                  std::make_unique<CMatSimpleProperty>(Value(0.294, 90)));
  auto geometry = CreateGeometryManager();
  testmodels::CLayeredBoard board = testmodels::MakeLayeredBoard(*geometry);
  IPartCollection* parts = geometry->GetPartCollection();
  // The names must match those added to the material manager above, because a part refers to its
  // material by name.
  parts->GetPart(board.substrate)->SetMaterialName(L"FR4_epoxy");
  parts->GetPart(board.via)->SetMaterialName(L"copper");

  // The user confirms the export dialog: the bottom copper becomes layer 10,
  // arcs within 1 um.
  CModalDriver user;
  user.SetFailureHandler([&](const AString& what) { out << "dialog: " << what.ToUtf8() << '\n'; });
  // Registered before the exporter exists, so the answers are ready whenever dialog 31002 opens.
  // Row 0 of the grid is the layer that gets number 10.
  user.OnDialog(31002, [](CDialog& d) {
    auto* grid = static_cast<CQuorraGrid*>(d.GetDlgItem(GDSIIExportDlg::IDC_LAYER_GRID));
    grid->UserEditCell(0, GDSIIExportDlg::k_NumberColumn, L"10");
    d.UserType(GDSIIExportDlg::IDC_ARC_TOLERANCE, L"1um");
    d.UserClick(IDOK);
  });
  const std::filesystem::path gds = std::filesystem::path(outDir) / "board.gds";
  GDSIIGeometry3DExporter exporter(geometry.get(), project.GetDesignMgr(), LongFileName(AString(gds.string())));
  // The factor 1e6 turns square metres into square millimetres: a stored area of 2e-6 prints as 2.
  // Elevations print unscaled.
  for (const auto& layer : exporter.GetLayers())
    out << layer->m_Name.ToUtf8() << " at z = " << layer->m_Elevation << " mm: " << layer->m_Polygons.size()
        << " polygon(s), " << layer->m_Polygons.GetHoleCount() << " hole(s), area "
        << layer->m_Polygons.GetArea().GetValue() * 1e6 << " mm2\n";
  if (!exporter.Run()) {
    out << "the GDSII export failed: " << exporter.GetLastError() << '\n';
    return false;
  }
  // The size is read only after a successful run, since file_size throws when the file does not
  // exist.
  out << "board.gds written (" << std::filesystem::file_size(gds) << " bytes); layer numbers:";
  for (const auto& layer : exporter.GetLayers()) out << ' ' << layer->m_Name.ToUtf8() << '=' << layer->m_Number;
  out << '\n';

  // The coupling file for a thermal link of a solved transient setup.
  ThalmCouplingData data;
  data.m_ProjectPath = L"C:\\projects\\board.kproj";
  data.m_ProductName = L"Sample";
  data.m_SolutionLabel = L"Board:Setup1 : Transient";
  data.m_VariationKey = L"w='2mm'";
  data.m_Volumes = {L"substrate", L"via"};
  data.m_Surfaces = {L"top", L"bottom"};
  data.m_Points = {0.0, 1e-9, 2e-9, 3e-9};
  data.m_Units = L"ns";
  data.m_HasFeedback = true;
  data.m_FeedbackDirectory = L"/runs/board/feedback";
  const std::filesystem::path xml = std::filesystem::path(outDir) / "board-thalm.xml";
  std::string error;
  if (!WriteThalmCouplingFile(AString(xml.string()), data, error)) {
    out << "the coupling file was not written: " << error << '\n';
    return false;
  }
  out << "board-thalm.xml written (" << std::filesystem::file_size(xml) << " bytes): " << data.m_Points.size()
      << " times, " << data.m_Volumes.size() << " volumes, " << data.m_Surfaces.size() << " surfaces\n";
  AString report;
  // Checked last, so a dialog that did not go as scripted fails the step even when both files were
  // written.
  if (!user.Verify(&report)) {
    out << report.ToUtf8() << '\n';
    return false;
  }
  return true;
}
