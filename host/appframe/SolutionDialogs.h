// The host's dialogs behind a design's results folder: the output variables
// of a design ("Output Variables") and the browser of its solutions
// ("Solutions"). DesignBase::OnCreateOutputVariables and
// DesignBase::BrowseSolutions open them modally.
//
//   COutputVariablesDlg dlg(&design, nullptr);
//   dlg.SetDlgItemText(COutputVariablesDlg::k_NameEdit, L"Gain");
//   dlg.SetDlgItemText(COutputVariablesDlg::k_ExpressionEdit, L"dB(S(1,1))");
//   dlg.UserClick(COutputVariablesDlg::k_AddButton);   // listed, not yet applied
//   dlg.UserClick(IDOK);                              // the design takes the list
#pragma once

#include <vector>

#include "host/mfc/Dialog.h"
#include "host/plinth/AString.h"
#include "host/postplinth/OutputVariable.h"

class DesignBase;
class IDesignInstance;
class ISolution;

class COutputVariablesDlg : public CDialog {
public:
  static constexpr unsigned k_TemplateID = 7210;
  static constexpr int k_NameEdit = 7211;
  static constexpr int k_ExpressionEdit = 7212;
  static constexpr int k_AddButton = 7213;
  static constexpr int k_DeleteButton = 7214;
  static constexpr int k_List = 7215;  // one line per variable: "name = expression"

  // `solution` (may be null) is the solution the variables are meant for.
  COutputVariablesDlg(DesignBase* design, const ISolution* solution);

  void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, k_List, m_List); }
  int OnInitDialog() override;
  // The design takes the edited list (ids of kept variables stay).
  void OnOK() override;

  const std::vector<OutputVariable>& GetVariables() const { return m_Variables; }
  const ISolution* GetSolution() const { return m_Solution; }
  const CListBox& GetList() const { return m_List; }
  CListBox& GetList() { return m_List; }

  // "Add": the name and expression of the edit boxes; a name that is empty,
  // taken (ASCII case folded) or not a plain name, or an empty expression,
  // is refused with a message box. Answers whether it was added.
  bool OnAdd();
  // "Delete": the variable selected in the list.
  void OnDelete();

private:
  void FillList();

  DesignBase* m_Design;
  const ISolution* m_Solution;
  std::vector<OutputVariable> m_Variables;
  CListBox m_List;
};

class CBrowseSolutionsDlg : public CDialog {
public:
  static constexpr unsigned k_TemplateID = 7220;
  static constexpr int k_List = 7221;  // "<solution>: <variation key>" per solved variation

  // The design's solutions as its solution manager holds them; `moduleName`
  // names the module that asked ("Solutions").
  CBrowseSolutionsDlg(DesignBase* design, IDesignInstance* instance, const AString& moduleName);
  void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, k_List, m_List); }
  int OnInitDialog() override;
  const CListBox& GetList() const { return m_List; }

  IDesignInstance* GetInstance() const { return m_Instance; }
  const AString& GetModuleName() const { return m_ModuleName; }

private:
  DesignBase* m_Design;
  IDesignInstance* m_Instance;
  AString m_ModuleName;
  CListBox m_List;
};
