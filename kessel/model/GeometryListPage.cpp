/*
 * Fills a read-only grid with a row for each non-null part and carries the selection between the
 * grid and the model's geometry object. OnInitDialog brings the model's selection into the rows;
 * after that the rows lead, and SelectObjects turns their names back into body IDs. Names drive
 * selection and deletion, while the part ID stored as row data drives the property editor and the
 * refresh after it. m_Initialized keeps the selection handler idle until the rows are filled.
 */
#include "kessel/model/GeometryListPage.h"

#include <algorithm>

#include "host/appframe/DesignBase.h"
#include "host/appframe/FactoryBase.h"
#include "host/appframe/Geometry3D.h"
#include "host/kernel/GeometryManager.h"
#include "host/plinth/Assert.h"
#include "host/viewassets/PropServer.h"
#include "host/viewkit/Desktop.h"
#include "kessel/model/GeomHelper.h"
#include "kessel/model/Geometry3DModule.h"

namespace {

constexpr int kAttributeTab = 19;

FactoryBase* FactoryOf(CGeometry3DModule* module) {
  DesignBase* design = module ? module->GetDesign() : nullptr;
  return design ? design->GetFactory() : nullptr;
}

}  // namespace

CGeometryPropertyListPage::CGeometryPropertyListPage(CGeometry3DModule* module) : m_Module(module) {
  static bool silenced = false;
  if (!module) ProcessAssertFailure_G("GeometryListPage.cpp", 45, "pModule", &silenced);
  Construct(k_TemplateID);
  MapEvent(k_GridID, GRID_EVENT_SELECTION_CHANGED, &CGeometryPropertyListPage::OnGeometrySelectionChanged);
  MapEvent(k_GridID, GRID_EVENT_HEADER_CLICKED, &CGeometryPropertyListPage::OnClickInColumnHeader);
}

AString CGeometryPropertyListPage::BodyTypeName(int kind) {
  // The index is the body kind; anything outside 0 to 3, such as -1 or 4, reads as "Unknown".
  static const wchar_t* const kNames[] = {L"Unknown", L"Wire", L"Sheet", L"Solid"};
  return kind >= 0 && kind < 4 ? AString(kNames[kind]) : AString(kNames[0]);
}

IGeometry3D* CGeometryPropertyListPage::Geometry() const { return m_Module ? m_Module->GetIGeometry3D() : nullptr; }

AFX_MODULE_STATE* CGeometryPropertyListPage::GetModuleState() const {
  FactoryBase* factory = FactoryOf(m_Module);
  return factory ? factory->GetModuleState() : nullptr;
}

void CGeometryPropertyListPage::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, k_GridID, m_Grid); }

int CGeometryPropertyListPage::OnInitDialog() {
  // Adding and selecting rows below may raise selection events; while this is false they cannot
  // replace the model's selection with that of a half-filled grid.
  m_Initialized = false;
  CModuleListDlgPage::OnInitDialog();
  ModifyStyle(0, WS_CLIPCHILDREN);
  m_Grid.MakeReadOnly();
  const int widths[] = {80, 40, 60, 100, 60, 60, 60};
  for (int c = 0; c < 7; ++c) m_Grid.SetColumnWidth(c, widths[c]);
  m_Grid.SetTextColumnType(kName, 1);
  m_Grid.DeleteAllRows();
  if (m_Parts.empty()) return 1;
  for (const IPart* part : m_Parts) {
    if (!part) continue;
    const long row = m_Grid.AddRow();
    m_Grid.SetRowData(row, part->GetID());
    FillRow(row, *part, true);
  }
  m_Grid.DeSelectRow(m_Grid.GetNumRows() - 1);
  // Null parts got no row, so they must not advance the row number either: parts A, null, B occupy
  // rows 0 and 1.
  long row = 0;
  for (const IPart* part : m_Parts) {
    if (!part) continue;
    if (IsPartSelected(*part)) m_Grid.SelectAdditionalRow(row);
    ++row;
  }
  m_Initialized = true;
  return 1;
}

void CGeometryPropertyListPage::FillRow(long row, const IPart& part, bool withType) {
  m_Grid.SetCellText(row, kName, part.GetName());
  unsigned char r = 0, g = 0, b = 0;
  part.GetColor(r, g, b);
  // Red is the lowest byte: (255, 128, 0) gives 255 + 32768 + 0 = 33023.
  m_Grid.SetCellText(row, kColor, AString::Formatted(L"%ld", long(r) + 256L * g + 65536L * b));
  const unsigned char flags = part.GetFlags();
  // Bits 0x01 and 0x10 work in reverse, so a clear bit ticks the box. Flags 0x12 give model on,
  // wireframe on and visible off.
  m_Grid.SetCheckValue(row, kModel, (flags & 0x01) == 0 ? 1 : 0);
  m_Grid.SetCheckValue(row, kWireframe, (flags & 0x02) != 0 ? 1 : 0);
  m_Grid.SetCheckValue(row, kVisible, (flags & 0x10) == 0 ? 1 : 0);
  const IBody* body = part.GetBody();
  AString material;
  // Only a solid whose model box is ticked shows a material; otherwise the cell is set to empty
  // text, which also removes an old name when the row is refreshed.
  if (body && body->GetBodyKind() == k_SolidBody && (flags & 0x01) == 0) {
    material = part.GetMaterialName();
    if (material.empty()) material = L"Not Assigned";
  }
  m_Grid.SetCellText(row, kMaterial, material);
  if (withType) m_Grid.SetCellText(row, kType, body ? BodyTypeName(body->GetBodyKind()) : AString());
}

bool CGeometryPropertyListPage::IsPartSelected(const IPart& part) const {
  IGeometry3D* geometry = Geometry();
  if (!geometry) return false;
  Geometry3DSelection selected;
  geometry->GetSelectedEntities(selected);
  const Geometry3DEntity body{1, part.GetID()};
  return std::find(selected.begin(), selected.end(), body) != selected.end();
}

std::vector<AString> CGeometryPropertyListPage::SelectedNames() const {
  std::vector<AString> names;
  for (long row : m_Grid.GetSelectedRows()) {
    AString name = m_Grid.GetCellText(row, kName);
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

void CGeometryPropertyListPage::SelectObjects(const std::vector<AString>& names) {
  IGeometry3D* geometry = Geometry();
  if (!geometry) return;
  // Holds the factory's module state until the function returns, so it covers both the name lookup
  // and the selection call.
  CFactoryModuleStateScope state(FactoryOf(m_Module));
  CGeomHelper helper(geometry->GetGeometryManager(), nullptr);
  Geometry3DSelection bodies;
  for (const AString& name : names) {
    const std::int32_t id = helper.GetBodyIDByName(name);
    if (id != id::invalidID) bodies.push_back({1, id});
  }
  geometry->SelectEntities(bodies, true, true);
}

void CGeometryPropertyListPage::OnGeometrySelectionChanged(long, long) {
  if (!m_Initialized) return;
  SelectObjects(SelectedNames());
  OnSelectionChanged(AnyItemSelected());
}

void CGeometryPropertyListPage::OnClickInColumnHeader(long col) {
  // Read before the grid handles the click, because sorting can move rows and the same parts are
  // to be selected afterwards.
  const std::vector<AString> names = SelectedNames();
  m_Grid.OnClickInColumnHeader(col);
  SelectObjects(names);
}

void CGeometryPropertyListPage::GetAllNames(std::vector<AString>& names) const {
  for (long row = 0; row < m_Grid.GetNumRows(); ++row) names.push_back(m_Grid.GetCellText(row, kName));
}

void CGeometryPropertyListPage::SelectItemByNames(const std::vector<AString>& names) {
  m_Grid.ClearHighlight();
  for (long row = 0; row < m_Grid.GetNumRows(); ++row)
    if (std::find(names.begin(), names.end(), m_Grid.GetCellText(row, kName)) != names.end())
      m_Grid.SelectAdditionalRow(row);
  SelectObjects(names);
}

void CGeometryPropertyListPage::OnDeleteButton() {
  IGeometry3D* geometry = Geometry();
  if (!geometry) return;
  // The names must be read while the rows still exist, so the model is changed first and the grid
  // after it.
  geometry->DeletePartsByNames(SelectedNames(), GetListDlgInstance());
  // After a deletion the next row moves up into the same index, so row advances only past kept
  // rows. With rows 1 and 2 of four selected, index 1 is deleted twice.
  for (long row = 0; row < m_Grid.GetNumRows();) {
    if (m_Grid.IsRowSelected(row))
      m_Grid.DeleteRow(row);
    else
      ++row;
  }
  m_Grid.ClearHighlight();
}

void CGeometryPropertyListPage::OnPropertiesButton() {
  IGeometry3D* geometry = Geometry();
  DesignBase* design = m_Module ? m_Module->GetDesign() : nullptr;
  IDesktop* desktop = design ? design->GetIDesktop() : nullptr;
  IPropEditor* editor = desktop ? desktop->GetPropEditor() : nullptr;
  if (!geometry || !editor) return;
  IGeometryManager* manager = geometry->GetGeometryManager();
  IPartCollection* parts = manager ? manager->GetPartCollection() : nullptr;
  editor->RemoveAllPropServers();
  IDesignInstance* instance = GetListDlgInstance();
  editor->SetPropOwner(nullptr, instance ? instance->GetIDesignEditorInstance() : nullptr);
  bool tabMade = false;
  const std::vector<long> rows = m_Grid.GetSelectedRows();
  for (long row : rows) {
    IPropServer* server =
        geometry->GetPartPropServer(static_cast<std::int32_t>(m_Grid.GetRowData(row)), L"Attribute", kAttributeTab);
    if (!server) continue;
    // The tab is made for the first server found, so a selection without servers opens no editor.
    if (!tabMade) {
      editor->AddPropTab(NewStandardPropTab(kAttributeTab, editor, PropTypeFlags::GetBasePropTypes(), L"Attribute"));
      tabMade = true;
    }
    editor->AddPropServer(server, kAttributeTab);
  }
  if (!tabMade || !editor->ShowPropTab(kAttributeTab) || !parts) return;
  // The user closed the editor with OK: the rows show what changed.
  for (long row : rows)
    if (const IPart* part = parts->GetPart(static_cast<std::int32_t>(m_Grid.GetRowData(row))))
      FillRow(row, *part, false);
}

void CGeometryPropertyListPage::OnSize(unsigned type, int cx, int cy) {
  CModuleListDlgPage::OnSize(type, cx, cy);
  // The grid grows by the change since the last call, and half of dw goes to each of two columns:
  // a width going from 400 to 500 adds 50 to both.
  const int dw = cx - m_LastCx;
  const int dh = cy - m_LastCy;
  if (m_Grid.GetSafeHwnd() && (dw != 0 || dh != 0)) {
    CRect r;
    m_Grid.GetWindowRect(&r);
    m_Grid.MoveWindow(r.left, r.top, r.Width() + dw, r.Height() + dh);
    m_Grid.SetColumnWidth(kColor, m_Grid.GetColumnWidth(kColor) + dw / 2);
    m_Grid.SetColumnWidth(kMaterial, m_Grid.GetColumnWidth(kMaterial) + dw / 2);
  }
  // Stored even when the grid has no window yet, so the next change is measured from this size.
  m_LastCx = cx;
  m_LastCy = cy;
}
