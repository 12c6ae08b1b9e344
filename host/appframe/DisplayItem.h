// DisplayItem: one kind of solution display a design offers ("Mesh
// Statistics", "Profile", ...), and DisplayItemUI, the child dialog that
// shows it for one solution variation on the solution dialog's page.
//
//   class CMyItem : public DisplayItem {
//   public:
//     CMyItem() : DisplayItem(L"Profile", true) {}
//     std::unique_ptr<DisplayItemUI> CreateUI(CWnd* page, const SolutionVariationKey& key, int type) override {
//       return std::make_unique<CMyItemUI>(page, key, type);
//     }
//   };
//   std::unique_ptr<DisplayItemUI> ui = item.CreateUI(&page, key, problemType);
//   ui->Create();            // OnInitDialog fills the display
//   if (!ui->Validate()) ...  // the solution it shows is gone
#pragma once

#include <memory>

#include "host/mfc/Dialog.h"
#include "host/plinth/AString.h"
#include "host/resultstore/SolutionVariationKey.h"

class DisplayItemUI;

class DisplayItem {
public:
  // `label`: the text the solution dialog lists; `problemTypeDependent`: the
  // display differs by problem type.
  DisplayItem(const AString& label, bool problemTypeDependent)
      : m_Label(label), m_ProblemTypeDependent(problemTypeDependent) {}
  virtual ~DisplayItem() = default;
  DisplayItem(const DisplayItem&) = delete;
  DisplayItem& operator=(const DisplayItem&) = delete;

  // The item's place in the solution dialog's list (-1: none).
  virtual void SetIndex(int index) { m_Index = index; }
  virtual int GetIndex() const { return m_Index; }
  // A new display of `key` on `page` (its parent window).
  virtual std::unique_ptr<DisplayItemUI> CreateUI(CWnd* page, const SolutionVariationKey& key, int problemType) = 0;
  // Whether two keys show the same display (the base: equal keys).
  virtual bool IsKeyEqual(const SolutionVariationKey& a, const SolutionVariationKey& b) const { return a == b; }
  // Whether the display needs a solution to show anything.
  virtual bool SolutionDependent() const { return true; }
  virtual AString GetLabel() const { return m_Label; }
  virtual bool ProblemTypeDependent() const { return m_ProblemTypeDependent; }

private:
  AString m_Label;
  bool m_ProblemTypeDependent;
  int m_Index = -1;
};

class DisplayItemUI : public CDialog {
public:
  // A child dialog on template `templateID` under `page` (may be null).
  DisplayItemUI(unsigned templateID, CWnd* page, const SolutionVariationKey& key, int problemType)
      : CDialog(templateID, page), m_Key(key), m_ProblemType(problemType) {}

  const SolutionVariationKey& GetKey() const { return m_Key; }
  void SetKey(const SolutionVariationKey& key) { m_Key = key; }
  int GetProblemType() const { return m_ProblemType; }

  // Fills the display from the solution data.
  virtual void UpdateDisplay() {}
  // Whether what is shown still stands: as last set by SetValid (true at first).
  virtual bool Validate() { return m_Valid; }
  void SetValid(bool valid) { m_Valid = valid; }

private:
  SolutionVariationKey m_Key;
  int m_ProblemType;
  bool m_Valid = true;
};
