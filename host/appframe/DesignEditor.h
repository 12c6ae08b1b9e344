// The design editor: the part of a design that the user edits in (its
// variables, its current editor) and, per design instance, the editor instance
// that commands are built on.
//
//   IDesignEditor* ed = design.GetIDesignEditor();
//   ed->GetLocalVariables().SetVariable(L"w", Value(L"2mm", Units::kNoUnits));
//   auto cmd = std::make_unique<CMyCmd>(instance->GetIProject(),
//                                       instance->GetIDesignEditorInstance());
#pragma once

#include "host/appframe/Datasets.h"
#include "host/appframe/VariableList.h"
#include "host/plinth/AString.h"

class DesignBase;
class IDesignInstance;
class IDesignEditorInstance;
class IDispatch;
class ScriptArgInfo;

// An editor of a design (the 3-D modeler, a schematic...). Commands may name
// the editor they work in.
class IEditor {
public:
  virtual ~IEditor() = default;
  virtual AString GetEditorName() const = 0;
  // The editor's script object for a design instance (not owned); null when
  // the editor has none.
  virtual IDispatch* GetIDispatch(IDesignInstance* instance) { return nullptr; }
};

class IDesignEditor {
public:
  virtual ~IDesignEditor() = default;
  virtual DesignBase* GetDesign() const = 0;
  // The editor the user works in; may be null.
  virtual IEditor* GetCurrentEditor() const = 0;
  // The design's two variable lists: its local variables and its indexed
  // (post-processing) variables.
  virtual CVariableList& GetLocalVariables() = 0;
  virtual const CVariableList& GetLocalVariables() const = 0;
  virtual CVariableList& GetIndexedVariables() = 0;
  virtual const CVariableList& GetIndexedVariables() const = 0;
  // The variables of both lists, for resolving variation keys.
  virtual const IVariableServer* GetVariableServer() const = 0;
  // Told before the design is written, so that pending edits are committed.
  virtual void OnBeforeWrite() = 0;

  // Datasets of the design, edited through undoable commands on the
  // project's executor (change record 57302). Each answers 0 or a script
  // error code with `error` set. Add: `args` is the dataset record
  // (NAME:<name>, "Coordinates" of point pairs); `name` gets the name.
  virtual int AddDataset(AString& name, AString& error, const ScriptArgInfo& args, IDesignEditorInstance* inst) = 0;
  // Replaces the dataset named by `oldArgs` with `newArgs` (a new name renames it).
  virtual int EditDataset(AString& name, AString& error, const ScriptArgInfo& oldArgs, const ScriptArgInfo& newArgs,
                          IDesignEditorInstance* inst) = 0;
  virtual int DeleteDataset(AString& error, const AString& name, IDesignEditorInstance* inst) = 0;
};

class IDesignEditorInstance {
public:
  virtual ~IDesignEditorInstance() = default;
  virtual IDesignInstance* GetIDesignInstance() const = 0;
  virtual IDesignEditor* GetIDesignEditor() const = 0;
};

// The host's design editor: owned by its design.
class CDesignEditor : public IDesignEditor, private IVariableServer {
public:
  explicit CDesignEditor(DesignBase* design) : m_Design(design) {}
  CDesignEditor(const CDesignEditor&) = delete;
  CDesignEditor& operator=(const CDesignEditor&) = delete;

  DesignBase* GetDesign() const override { return m_Design; }
  IEditor* GetCurrentEditor() const override { return m_CurrentEditor; }
  // Not owned.
  void SetCurrentEditor(IEditor* editor) { m_CurrentEditor = editor; }
  CVariableList& GetLocalVariables() override { return m_Local; }
  const CVariableList& GetLocalVariables() const override { return m_Local; }
  CVariableList& GetIndexedVariables() override { return m_Indexed; }
  const CVariableList& GetIndexedVariables() const override { return m_Indexed; }
  const IVariableServer* GetVariableServer() const override { return this; }
  void OnBeforeWrite() override { ++m_WriteNotifications; }
  // How many times OnBeforeWrite was called.
  int GetWriteNotifications() const { return m_WriteNotifications; }

  CDatasetList& GetDatasets() { return m_Datasets; }
  const CDatasetList& GetDatasets() const { return m_Datasets; }
  int AddDataset(AString& name, AString& error, const ScriptArgInfo& args, IDesignEditorInstance* inst) override;
  int EditDataset(AString& name, AString& error, const ScriptArgInfo& oldArgs, const ScriptArgInfo& newArgs,
                  IDesignEditorInstance* inst) override;
  int DeleteDataset(AString& error, const AString& name, IDesignEditorInstance* inst) override;

private:
  // Local variables first, then indexed ones.
  const Value* FindVariable(const AString& name) const override;
  void GetVariableNames(std::vector<AString>& out) const override;

  DesignBase* m_Design;
  IEditor* m_CurrentEditor = nullptr;
  CVariableList m_Local;
  CVariableList m_Indexed;
  int m_WriteNotifications = 0;
  CDatasetList m_Datasets;
};

// The editor instance of one design instance: owned by the instance.
class CDesignEditorInstance : public IDesignEditorInstance {
public:
  CDesignEditorInstance(IDesignInstance* instance, IDesignEditor* editor) : m_Instance(instance), m_Editor(editor) {}
  IDesignInstance* GetIDesignInstance() const override { return m_Instance; }
  IDesignEditor* GetIDesignEditor() const override { return m_Editor; }
  void SetIDesignEditor(IDesignEditor* editor) { m_Editor = editor; }

private:
  IDesignInstance* m_Instance;
  IDesignEditor* m_Editor;
};
