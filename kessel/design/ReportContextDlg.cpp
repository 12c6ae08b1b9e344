/*
 * Lets the user choose a report's geometry and, where the geometry takes them, a number of points.
 * m_Definition is the working copy; SelectCurrentGeometry brings the combo box in line with it,
 * and UpdatePoints does so for the points edit. The count itself lives in m_Points and enters a
 * definition through WritePoints. A new geometry is announced to the report host, while a new
 * count replaces that host's normalised-distance column. The window has to be created first, since
 * the data exchange attaches the combo box that the other steps use.
 */
#include "kessel/design/ReportContextDlg.h"

#include "host/appframe/Modeler.h"
#include "kessel/design/EMDesignBase.h"

// A defaultPoints of 0 or less hides the points for the dialog's whole life; m_Points then stays
// at that value and WritePoints writes nothing.
CDlgContext::CDlgContext(IReportSetupUIContextDlgHost* reportHost, IContextSubDialogHost* subHost,
                         AFX_MODULE_STATE* moduleState, ISimDataExtractor* extractor, int extractorArg, int displayType,
                         int defaultPoints, EMDesignBase* design)
    : CDialog(k_TemplateID),
      m_ReportHost(reportHost),
      m_SubHost(subHost),
      m_ModuleState(moduleState),
      m_Extractor(extractor),
      m_ExtractorArg(extractorArg),
      m_DisplayType(displayType),
      m_Points(defaultPoints),
      m_DefaultPoints(defaultPoints),
      m_ShowPoints(defaultPoints > 0),
      m_Design(design) {
  MapNotify(k_GeometryComboID, CBN_SELCHANGE, &CDlgContext::OnSelChangeGeometry);
  MapNotify(k_PointsEditID, EN_CHANGE, &CDlgContext::OnChangePoints);
}

bool CDlgContext::CreateSubDialog(CWnd* parent) {
  // Switches the module state until the method returns, so that the dialog template is looked up
  // in the resources of the given module.
  AFX_MANAGE_STATE(m_ModuleState ? m_ModuleState : AfxGetModuleState());
  return CDialog::Create(k_TemplateID, parent);
}

void CDlgContext::DoDataExchange(CDataExchange* dx) {
  // Stands before the early return, because the combo box must be attached even when the points
  // are hidden.
  DDX_Control(dx, k_GeometryComboID, m_Geometry);
  // Hidden points are not the user's to type: they are neither read nor checked.
  if (!m_ShowPoints) return;
  DDX_Text(dx, k_PointsEditID, m_Points);
  // Has to follow the DDX call of the same edit, since MFC puts the focus back on the control
  // exchanged last when the range check fails.
  DDV_MinMaxInt(dx, m_Points, 1, k_MaxPoints);
}

int CDlgContext::OnInitDialog() {
  // The base call runs the data exchange that attaches m_Geometry; the lines below rely on it.
  CDialog::OnInitDialog();
  for (int id : {k_PointsEditID, k_PointsLabelID})
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(m_ShowPoints ? SW_SHOW : SW_HIDE);
  CRect client;
  GetClientRect(&client);
  m_Width = client.Width();
  m_Height = client.Height();
  // Without the points row, the dialog asks the host for no more height than the combo box.
  if (!m_ShowPoints) {
    CRect combo;
    m_Geometry.GetClientRect(&combo);
    m_Height = combo.Height();
  }
  Populate();
  Layout();
  return 1;
}

bool CDlgContext::GetGeometryList(std::vector<AString>& names, AString& label) {
  if (!m_Extractor) return false;
  label = m_Extractor->GetContextLabel(m_ExtractorArg, m_DisplayType);
  m_Extractor->GetGeometryNames(names, m_ExtractorArg, m_DisplayType);
  return !names.empty();
}

bool CDlgAllContext::GetGeometryList(std::vector<AString>& names, AString& label) {
  // With no geometry from the base, "All" is not offered on its own.
  if (!CDlgContext::GetGeometryList(names, label)) return false;
  names.insert(names.begin(), EMDesignBase::GetNameForAllContexts());
  return true;
}

// The getters' results are held as local copies, so the change reaches def through the two
// setters, inner one first. The other fields of the context are carried over.
void CDlgContext::WriteGeometry(DesignSolutionDefinition& def, long id) {
  ReportTypeSolutionDefinition rt = def.GetReportTypeSolutionDefinition();
  SimValueContext ctx = rt.GetSimValueContext();
  ctx.m_GeometryID = id;
  rt.SetSimValueContext(ctx);
  def.SetReportTypeSolutionDefinition(rt);
}

void CDlgContext::WritePoints(DesignSolutionDefinition& def) const {
  if (m_Points <= 0) return;
  ReportTypeSolutionDefinition rt = def.GetReportTypeSolutionDefinition();
  SimValueContext ctx = rt.GetSimValueContext();
  ctx.SetValue(L"PC", Value(m_Points, Units::kNoUnits));
  rt.SetSimValueContext(ctx);
  def.SetReportTypeSolutionDefinition(rt);
}

long CDlgContext::SelectedGeometry() const {
  const int sel = m_Geometry.GetCurSel();
  // An ID survives the trip through the unsigned item data: -2 is stored as a huge DWORD_PTR and
  // cast back to -2. No selection answers -1.
  return sel == CB_ERR ? -1 : static_cast<long>(m_Geometry.GetItemData(sel));
}

void CDlgContext::Populate() {
  if (m_SubHost) m_Definition = m_SubHost->GetCurrentDefinition();
  std::vector<AString> names;
  AString label;
  const bool any = GetGeometryList(names, label);
  for (int id : {k_GeometryComboID, k_GeometryLabelID})
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(any ? SW_SHOW : SW_HIDE);
  m_Geometry.ResetContent();
  if (any) {
    SetControlText(k_GeometryLabelID, label);
    const bool listsAll = dynamic_cast<const CDlgAllContext*>(this) != nullptr;
    for (size_t i = 0; i < names.size(); ++i) {
      const AString& name = names[i];
      // The first entry of the "All" variant is not one of the extractor's geometries, so its ID
      // comes from the design class.
      const long id = listsAll && i == 0
                          ? EMDesignBase::GetIDForAllContexts()
                          : (m_Extractor ? m_Extractor->GetGeometryID(name, m_ExtractorArg, m_DisplayType) : -1);
      // AddString answers where the name landed, which in a sorted combo box need not be i; the ID
      // must go to that entry.
      const int index = m_Geometry.AddString(name);
      m_Geometry.SetItemData(index, static_cast<DWORD_PTR>(id));
    }
    m_Geometry.SetCurSel(0);
    WriteGeometry(m_Definition, SelectedGeometry());
    WritePoints(m_Definition);
  }
  SelectCurrentGeometry();
}

void CDlgContext::SelectCurrentGeometry() {
  if (m_Geometry.GetCount() == 0) return;
  const long wanted = m_Definition.GetReportTypeSolutionDefinition().GetSimValueContext().m_GeometryID;
  // A geometry that is not in the list falls back to the first entry, and the write below puts
  // that entry's ID into the definition so that both agree.
  int index = 0;
  for (int i = 0; i < m_Geometry.GetCount(); ++i)
    if (static_cast<long>(m_Geometry.GetItemData(i)) == wanted) {
      index = i;
      break;
    }
  m_Geometry.SetCurSel(index);
  WriteGeometry(m_Definition, SelectedGeometry());
  // Selecting by code sends no CBN_SELCHANGE, so the points have to be updated here.
  UpdatePoints();
}

bool CDlgContext::GeometryTakesPoints() const {
  const I3DModeler* modeler = m_Design ? m_Design->GetModeler() : nullptr;
  // Reads the ID from m_Definition and not from the combo box, so a new choice must be written
  // there before this is asked.
  const long id = m_Definition.GetReportTypeSolutionDefinition().GetSimValueContext().m_GeometryID;
  return modeler && modeler->GeometryTakesPoints(id);
}

void CDlgContext::UpdatePoints() {
  if (!m_ShowPoints) return;
  const bool takes = GeometryTakesPoints();
  for (int id : {k_PointsEditID, k_PointsLabelID})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(takes);
  if (takes) {
    Value pc;
    m_Points = m_Definition.GetReportTypeSolutionDefinition().GetSimValueContext().GetValue(L"PC", pc)
                   ? static_cast<int>(pc.GetValue())
                   : m_DefaultPoints;
  } else {
    // A geometry without points counts as a single one, shown in the disabled edit.
    m_Points = 1;
  }
  // Setting an edit's text can send EN_CHANGE and so lead into OnChangePoints, which returns early
  // for a count of 1 on a geometry without points.
  SetControlText(k_PointsEditID, AString::Formatted(L"%d", m_Points));
}

void CDlgContext::ResetFromHost() {
  // Saved before the host's definition replaces the working copy. If geometry 7 with 51 points is
  // chosen and the host brings geometry 3 with 101, the dialog still ends at 7 and 51, provided 7
  // is listed and takes points.
  const long kept = m_Definition.GetReportTypeSolutionDefinition().GetSimValueContext().m_GeometryID;
  if (m_SubHost) m_Definition = m_SubHost->GetCurrentDefinition();
  WriteGeometry(m_Definition, kept);
  WritePoints(m_Definition);
  SelectCurrentGeometry();
}

void CDlgContext::SetDefinition(const DesignSolutionDefinition& def) {
  m_Definition = def;
  SelectCurrentGeometry();
}

void CDlgContext::ApplyToDefinition(DesignSolutionDefinition& def) const {
  // The geometry comes from the working copy and the points from m_Points, where a typed count is
  // kept; the rest of def is left alone.
  WriteGeometry(def, m_Definition.GetReportTypeSolutionDefinition().GetSimValueContext().m_GeometryID);
  WritePoints(def);
}

bool CDlgContext::IsValid() const { return !m_ShowPoints || (m_Points > 0 && m_Points < k_MaxPoints); }

void CDlgContext::OnSelChangeGeometry() {
  if (m_Geometry.GetCurSel() != CB_ERR) {
    // Written first, because UpdatePoints judges the geometry by the definition.
    WriteGeometry(m_Definition, SelectedGeometry());
    UpdatePoints();
  }
  if (m_ReportHost) m_ReportHost->OnContextChanged(1);
}

void CDlgContext::OnChangePoints() {
  // The range check comes first: a typed 10^9 must not become 10^9 values.
  if (!UpdateData(true)) return;
  const bool takes = GeometryTakesPoints();
  // A geometry without points leaves the host's column as it is.
  if (m_Points <= 1 && !takes) return;
  if (m_Points < 1 || m_Points >= k_MaxPoints || !m_ReportHost) return;
  const auto* column = dynamic_cast<const DoubleColumn*>(m_ReportHost->GetColumn(val::kIntrinsicNormDist));
  if (!column) return;
  // The host's column is const, so a copy with new values takes its place, keeping whatever else
  // the column carries; ownership passes to the host.
  auto copy = std::make_unique<DoubleColumn>(*column);
  copy->m_Values.clear();
  // A single point is handled apart, as the spacing below would divide by zero.
  if (m_Points == 1) {
    copy->m_Values.push_back(0.0);
  } else {
    copy->m_Values.reserve(static_cast<size_t>(m_Points));
    // Both ends are included: 5 points give 0, 0.25, 0.5, 0.75 and 1.
    for (int i = 0; i < m_Points; ++i) copy->m_Values.push_back(static_cast<double>(i) / (m_Points - 1));
  }
  m_ReportHost->SetColumn(val::kIntrinsicNormDist, std::move(copy));
}

void CDlgContext::OnSize(unsigned type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  // A size message can arrive during creation, before the combo box is attached.
  if (m_Geometry.GetSafeHwnd()) Layout();
}

void CDlgContext::Layout() {
  const int x = m_SubHost ? m_SubHost->GetLabelColumnWidth() : 0;
  CRect client, combo;
  GetClientRect(&client);
  // Screen coordinates, but just the height is used, so no conversion is needed.
  m_Geometry.GetWindowRect(&combo);
  const int width = client.Width() - x;
  m_Geometry.MoveWindow(x, 0, width, combo.Height());
  if (!m_ShowPoints) return;
  if (CWnd* edit = GetDlgItem(k_PointsEditID)) {
    CRect r;
    edit->GetWindowRect(&r);
    // With a client width of 300, a label column of 100 and a combo box 21 high, the edit lands at
    // x 100, y 27 with width 200.
    edit->MoveWindow(x, combo.Height() + 6, width, r.Height());
  }
}
