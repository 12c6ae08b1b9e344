/*
 * Shows a property page per titled group and turns an accepted dialog into one command. The sheet
 * constructor takes the group names from the manager and fills each page's handler at once, before
 * windows exist. While the sheet runs, button and grid events go from the page to its handler,
 * which holds the working order. Nothing here writes to the manager directly; after OK the
 * handlers' results travel to the project inside the command.
 */
#include "kessel/solution/SortMatrixOrderSheet.h"

#include "host/appframe/DesignInstance.h"
#include "host/appframe/Project.h"
#include "host/plinth/Assert.h"
#include "kessel/KesselInit.h"
#include "kessel/solution/SortMatrixOrderCommand.h"
#include "kessel/solution/SortMatrixOrderControls.h"
#include "kessel/solution/SortOrderMgr.h"

// ---- SortMatrixOrderPage

SortMatrixOrderPage::SortMatrixOrderPage() : SortMatrixOrderPage(nullptr, AString(), AString()) {}

// Members are constructed in declaration order, so the handler gets the address of m_Grid, and the
// buttons those of their bitmaps, before these objects exist. Their constructors may store the
// pointers but not use them.
SortMatrixOrderPage::SortMatrixOrderPage(SortOrderMgr* manager, const AString& columnTitle, const AString& group)
    : CPropertyPage(k_TemplateID),
      m_Handler(&m_Grid, columnTitle, group),
      m_Manager(manager),
      m_Group(group),
      m_Up(&m_UpBitmap),
      m_Down(&m_DownBitmap) {
  // DDX_Radio works with zero-based indexes, so 0 and 1 must match the radios' order in the
  // template. UpdateData(true) then reads the clicked radio back into the handler's mode.
  auto mode = [this](int m) {
    m_Handler.ChangeSortMode(m, &m_Up, &m_Down);
    UpdateData(true);
  };
  MapNotify(SortMatrixOrderDialog::k_AlphaNumeric, BN_CLICKED, [mode] { mode(0); });
  MapNotify(SortMatrixOrderDialog::k_UserOrder, BN_CLICKED, [mode] { mode(1); });
  MapNotify(SortMatrixOrderDialog::k_Up, BN_CLICKED, [this] { m_Handler.MoveSelectionToTop(); });
  MapNotify(SortMatrixOrderDialog::k_Down, BN_CLICKED, [this] { m_Handler.MoveSelectionToBottom(); });
  const int grid = SortMatrixOrderDialog::k_Grid;
  MapEvent(grid, GRID_EVENT_HEADER_CLICKED,
           [this](const std::vector<long>& a) { m_Handler.OnColumnHeaderClick(a.empty() ? 0 : a[0]); });
  MapEvent(grid, GRID_EVENT_ROW_DROPPED, [this](const std::vector<long>& a) {
    if (a.size() >= 2) m_Handler.OnRowDropped(a[0], a[1]);
  });
  MapEvent(grid, GRID_EVENT_SELECTION_CHANGED, [this](const std::vector<long>& a) {
    m_Handler.OnSelectionChange(a.size() > 0 ? a[0] : -1, a.size() > 1 ? a[1] : -2, &m_Up, &m_Down);
  });
}

SortMatrixOrderPage::~SortMatrixOrderPage() = default;

void SortMatrixOrderPage::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, SortMatrixOrderDialog::k_Grid, m_Grid);
  DDX_Radio(dx, SortMatrixOrderDialog::k_AlphaNumeric, m_Handler.Mode());
  DDX_Control(dx, SortMatrixOrderDialog::k_Up, m_Up);
  DDX_Control(dx, SortMatrixOrderDialog::k_Down, m_Down);
}

void SortMatrixOrderPage::FillHandler() { m_Handler.FillGrid(m_Manager); }

int SortMatrixOrderPage::OnInitDialog() {
  EnsureControls();
  UpdateData(false);  // binds the controls first
  CRect client;
  GetClientRect(&client);
  m_Resizer.Reset();
  m_Resizer.Add(&m_Grid, 15, CRect(100, 100, 100, 100), L"grid");
  m_Resizer.Add(&m_Up, 130, CRect(100, 25, 100, 100), L"up");
  m_Resizer.Add(&m_Down, 130, CRect(100, 75, 100, 100), L"down");
  m_Resizer.Layout(client.Width(), client.Height());
  m_ResizerReady = true;
  ShowSortMatrixOrderControls(m_Handler, m_Manager, m_Up, m_UpBitmap, m_Down, m_DownBitmap);
  // A second exchange, so that the radios show the mode the handler holds after the controls were
  // set up.
  UpdateData(false);
  return 1;
}

// Windows can send WM_SIZE while the dialog is being created, before OnInitDialog has registered
// the controls, so layout waits for the flag.
void SortMatrixOrderPage::OnSize(unsigned type, int cx, int cy) {
  CPropertyPage::OnSize(type, cx, cy);
  if (m_ResizerReady) m_Resizer.Layout(cx, cy);
}

// ---- SortMatrixOrderSheet

SortMatrixOrderSheet::SortMatrixOrderSheet(SortOrderMgr* manager, IDesignInstance* instance,
                                           const std::map<AString, AString>& columnTitles,
                                           const std::map<AString, AString>& tabTitles, const AString& commandText,
                                           unsigned firstPage)
    : CPropertySheet(LoadEMString(18070), nullptr, firstPage),
      m_CommandText(commandText),
      m_Manager(manager),
      m_Instance(instance) {
  std::vector<AString> groups;
  if (manager) manager->GetGroupNames(groups);
  // Skipped groups take no page index: with groups A, B and C and no title for B, a firstPage of 1
  // opens C.
  for (const AString& group : groups) {
    auto column = columnTitles.find(group);
    if (!QUO_ASSERT_TEXT(column != columnTitles.end(), "0")) continue;
    auto tab = tabTitles.find(group);
    if (!QUO_ASSERT_TEXT(tab != tabTitles.end(), "0")) continue;
    m_TabTitles.push_back(tab->second);
    auto page = std::make_unique<SortMatrixOrderPage>(manager, column->second, group);
    page->SetTitle(tab->second);
    // A page the user never opens must still hand back its group's order.
    page->FillHandler();
    // AddPage gets a raw pointer while m_Pages owns the page. Moving the unique_ptr leaves the
    // page at its address, so that pointer stays valid.
    AddPage(page.get());
    m_Pages[group] = std::move(page);
  }
}

SortMatrixOrderSheet::SortMatrixOrderSheet(const char* caption, CWnd* parent, unsigned firstPage)
    : CPropertySheet(AString(caption ? caption : ""), parent, firstPage) {
  QUO_ASSERT_TEXT(false, "0");
}

SortMatrixOrderSheet::~SortMatrixOrderSheet() {
  // The base destructor runs after the members are gone, so the pages are taken out of the sheet
  // while they still exist.
  for (auto& [group, page] : m_Pages) RemovePage(page.get());
  m_Pages.clear();
}

SortMatrixOrderPage* SortMatrixOrderSheet::FindPage(const AString& group) const {
  auto it = m_Pages.find(group);
  return it == m_Pages.end() ? nullptr : it->second.get();
}

int SortMatrixOrderSheet::DoModal() {
  const int result = CPropertySheet::DoModal();
  if (result == IDOK) ChangeSortOrder();
  return result;
}

void SortMatrixOrderSheet::ChangeSortOrder() {
  if (!m_Manager) return;
  SortOrderMgr::OrderMap orders;
  for (const auto& [group, page] : m_Pages) {
    std::vector<long> order;
    page->GetSortOrder(order);
    orders[group] = std::move(order);
  }
  // Without an instance or a project nothing can execute the command, and the collected orders are
  // dropped.
  IProject* project = m_Instance ? m_Instance->GetIProject() : nullptr;
  if (project)
    project->ExecuteCommand(std::make_unique<SortMatrixOrderCommand>(m_Manager, orders, m_Instance, m_CommandText));
}
