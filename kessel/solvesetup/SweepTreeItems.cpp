/*
 * Ties a setup's sweeps to the project tree and a selected sweep to the desktop's property editor.
 * Selecting claims the editor for the module's property owner, adds a tab that knows the design's
 * variables and lets the UI sweep add its properties; deselecting gives the editor up. The
 * container changes its list and the project window together and looks the desktop up on each
 * change, so a global desktop must be set whenever items are inserted, removed or destroyed.
 */
#include "kessel/solvesetup/SweepTreeItems.h"

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignInstance.h"
#include "host/plugframe/SolveSetupModule.h"
#include "host/viewkit/Desktop.h"
#include "kessel/solvesetup/SetupPropertyAdapters.h"
#include "kessel/solvesetup/SolutionSweep.h"

AString CSolutionSweepItem::GetItemText() const {
  const CSolutionSweep* s = m_UISweep ? m_UISweep->GetSweep() : nullptr;
  return s ? s->GetName() : AString();
}

void CSolutionSweepItem::OnSelectItem() {
  if (!m_UISweep || m_UISweep->GetPropTabName().empty()) return;
  IPropEditor* editor = GetGlobalIDesktop()->GetPropEditor();
  if (!editor) return;
  IPropOwner* owner = m_Module ? m_Module->GetPropOwner() : nullptr;
  IDesignEditorInstance* context = GetDesignInstance() ? GetDesignInstance()->GetIDesignEditorInstance() : nullptr;
  editor->SetPropOwner(owner, context);
  // The sweep's tab carries no title of its own; its values may name the
  // design's variables (and datasets where the module allows them).
  NewStandardPropTab tab(m_UISweep->GetPropTabID(0), editor, PropTypeFlags::GetBasePropTypes(), AString());
  if (DesignBase* design = m_Module ? m_Module->GetDesign() : nullptr) {
    VariableValues variables;
    design->GetVariables(variables, false);
    variables.GetVariableNames(tab.GetVariableNameSpace().m_Variables);
    tab.GetVariableNameSpace().m_DatasetsAllowed = m_Module->AllowUseOfDatasetsInExpressions();
  }
  editor->AddPropTab(tab);
  if (m_UISweep->AddToPropEditor(*editor)) editor->SetPropOwner(owner, context);
}

void CSolutionSweepItem::OnDeselectItem() {
  IPropEditor* editor = GetGlobalIDesktop()->GetPropEditor();
  if (!editor) return;
  IPropOwner* owner = m_Module ? m_Module->GetPropOwner() : nullptr;
  // Released only while this module's owner still holds the editor, so an owner set from elsewhere
  // stays. Sweep items of one module share that owner, so the old item must be deselected before
  // the next is selected.
  if (editor->GetPropOwner() == owner) editor->SetPropOwner(nullptr, nullptr);
}

void CSolutionSweepItem::Refresh(IProjectWindow* window) {
  if (!window) return;
  window->RefreshItem(this);
  window->RefreshItemText(this);
}

CSweepItemContainer::~CSweepItemContainer() { DeleteAllItems(); }

void CSweepItemContainer::InsertItem(CSolutionSweepItem* item, CSolveSetupItem* setupItem) {
  if (!item || !setupItem) return;
  // Without a project window the item is still listed and owned, just not shown.
  if (IProjectWindow* window = GetGlobalIDesktop()->GetProjectWindow()) window->InsertItem(item, setupItem, 1);
  m_Items.push_back(item);
}

CSolutionSweepItem* CSweepItemContainer::GetSweepItem(CUISolutionSweep* uiSweep) const {
  for (IItem* i : m_Items)
    if (auto* s = dynamic_cast<CSolutionSweepItem*>(i); s && s->GetUISweep() == uiSweep) return s;
  return nullptr;
}

void CSweepItemContainer::RemoveItem(const CUISolutionSweep* uiSweep) {
  for (auto it = m_Items.begin(); it != m_Items.end(); ++it) {
    auto* s = dynamic_cast<CSolutionSweepItem*>(*it);
    if (!s || s->GetUISweep() != uiSweep) continue;
    if (IProjectWindow* window = GetGlobalIDesktop()->GetProjectWindow()) window->RemoveItem(s);
    m_Items.erase(it);
    return;
  }
}

void CSweepItemContainer::DeleteAllItems() {
  std::list<IItem*> items;
  // The list is emptied before the first item goes, so a call back into this container during the
  // teardown finds nothing to delete twice.
  items.swap(m_Items);
  IProjectWindow* window = GetGlobalIDesktop()->GetProjectWindow();
  for (IItem* i : items) {
    if (!i) continue;
    // Out of the window first, so that the tree is not left pointing at a destroyed item.
    if (window) window->RemoveItem(i);
    delete i;
  }
}
