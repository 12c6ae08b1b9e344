/*
 * Runs the dialog that edits object temperatures and materials in a grid, with one row for each
 * listed solid part. Opening it fills the rows from the geometry and the settings copy. While it
 * is open, temperatures live in the grid and its per-row handlers, and chosen materials in a map;
 * OK writes the temperatures to the settings copy, while the caller fetches the materials. Rows
 * move when sorted, so lasting data is keyed by the part ID kept as row data, whereas handlers and
 * the selection go by row number.
 */
#include "kessel/model/SetObjectTemperatureDlg.h"

#include "host/appframe/DesignInstance.h"
#include "host/appframe/MaterialPick.h"
#include "host/appframe/Project.h"
#include "host/kernel/GeometryManager.h"
#include "host/mfc/ModalDriver.h"
#include "host/plinth/Assert.h"
#include "host/plinth/Material.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/plinth/Units.h"
#include "host/viewassets/PropEditHandler.h"
#include "host/viewkit/Desktop.h"
#include "kessel/boundary/BoundaryModule.h"
#include "kessel/design/DesignSettingsData.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/design/EMUtilities.h"
#include "kessel/model/ModelDialogs.h"

namespace {

// Stands in wherever an object has no temperature of its own: in a new row without a stored value,
// after clearing, and when OK stores a row whose material doesn't depend on temperature.
const wchar_t* const kDefaultTemperature = L"22cel";
// Serves both as the combo entry and as the text OnGridEditCell looks for to open the material
// picker, so both places must use this constant.
const wchar_t* const kEditChoice = L"Edit...";
constexpr int kTemperatureKind = Units::kTemperature;

// Posts `text` as a warning and shows the queued messages with the warning
// icon through the desktop's message handler.
void ShowWarning(const AString& text) {
  IDesktop* desktop = GetGlobalIDesktop();
  QuorraMessageManager* mm = desktop ? desktop->GetMessageManager() : nullptr;
  if (!mm) {
    AfxMessageBox(text, MB_OK | MB_ICONWARNING);
    return;
  }
  QuorraMessage msg(QuorraMessage::k_Warning, 30000, 0, 0, 6, AString(), AString(), false);
  msg.SetMessageText(text);
  mm->PostQuorraMessage(msg);
  mm->ShowQueuedMessages(MB_ICONWARNING, AString());
}

// Gives null as soon as one link is absent: no instance, a design of another kind, no modeler.
// FillGrid then lists no parts.
IGeometryManager* GeometryOf(IDesignInstance* instance) {
  auto* design = instance ? dynamic_cast<EMDesignBase*>(instance->GetIDesign()) : nullptr;
  I3DModeler* modeler = design ? design->GetModeler() : nullptr;
  return modeler ? modeler->GetGeometryManager() : nullptr;
}

}  // namespace

// The handler manager receives the address of m_Grid. The class declares the grid first, so it is
// destroyed after the handlers that point to it.
CSetObjectTemperatureDlg::CSetObjectTemperatureDlg(CG3dDesignSettingsData* settings, IDesignInstance* instance,
                                                   CWnd* parent)
    : CDialog(k_TemplateID, parent),
      m_Settings(settings),
      m_Instance(instance),
      m_GridHandlers(&m_Grid, instance ? instance->GetIProject() : nullptr, instance) {
  MapNotify(k_SelectID, BN_CLICKED, &CSetObjectTemperatureDlg::OnSelectObjectsByName);
  MapNotify(k_SetID, BN_CLICKED, &CSetObjectTemperatureDlg::OnSetTemperature);
  MapNotify(k_SetDefaultID, BN_CLICKED, &CSetObjectTemperatureDlg::OnClearEntries);
  // A new unit and leaving the value field lead to the same handler, so value and unit are
  // processed together as one temperature.
  MapNotify(k_UnitComboID, CBN_SELCHANGE, &CSetObjectTemperatureDlg::OnTemperatureControls);
  MapNotify(k_ValueEditID, EN_KILLFOCUS, &CSetObjectTemperatureDlg::OnTemperatureControls);
  MapNotify(k_IncludeID, BN_CLICKED, &CSetObjectTemperatureDlg::OnClickInclTemperatureDepend);
  MapEvent(k_GridID, GRID_EVENT_SELECTION_CHANGED, &CSetObjectTemperatureDlg::OnGridSelectObjects);
  MapEvent(k_GridID, GRID_EVENT_HEADER_CLICKED, &CSetObjectTemperatureDlg::OnUserClickInColumnHeader);
  MapEvent(k_GridID, GRID_EVENT_CELL_CHANGED, &CSetObjectTemperatureDlg::OnGridEditCell);
  MapEvent(k_GridID, GRID_EVENT_LBUTTON_DOWN, &CSetObjectTemperatureDlg::OnLButtonDownOnCell);
}

CSetObjectTemperatureDlg::~CSetObjectTemperatureDlg() = default;

CMaterialManager* CSetObjectTemperatureDlg::Materials() const {
  IProject* project = m_Instance ? m_Instance->GetIProject() : nullptr;
  return project ? project->GetMaterialManager() : nullptr;
}

void CSetObjectTemperatureDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, k_GridID, m_Grid);
  DDX_Check(dx, k_IncludeID, m_Include);
}

int CSetObjectTemperatureDlg::OnInitDialog() {
  CTemperatureSettings* temps = m_Settings ? m_Settings->GetTemperatureSettings() : nullptr;
  // The flag must be loaded before the base class call, whose data exchange copies it into the
  // check box. Set later, the box would show the old state.
  if (temps) m_Include = temps->m_IncludeTemperatureDependence;
  CDialog::OnInitDialog();
  // The handler is created once, after the base call has set up the dialog, and kept. The value
  // set below gives the shared edit fields their starting text.
  if (!m_EditHandler) {
    // The boundary module's variables may appear in a temperature expression.
    auto* design = m_Instance ? dynamic_cast<EMDesignBase*>(m_Instance->GetIDesign()) : nullptr;
    BaseModule* boundaries = design ? design->GetBoundaryModule() : nullptr;
    m_EditHandler = std::make_unique<CPropEditHandler>(
        EnsureControl(k_UnitComboID, WndKind::ComboBox), EnsureControl(k_ValueEditID, WndKind::Edit),
        kTemperatureKind, m_Instance ? m_Instance->GetIProject() : nullptr, m_Instance, boundaries, true, false,
        false);
  }
  m_EditHandler->UpdatePropertyControls(Value(kDefaultTemperature, Units::kNoUnits));
  if (temps) FillGrid();
  EnableControls();
  if (m_Include) OnTemperatureControls();
  return 1;
}

void CSetObjectTemperatureDlg::FillGrid() {
  m_Grid.DeleteAllRows();
  // Handlers are tied to row numbers, so those of the deleted rows must go too, or they would act
  // on the new rows that take the same numbers.
  m_GridHandlers.RemoveAllHandlers();
  IGeometryManager* geometry = GeometryOf(m_Instance);
  IGeomOperationsManager* ops = geometry ? geometry->GetOperationsManager() : nullptr;
  std::vector<IPart*> parts;
  if (ops) ops->GetAllParts(parts);
  for (const IPart* part : parts) {
    // Model parts only; they need a material and a solid body.
    if (!part || (part->GetFlags() & k_PartNonModel) != 0) continue;
    const AString material = part->GetMaterialName();
    const IBody* body = part->GetBody();
    if (material.empty() || !body || body->GetBodyKind() != k_SolidBody) continue;
    const long id = part->GetID();
    // Remembers the material before any edit. OnGridEditCell falls back on it until the user has
    // chosen another one for this part.
    m_InitialMaterials[id] = material;
    const long row = m_Grid.AddRow();
    // The part ID travels with the row, which lets later code find the object after a sort has
    // given it another row number.
    m_Grid.SetRowData(row, id);
    m_Grid.SetCellText(row, kName, part->GetName());
    FillMaterialColumns(row, id, material);
  }
  m_Grid.SetColumnReadOnly(kName);
  m_Grid.SetColumnReadOnly(kDependent);
  m_Grid.SetTextColumnType(kTemperature, 2);
  // Widths are measured after the rows are filled, because the ideal width depends on the cell
  // contents.
  for (int c = 0; c < m_Grid.GetNumColumns(); ++c) m_Grid.SetColumnWidth(c, m_Grid.GetIdealColumnWidth(c) + 2);
  m_Grid.AutoSelectRow(0);
  // Uses the same path as a user's click, so the handlers just added are rebuilt for the rows' new
  // places.
  OnUserClickInColumnHeader(kName);
}

// Sets a row to one of two forms by its material. A dependent material gets a temperature handler
// and open value and unit cells; another one gets plain, empty, disabled cells. It runs at the
// first fill and again after a material edit, so it must also undo the other form, as when a row
// goes from a dependent material to an independent one.
void CSetObjectTemperatureDlg::FillMaterialColumns(long row, long objectID, const AString& material) {
  CMaterialManager* materials = Materials();
  const bool dependent = DoesMaterialDependOnTemperature(materials ? materials->GetMaterial(material) : nullptr);
  m_Grid.SetCellType(row, kMaterial, GRID_TYPE_TEXT);
  m_Grid.SetCellText(row, kMaterial, material);
  m_Grid.EnableCell(row, kMaterial, m_Include);
  m_Grid.SetCheckValue(row, kDependent, dependent ? 1 : 0);
  if (dependent) {
    Value value;
    CTemperatureSettings* temps = m_Settings ? m_Settings->GetTemperatureSettings() : nullptr;
    // The stored temperature wins. Without settings, or without an entry for this object, the row
    // starts at 22cel.
    if (!temps || !temps->GetTemperature(static_cast<std::int32_t>(objectID), value))
      value = Value(kDefaultTemperature, Units::kNoUnits);
    m_GridHandlers.AddHandler(row, kTemperature, kUnit, kTemperatureKind, value);
    m_Grid.EnableCell(row, kTemperature, true);
    m_Grid.EnableCell(row, kUnit, true);
  } else {
    m_GridHandlers.RemoveHandler(row);
    m_Grid.SetCellType(row, kUnit, GRID_TYPE_TEXT);
    m_Grid.SetCellText(row, kTemperature, AString());
    m_Grid.SetCellText(row, kUnit, AString());
    m_Grid.EnableCell(row, kTemperature, false);
    m_Grid.EnableCell(row, kUnit, false);
  }
}

void CSetObjectTemperatureDlg::EnableControls() {
  m_Grid.EnableWindow(m_Include);
  for (int id : {k_NameEditID, k_ValueEditID, k_UnitComboID, k_SelectID, k_SetID, k_SetDefaultID})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(m_Include);
  if (!m_Include) return;
  // Narrows the first pass: these four act on selected rows, so they need a selection. With the
  // box checked and nothing selected, the name field and its button stay on, since they are a way
  // to make one, and these four are off.
  for (int id : {k_ValueEditID, k_UnitComboID, k_SetID, k_SetDefaultID})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(!m_SelectedRows.empty());
}

void CSetObjectTemperatureDlg::OnClickInclTemperatureDepend() {
  m_Include = GetCheck(k_IncludeID) != 0;
  // Only the material cells follow the check box one by one. Temperature cells keep the state
  // their material gave them, and EnableControls switches the grid as a whole.
  for (long row = 0; row < m_Grid.GetNumRows(); ++row) m_Grid.EnableCell(row, kMaterial, m_Include);
  EnableControls();
}

void CSetObjectTemperatureDlg::OnTemperatureControls() {
  if (m_EditHandler) m_EditHandler->HandlePropertyControlEdits(nullptr);
}

void CSetObjectTemperatureDlg::OnGridSelectObjects(long, long) {
  // Selection events raised by the sort itself are ignored, as rows are on the move and their
  // handlers have not been rebuilt yet.
  if (m_Sorting) return;
  m_SelectedRows.clear();
  for (long row : m_Grid.GetSelectedRows()) m_SelectedRows.insert(static_cast<int>(row));
  OnTemperatureControls();
  EnableControls();
}

// The name search replaces the current selection instead of adding to it. An empty pattern just
// clears it without a message, while a pattern that matches no name reports that nothing was
// found.
void CSetObjectTemperatureDlg::OnSelectObjectsByName() {
  const AString pattern = GetControlText(k_NameEditID);
  m_SelectedRows.clear();
  m_Grid.DeselectAllRows();
  if (!pattern.empty()) {
    for (long row = 0; row < m_Grid.GetNumRows(); ++row)
      if (m_Grid.GetCellText(row, kName).WildcardMatch(pattern)) {
        m_Grid.SelectAdditionalRow(row);
        m_SelectedRows.insert(static_cast<int>(row));
      }
    if (m_SelectedRows.empty()) AfxMessageBox(L"not found", MB_OK);
  }
  OnTemperatureControls();
  EnableControls();
}

void CSetObjectTemperatureDlg::OnSetTemperature() {
  if (m_SelectedRows.empty() || !m_EditHandler) return;
  Value value(Units::kNoUnits);
  AString error;
  // The value is read once, before any row is touched, so bad input gives a warning and leaves all
  // the selected rows as they were.
  if (!ReadValueOfKind(*m_EditHandler, kTemperatureKind, value, error)) {
    ShowWarning(error);
    return;
  }
  for (int row : m_SelectedRows)
    if (m_Grid.GetCheckValue(row, kDependent))
      m_GridHandlers.AddHandler(row, kTemperature, kUnit, kTemperatureKind, value);
}

void CSetObjectTemperatureDlg::OnClearEntries() {
  for (int row : m_SelectedRows) m_Grid.SetCellText(row, kTemperature, kDefaultTemperature);
}

void CSetObjectTemperatureDlg::OnLButtonDownOnCell(long flag, long row, long col, long, long) {
  // Presses outside the material column or outside the data rows are left alone. The cell turns
  // into a combo only when pressed, and FillMaterialColumns makes it text again after a pick.
  if (!flag || col != kMaterial || row < 0 || row >= m_Grid.GetNumRows()) return;
  const AString current = m_Grid.GetCellText(row, kMaterial);
  m_Grid.SetCellType(row, kMaterial, GRID_TYPE_COMBO);
  m_Grid.SetComboCell(row, kMaterial, {current, kEditChoice}, current);
  m_Grid.EnableCell(row, kMaterial, true);
}

void CSetObjectTemperatureDlg::OnGridEditCell(long row, long col) {
  if (col == kTemperature || col == kUnit) {
    // Both columns report under kTemperature, the value column with which the row's handler was
    // registered; a unit change is thus handled as an edit of the same property.
    m_GridHandlers.HandlePropertyControlEdits(row, kTemperature);
    return;
  }
  // Choosing the current material again needs no work; only the edit entry goes further.
  if (col != kMaterial || m_Grid.GetCellText(row, kMaterial).CompareNoCase(kEditChoice) != 0) return;
  const long id = m_Grid.GetRowData(row);
  AString current;
  // The cell can't supply the current material, since it now shows the edit entry. An earlier
  // choice comes before the initial one: after copper was changed to aluminum, the picker starts
  // from aluminum.
  if (auto it = m_EditedMaterials.find(id); it != m_EditedMaterials.end())
    current = it->second;
  else if (auto init = m_InitialMaterials.find(id); init != m_InitialMaterials.end())
    current = init->second;
  else
    ProcessAssertFailure_G("SetObjectTemperatureDlg.cpp", 652, "0", nullptr);
  AString shown = current;
  AString picked;
  // The project provides the material (one it does not hold is added).
  if (PickMaterialIntoProject(m_Instance ? m_Instance->GetIProject() : nullptr, current, picked) == IDOK) {
    // A pick that differs from the current name only in case is not recorded, so the command built
    // from this map gets no entry for it.
    if (picked.CompareNoCase(current) != 0) m_EditedMaterials[id] = picked;
    shown = picked;
  }
  // Needed after a cancel as well: it replaces the edit entry in the cell with the material's name
  // and makes the cell plain text again.
  FillMaterialColumns(row, id, shown);
}

// Sorts the rows without losing temperatures. Values are first collected by part ID, then the grid
// is sorted, then handlers are attached at the new places. For example, if part 7 moves from row 0
// to row 2, its value is kept under 7 and its new handler goes to row 2.
void CSetObjectTemperatureDlg::OnUserClickInColumnHeader(long col) {
  if (col == kDependent) return;
  struct Kept {
    bool dependent;
    Value value;
  };
  std::map<long, Kept> kept;
  for (long row = 0; row < m_Grid.GetNumRows(); ++row) {
    Kept k{m_Grid.GetCheckValue(row, kDependent) != 0, Value(kDefaultTemperature, Units::kNoUnits)};
    AString error;
    // A blank temperature is not read, so such a row comes out of the sort with the default 22cel.
    if (k.dependent && !m_Grid.GetCellText(row, kTemperature).empty()) m_GridHandlers.GetValue(row, k.value, error);
    kept[m_Grid.GetRowData(row)] = k;
  }
  m_Sorting = true;
  m_Grid.OnClickInColumnHeader(col);
  m_Sorting = false;
  // The old handlers still carry the row numbers from before the sort. They must all go before new
  // ones are added, or a value would stay with a row that now shows another object.
  m_GridHandlers.RemoveAllHandlers();
  for (long row = 0; row < m_Grid.GetNumRows(); ++row) {
    const Kept& k = kept[m_Grid.GetRowData(row)];
    if (k.dependent) m_GridHandlers.AddHandler(row, kTemperature, kUnit, kTemperatureKind, k.value);
  }
}

// Stores the rows one at a time and stops at the first that can't be read. Rows before it are
// already in the settings copy by then; the dialog stays open, and the next OK writes them again.
bool CSetObjectTemperatureDlg::GetDataFromGrid() {
  CTemperatureSettings* temps = m_Settings ? m_Settings->GetTemperatureSettings() : nullptr;
  if (!temps) {
    ProcessAssertFailure_G("SetObjectTemperatureDlg.cpp", 365, "0", nullptr);
    return true;
  }
  for (long row = 0; row < m_Grid.GetNumRows(); ++row) {
    // A row with an independent material skips the checks below and stores this default, so each
    // listed object ends up with an entry.
    Value value(kDefaultTemperature, Units::kNoUnits);
    if (m_Grid.GetCheckValue(row, kDependent)) {
      // A blank cell is caught before the value is parsed, so the message can name the object; the
      // cell is then clicked to take the user there. Text that is present but unreadable gets the
      // reader's own error instead.
      if (m_Grid.GetCellText(row, kTemperature).Trimmed().empty()) {
        QuorraMessage msg(QuorraMessage::k_Error, 30000, 175, 0, 6, AString(), AString(), false);
        msg.AddArg(m_Grid.GetCellText(row, kName), 0);
        IDesktop* desktop = GetGlobalIDesktop();
        if (QuorraMessageManager* mm = desktop ? desktop->GetMessageManager() : nullptr) {
          mm->PostQuorraMessage(msg);
          mm->ShowQueuedMessages(MB_ICONERROR, AString());
        }
        m_Grid.UserClickCell(row, kTemperature);
        return false;
      }
      AString error;
      if (!m_GridHandlers.GetValue(row, value, error)) {
        ShowWarning(error);
        return false;
      }
    }
    temps->SetTemperature(static_cast<std::int32_t>(m_Grid.GetRowData(row)), value);
  }
  return true;
}

void CSetObjectTemperatureDlg::OnOK() {
  m_Include = GetCheck(k_IncludeID) != 0;
  if (CTemperatureSettings* temps = m_Settings ? m_Settings->GetTemperatureSettings() : nullptr) {
    temps->m_IncludeTemperatureDependence = m_Include;
    // With the box unchecked the grid is not read at all, so the copy keeps the temperatures it
    // had and unreadable rows don't hold up OK.
    if (m_Include && !GetDataFromGrid()) return;
  }
  EndDialog(IDOK);
}
