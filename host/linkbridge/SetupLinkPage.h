// SetupLinkDialog and SetupLinkPage: the host's dialog in which a solve setup
// is linked to data of another design (the source design and its solution),
// and the pages products add to it for their own link options.
//
//   SetupLinkDialog dlg(link);                 // a copy of the setup's link
//   MyLinkPage page(...);                      // a SetupLinkPage
//   dlg.AddPage(&page);
//   dlg.ChooseSourceDesign(L"Source");         // pages hear OnDesignChanged
//   if (dlg.ValidateAndApply()) ...            // every page's OnValidateAndApply
//
// View mode (a link that may only be looked at) disables every page control
// whose enable state the page lets view mode control.
#pragma once

#include "host/mfc/Dialog.h"
#include "host/mfc/PropertySheet.h"
#include "host/servicekit/DataLink.h"

class SetupLinkDialog;

class SetupLinkPage : public CPropertyPage {
public:
  explicit SetupLinkPage(unsigned templateID) : CPropertyPage(templateID) {}

  // The dialog the page is in, or null.
  SetupLinkDialog* GetLinkDialog() const;

  // The user chose another source design / solution in the dialog.
  virtual void OnDesignChanged() {}
  virtual void OnSolutionChanged() {}
  // The dialog is closing with OK: check and write the page's data; false
  // keeps the dialog open.
  virtual bool OnValidateAndApply() { return true; }
  virtual bool IsOkToResize() const { return true; }
  virtual void Resize(int cx, int cy) { MoveWindow(0, 0, cx, cy); }
  // Enables (false) or disables (true) every control the page lets view
  // mode control.
  virtual void OnSetViewMode(bool viewOnly);
  virtual bool IsEnableStateControlledByViewMode(unsigned id) const { return true; }
};

class SetupLinkDialog : public CPropertySheet {
public:
  explicit SetupLinkDialog(const DataLink& link, CWnd* parent = nullptr)
      : CPropertySheet(L"Setup Link", parent), m_Link(link) {}

  // The link as the user has chosen it so far.
  const DataLink& GetCurrentLink() const { return m_Link; }
  // The user picks a source design (pages hear OnDesignChanged) or a solution.
  void ChooseSourceDesign(const AString& design);
  void ChooseSolution(const AString& solution);
  // Every link page validates and applies; false at the first that refuses.
  bool ValidateAndApply();
  void SetViewMode(bool viewOnly);
  bool IsViewMode() const { return m_ViewOnly; }

private:
  DataLink m_Link;
  bool m_ViewOnly = false;
};
