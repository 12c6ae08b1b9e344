// ExportCircuitDialog: the common "Export Circuit" dialog (template 18008)
// from which a product exports an EM solution as a circuit model. The base
// does the choice of solution and variation, the file name and its type, the
// model name, the checks before an export, the overwrite question, running
// the export command and the preview; a product derives the dialog and
// supplies the settings panel, the export command, the file types and the
// preview text.
//
//   class CSpiceExportDlg : public ExportCircuitDialog {
//     CWnd* GetCircuitSetupWindow() override { return &m_Panel; }
//     std::unique_ptr<QuorraCommand> CreateExportCommand(const VariableValues& v) override;
//     int GetDefaultFileType() override { return k_FileTypeSpiceSp; }
//     int GetFileTypeGroup() override { return k_FileGroupSpice; }
//     bool WriteCircuitPreview(QuorraCommand* cmd, io::CToken_ostring& out, int type) override;
//   };
//
// Messages go through the desktop's message manager (AskUser) with the
// box styles of the checks. No dialog here changes the project: only the
// export command, run through the design, does (and records its script).
//
// CircuitPreviewDialog (template 18006) shows the circuit text; IDOK means
// "export it", IDCANCEL ("Close") means "do not".
#pragma once

#include <memory>
#include <vector>

#include "host/mfc/Dialog.h"
#include "host/plinth/AString.h"
#include "host/plinth/QuorraMessage.h"
#include "host/plinth/TokenStream.h"
#include "host/viewkit/FileTypes.h"

class IDesignInstance;
class ISolution;
class QuorraCommand;
class QuorraMessageManager;
class VariableValues;

class ExportCircuitDialog : public CDialog {
public:
  static constexpr unsigned IDD = 18008;
  enum : int {
    IDC_SETUP_FRAME = 5094,
    IDC_EXPORT_GROUP = 4047,
    IDC_EXPORT_BUTTON = 4056,
    IDC_SOLUTION = 4072,
    IDC_SOLUTION_LABEL = 4073,
    IDC_VARIATION_LABEL = 4074,
    IDC_VARIATION = 4075,
    IDC_VARIATION_BUTTON = 4076,
    IDC_FILE_NAME = 4099,
    IDC_PREVIEW = 4100,
    IDC_BROWSE = 4103,
    IDC_FILE_NAME_LABEL = 4104,
    IDC_MODEL_NAME = 5165,
    IDC_MODEL_NAME_LABEL = 5166,
  };

  ExportCircuitDialog(IDesignInstance* instance, bool canExport, const AString& setupName, CWnd* parent);

  IDesignInstance* GetIDI() const { return m_IDI; }
  AString GetFileName() const { return m_FileName; }
  // Without leading and trailing white space.
  AString GetModelName() const;
  // The desktop's message manager (null without a desktop).
  QuorraMessageManager* GetMsgHandler() const;

  int OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  // ---- what a product may replace
  virtual void GetSolutionList(std::vector<const ISolution*>& solutions);
  virtual bool IsFileNameValid();
  virtual bool IsModelNameValid();
  virtual bool Validate();
  // ---- what a product supplies
  // The settings panel: an existing child window of this dialog.
  virtual CWnd* GetCircuitSetupWindow() = 0;
  // The command that writes the circuit file for the values; null: nothing to export.
  virtual std::unique_ptr<QuorraCommand> CreateExportCommand(const VariableValues& values) = 0;
  virtual int GetDefaultFileType() = 0;
  virtual int GetFileTypeGroup() = 0;
  virtual bool WriteCircuitPreview(QuorraCommand* command, io::CToken_ostring& out, int fileType) = 0;
  virtual void UpdateCircuitSetupCtrlsForFileChange() {}
  virtual int GetFileTypeSelected(const AString& extension, const FileTypeSet& set);

  // ---- click handlers
  void OnVariationButton();
  void OnExportCircuit();
  void OnPreviewCircuit();
  void OnBrowseFilename();

  int GetFilterIndex() const { return m_FilterIndex; }
  const AString& GetVariation() const { return m_Variation; }

protected:
  AString GetSolutionNameToExport() const;
  void InitFileName();
  void FillSolutionCombo();

  bool m_CanExport;
  AString m_SetupName;
  IDesignInstance* m_IDI;
  int m_FilterIndex = 0;
  CButton m_ExportButton;
  CButton m_ExportGroup;
  CButton m_OkButton;
  AString m_Variation;
  CComboBox m_SolutionCombo;
  CStatic m_SolutionLabel;
  AString m_FileName;
  AString m_ModelName;
  CEdit m_ModelNameEdit;

private:
  // Steps 1 to 3 of an export: the checks, the values, the command.
  std::unique_ptr<QuorraCommand> PrepareCommand();
  // The overwrite question and the run; the command is consumed.
  void RunExport(std::unique_ptr<QuorraCommand> command);
  int Ask(const QuorraMessage& message, unsigned style);
  bool m_VariationUsable = false;
};

class CircuitPreviewDialog : public CDialog {
public:
  static constexpr unsigned IDD = 18006;
  enum : int { IDC_TEXT = 5095 };
  CircuitPreviewDialog(const AString& text, CWnd* parent);
  int OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnGetMinMaxInfo(MINMAXINFO* info) override;
  void OnSize(unsigned type, int cx, int cy) override;
  const AString& GetText() const { return m_Text; }

private:
  AString m_Text;
  int m_LastHeight = 0;
  int m_LastWidth = 0;
  int m_MinHeight = 0;
  int m_MinWidth = 0;
};
