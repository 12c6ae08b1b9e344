// The host's list dialog: one sheet whose pages are the modules' lists of a
// design (the model's parts, the boundaries...), with Delete, Properties and
// find-by-name buttons that act on the active page.
//
//   std::vector<CModuleListDlgPage*> pages;
//   design.GetListDlgPages(pages);                 // each module adds its page
//   design.DisplayListDlg(instance, pages, 0, true);
//
// A page derives from CModuleListDlgPage and answers the dialog's questions
// (AnyItemSelected, GetAllNames...) and buttons (OnDeleteButton...). Pages
// are borrowed: the modules that made them keep them.
#pragma once

#include <vector>

#include "host/mfc/Dialog.h"
#include "host/mfc/PropertySheet.h"
#include "host/mfc/ResourceModule.h"
#include "host/plinth/AString.h"

class IDesignInstance;

class CModuleListDlgPage : public CPropertyPage {
public:
  explicit CModuleListDlgPage(unsigned templateID = 0) : CPropertyPage(templateID) {}
  // A page whose caption is a string resource.
  CModuleListDlgPage(unsigned templateID, unsigned captionID) : CPropertyPage(templateID, captionID) {}

  // ---- What the list dialog asks ----
  virtual bool AnyItemSelected() const { return false; }
  virtual void OnDeleteButton() {}
  virtual void OnPropertiesButton() {}
  // Delete is enabled while something is selected.
  virtual bool IsDeleteEnabled() const { return AnyItemSelected(); }
  virtual bool IsFindEnabled() const { return false; }
  // Appends the names the page lists, in its order.
  virtual void GetAllNames(std::vector<AString>& names) const {}
  virtual void SelectItemByNames(const std::vector<AString>& names) {}
  // The module state the page's resources and handlers run under.
  virtual AFX_MODULE_STATE* GetModuleState() const { return nullptr; }

  // The instance the dialog shows (set by the dialog before the page opens).
  void SetListDlgInstance(IDesignInstance* instance) { m_Instance = instance; }
  IDesignInstance* GetListDlgInstance() const { return m_Instance; }
  // The page tells the dialog that its selection changed; the dialog then
  // enables Delete and Properties by `anySelected`.
  void OnSelectionChanged(bool anySelected);
  // What the dialog last heard (tests read it).
  bool GetLastSelectionNotice() const { return m_LastNotice; }
  int GetSelectionNotices() const { return m_Notices; }

private:
  IDesignInstance* m_Instance = nullptr;
  bool m_LastNotice = false;
  int m_Notices = 0;
};

// The list dialog itself (caption "List"): a sheet of the pages.
class CModuleListDlg : public CPropertySheet {
public:
  CModuleListDlg(IDesignInstance* instance, const std::vector<CModuleListDlgPage*>& pages, int activePage);
  CModuleListDlgPage* GetActiveListPage() const { return dynamic_cast<CModuleListDlgPage*>(GetActivePage()); }
  // The dialog's buttons on the active page; false when the button is disabled.
  bool UserDelete();
  bool UserProperties();
};
