/*
 * Keeps a tree of boundary items in step with the module's UI boundaries and turns actions on an
 * item into module commands. SynchronizeFolder is the entry: it inserts or removes one UI
 * boundary's item, and the nesting class finds the place by walking from the folder down through
 * group items. Each node keeps a list, two maps and a group list that describe the same children,
 * so AddSubItem and RemoveSubItem change them together. The tree's own child links are a separate
 * record, so inserting and removing an item must touch both.
 */
#include "kessel/boundary/BoundaryFolder.h"

#include "host/appframe/DesignBase.h"
#include "host/plinth/Assert.h"
#include "host/viewkit/StringLoading.h"
#include "kessel/boundary/BoundaryCmdTarget.h"
#include "kessel/boundary/BoundaryCommands.h"
#include "kessel/boundary/BoundaryModule.h"
#include "kessel/boundary/UIBoundary.h"

// ---- nesting

CBoundaryFolderUtil::~CBoundaryFolderUtil() = default;

BoundaryItem* CBoundaryFolderUtil::IsDirectChildItem(const CUIBoundary* ui) const {
  auto it = m_ByUI.find(ui);
  return it == m_ByUI.end() ? nullptr : it->second;
}

void CBoundaryFolderUtil::AddSubItem(IItem* item) {
  m_SubItems.push_back(item);
  // A list iterator stays valid while other items come and go, so the stored one can later be
  // erased without a search.
  m_Positions[item] = std::prev(m_SubItems.end());
  if (auto* b = dynamic_cast<BoundaryItem*>(item)) m_ByUI.emplace(b->GetUIBoundary(), b);
  if (auto* g = dynamic_cast<CBoundaryFolderUtil*>(item)) m_Groups.push_back(g);
}

void CBoundaryFolderUtil::RemoveSubItem(IItem* item) {
  auto pos = m_Positions.find(item);
  if (pos == m_Positions.end()) return;
  m_SubItems.erase(pos->second);
  m_Positions.erase(pos);
  if (auto* b = dynamic_cast<BoundaryItem*>(item)) {
    auto it = m_ByUI.find(b->GetUIBoundary());
    // AddSubItem's emplace keeps the first item entered for a UI boundary, so the entry is dropped
    // only when it names this very item.
    if (it != m_ByUI.end() && it->second == b) m_ByUI.erase(it);
  }
  if (auto* g = dynamic_cast<CBoundaryFolderUtil*>(item)) m_Groups.remove(g);
}

BoundaryItem* CBoundaryFolderUtil::FindItem(const CUIBoundary* ui) const {
  if (BoundaryItem* item = IsDirectChildItem(ui)) return item;
  for (const CBoundaryFolderUtil* group : m_Groups)
    if (BoundaryItem* found = group->FindItem(ui)) return found;
  return nullptr;
}

// An existing item anywhere below this node is returned as it is, so repeated calls add nothing.
// Otherwise the recursion climbs the parents of the UI boundary and makes missing items on the way
// back down. For a member M of group G with no items yet, the folder gets G and G's item gets M.
BoundaryItem* CBoundaryFolderUtil::InsertItem(CUIBoundary* ui, IItem* parent) {
  if (BoundaryItem* item = FindItem(ui)) return item;
  auto* pFolder = dynamic_cast<CBoundaryFolderUtil*>(parent);
  if (!pFolder) {
    static bool silenced = false;
    ProcessAssertFailure_G("BoundaryFolderUtil", __LINE__, "pFolder", &silenced);
  }
  if (!pFolder) return nullptr;
  // A member goes under its group's item when that item can hold items.
  if (pFolder->GetLevel() < ui->GetLevel())
    if (CUIBoundary* group = ui->GetParentForEdit()) {
      BoundaryItem* groupItem = InsertItem(group, parent);
      // A plain BoundaryItem cannot hold others; the member then stays under the parent that was
      // passed in.
      if (auto* holder = dynamic_cast<CBoundaryFolderUtil*>(groupItem)) {
        parent = groupItem;
        pFolder = holder;
      }
    }
  // The node that will hold the item also creates it, so a group can choose the class of its
  // members' items.
  BoundaryItem* item = pFolder->CreateItem(ui);
  if (!item) return nullptr;
  parent->AddChildItem(item);
  pFolder->AddSubItem(item);
  return item;
}

bool CBoundaryFolderUtil::RemoveItem(CUIBoundary* ui) {
  BoundaryItem* item = IsDirectChildItem(ui);
  if (!item) {
    for (CBoundaryFolderUtil* group : m_Groups)
      if (group->RemoveItem(ui)) return true;
    return false;
  }
  // Members go first, while the group item is still whole. RemoveSubItem must also run before the
  // delete, because it casts the item and reads its UI boundary.
  if (auto* group = dynamic_cast<CBoundaryFolderUtil*>(item)) group->RemoveAllSubItems();
  RemoveSubItem(item);
  AsTreeItem()->RemoveChildItem(item);
  delete item;
  return true;
}

void CBoundaryFolderUtil::RemoveAllSubItems() {
  for (IItem* sub : m_SubItems) {
    auto* item = dynamic_cast<BoundaryItem*>(sub);
    if (!item) continue;
    if (auto* group = dynamic_cast<CBoundaryFolderUtil*>(item)) group->RemoveAllSubItems();
    AsTreeItem()->RemoveChildItem(item);
    delete item;
  }
  // Cleared only after the loop, since erasing inside it would break the iteration.
  m_SubItems.clear();
  m_Positions.clear();
  m_ByUI.clear();
  m_Groups.clear();
}

// True means the item was found, not that it was removed: one that still belongs here stays. A
// misplaced item is only dropped; putting it elsewhere takes a further InsertItem.
bool CBoundaryFolderUtil::RemoveInvalidChildItem(CUIBoundary* ui) {
  if (IsDirectChildItem(ui)) {
    if (!IsMyChild(ui)) RemoveItem(ui);
    return true;
  }
  for (CBoundaryFolderUtil* group : m_Groups)
    if (group->RemoveInvalidChildItem(ui)) return true;
  return false;
}

void CBoundaryFolderUtil::GetSubItemNames(std::vector<AString>& names) const {
  for (IItem* sub : m_SubItems)
    if (auto* item = dynamic_cast<BoundaryItem*>(sub)) names.push_back(item->GetItemName());
}

// ---- folder

BoundaryFolder::BoundaryFolder(CBoundaryModule* module, BoundaryCmdTarget* target, IDesignInstance* instance,
                               int flags, bool excitations)
    : CTreeItem(AString(), dynamic_cast<IItem*>(instance)),
      CBoundaryFolderUtil(instance, 0),
      m_Module(module),
      m_Target(target),
      m_Excitations(excitations) {
  if (m_Target) {
    m_Target->SetModule(module);
    m_Target->SetFolder(this);
  }
}

// Done here because AsTreeItem is pure virtual again by the time the base destructor runs.
BoundaryFolder::~BoundaryFolder() { RemoveAllSubItems(); }

AString BoundaryFolder::GetItemName() const { return i18n::LoadAString(m_Excitations ? 18039 : 18032); }

bool BoundaryFolder::IsMyChild(CUIBoundary* ui) const { return ui && !ui->GetParent(); }

BoundaryItem* BoundaryFolder::CreateItem(CUIBoundary* ui) { return new BoundaryItem(ui, m_Module, GetDesignInstance()); }

void BoundaryFolder::SynchronizeFolder(CUIBoundary* ui) {
  ++m_Refreshes;
  const CBoundaryMgr* store = m_Module ? m_Module->GetManager() : nullptr;
  const CBoundary* b = ui ? ui->GetBoundary() : nullptr;
  // The lookup must return this very object: a boundary with the same ID at another address does
  // not count as stored, and the item goes. The kind is not checked, so the caller picks the
  // folder.
  if (store && b && store->FindBoundary(b->GetID()) == b) InsertItem(ui, this);
  else if (ui) RemoveItem(ui);
}

// ---- item

BoundaryItem::BoundaryItem(CUIBoundary* ui, CBoundaryModule* module, IDesignInstance* instance)
    : CTreeItem(AString()), m_UI(ui), m_Module(module), m_Instance(instance) {}

// Read from the UI boundary on each call, so a rename shows without touching the item.
AString BoundaryItem::GetItemName() const { return m_UI ? m_UI->GetName() : AString(); }

void BoundaryItem::OnSelectItem() {
  if (m_UI) m_UI->SetIsSelected(true, true);
}

void BoundaryItem::OnDeselectItem() {
  if (m_UI) m_UI->SetIsSelected(false, true);
}

void BoundaryFolder::OnDoubleClickItem() {
  if (m_Target) m_Target->OnList(m_Excitations ? 2 : 1);
}

void BoundaryItem::OnDoubleClickItem() {
  if (!m_UI || !m_Module || !m_UI->GetBoundary()) return;
  CBoundaryEditState& state = m_Module->GetSavedBoundaryEditState();
  state.ClearSavedState();
  state.SetSavedBoundary(m_UI->GetBoundary()->CloneBoundary().release(), false);
  BoundaryCmdTarget::ShowDialogAndEditBoundary(m_Module, m_Instance);
}

bool BoundaryItem::OnDeleteItem() {
  if (!m_UI || !m_Module || !m_Module->GetDesign()) return false;
  // The folder follows the module after a command, which can delete this item, so no member is
  // used once ExecCommand returns.
  return m_Module->GetDesign()->ExecCommand(
      m_Module->CreateDeleteBoundariesCommand(m_Instance, std::vector<AString>{m_UI->GetName()}));
}

bool BoundaryItem::OnRenameItem(const AString& newName) {
  if (!m_UI || !m_Module || !m_UI->GetBoundary() || !m_Module->GetManager()) return false;
  // The check runs before a command is made, so a refused name leaves nothing to undo.
  if (!m_Module->GetManager()->IsNameAvailable(newName, m_UI->GetBoundary()->GetID(), true)) {
    m_Module->ShowQueuedMessages(m_Instance);
    return false;
  }
  // (old name, new name), as every rename.
  return m_Module->GetDesign() && m_Module->GetDesign()->ExecCommand(std::make_unique<CRenameBoundaryCommand>(
                                      m_Instance, m_UI->GetName(), newName, m_Module));
}
