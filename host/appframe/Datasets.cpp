/*
 * Converts datasets between script arguments and point lists, and carries out their edits as
 * undoable commands. An editor operation parses its arguments, builds one CEditDatasetCmd on the
 * editor's own list and hands it to the project to execute. DoIt makes its checks first, then
 * registers the list for undo, then changes it. The command can also give its edit back as script
 * arguments, with the record in the form that ReadDatasetArgument accepts.
 */
#include "host/appframe/Datasets.h"

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignEditor.h"
#include "host/appframe/Project.h"
#include "host/plinth/Block.h"
#include "host/viewkit/DatasetCommandInfo.h"
#include "host/viewkit/ScriptArgInfo.h"

namespace {
constexpr int k_DesignDatasetInfo = 57302;
}

// Refuses null or an object of another type and leaves the list unchanged; otherwise the whole map
// is replaced, not merged.
bool CDatasetList::AssignFrom(const MUndoableObject* other) {
  auto* o = dynamic_cast<const CDatasetList*>(other);
  if (!o) return false;
  m_Sets = o->m_Sets;
  return true;
}

const Dataset* CDatasetList::Find(const AString& name) const {
  auto it = m_Sets.find(name);
  return it == m_Sets.end() ? nullptr : &it->second;
}

bool ReadDatasetArgument(const ScriptArgInfo& args, Dataset& out, AString& error) {
  if (args.GetErrorCode() != kCmdSuccess) {
    error = args.GetErrorText();
    return false;
  }
  // Filled apart from `out`, so a failure at, say, the third coordinate leaves the caller's
  // dataset as it was. An empty coordinate list is accepted and gives a dataset without points.
  Dataset d;
  d.name = args.GetName();
  if (d.name.empty()) {
    error = L"The dataset has no name.";
    return false;
  }
  const ScriptArgInfo* coords = args.GetElementByName(L"Coordinates");
  if (!coords) {
    error = L"The dataset '" + d.name + L"' has no coordinates.";
    return false;
  }
  for (const ScriptArgInfo& c : coords->GetElements()) {
    const ScriptArgInfo* x = c.GetElementByName(L"X");
    const ScriptArgInfo* y = c.GetElementByName(L"Y");
    std::pair<double, double> p;
    if (!x || !y || !x->GetValue(p.first) || !y->GetValue(p.second)) {
      error = L"A coordinate of the dataset '" + d.name + L"' has no numeric X and Y.";
      return false;
    }
    d.points.push_back(p);
  }
  out = std::move(d);
  return true;
}

// The dataset's name becomes the name of the outer block, which is where ReadDatasetArgument looks
// for it. Points keep their order: (1, 0.5) and (2, 0.7) become two Coordinate blocks.
ScriptArgInfo MakeDatasetArgument(const Dataset& d) {
  io::CBlock coords(L"Coordinates");
  for (const auto& [x, y] : d.points) {
    io::CBlock c(L"Coordinate");
    c << io::CBlock_named_value(L"X", io::CBlock_value(x)) << io::CBlock_named_value(L"Y", io::CBlock_value(y));
    coords << std::move(c);
  }
  io::CBlock block(d.name);
  block << std::move(coords);
  return ScriptArgInfo(block);
}

CEditDatasetCmd::CEditDatasetCmd(IProject* project, IDesignEditorInstance* instance, CDatasetList* list, Kind kind,
                                 const AString& oldName, const Dataset& dataset)
    : QuorraCommand(project, instance), m_List(list), m_Kind(kind), m_OldName(oldName), m_Dataset(dataset) {}

bool CEditDatasetCmd::DoIt() {
  if (!m_List) {
    SetErrorInfo(kCmdFailure, L"The design has no datasets.");
    return false;
  }
  if (m_Kind != k_Add && !m_List->Find(m_OldName)) {
    SetErrorInfo(kCmdFailure, L"There is no dataset named '" + m_OldName + L"'.");
    return false;
  }
  // An add comes with an empty old name, so its name is looked up. An edit that keeps its name
  // skips the lookup, as it would find itself. Renaming ds1 to ds2 is refused while ds2 exists.
  if (m_Kind != k_Delete && m_Dataset.name != m_OldName && m_List->Find(m_Dataset.name)) {
    SetErrorInfo(kCmdFailure, L"A dataset named '" + m_Dataset.name + L"' already exists.");
    return false;
  }
  // Stands after the checks and before the first change, so a refused command registers nothing
  // and the list is handed over in its old state.
  AddObjectToUndo(m_List);
  auto info = std::make_unique<DatasetCommandInfo>();
  // The map is keyed by name, so a rename must take the old entry out or the dataset would stay
  // under both names. The info then names both ds1 and ds2.
  if (m_Kind != k_Add) {
    m_List->Remove(m_OldName);
    info->AddEditedDataset(m_OldName);
  }
  if (m_Kind != k_Delete) {
    m_List->Set(m_Dataset);
    info->AddEditedDataset(m_Dataset.name);
  }
  AddInfo(k_DesignDatasetInfo, std::move(info));
  return true;
}

AString CEditDatasetCmd::GetUndoString() const {
  return m_Kind == k_Add ? L"Add Dataset" : m_Kind == k_Edit ? L"Edit Dataset" : L"Delete Dataset";
}

AString CEditDatasetCmd::GetScriptCommand() const {
  return m_Kind == k_Add ? L"AddDataset" : m_Kind == k_Edit ? L"EditDataset" : L"DeleteDataset";
}

void CEditDatasetCmd::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  if (m_Kind == k_Delete) {
    args.emplace_back(m_OldName, L"");
    return;
  }
  // The old name goes before the new record, the order of oldArgs and newArgs in EditDataset.
  if (m_Kind == k_Edit) args.emplace_back(m_OldName, L"");
  args.push_back(MakeDatasetArgument(m_Dataset));
}

// ---- the design editor's dataset operations

namespace {
IProject* GetProjectOf(DesignBase* design) { return design ? design->GetIProject() : nullptr; }

int RunDatasetCmd(IDesignEditorInstance*, std::unique_ptr<CEditDatasetCmd> cmd, AString& error) {
  IProject* project = cmd->GetProject();
  if (!project) {
    error = L"The design belongs to no project.";
    return kCmdFailure;
  }
  CEditDatasetCmd* raw = cmd.get();  // the executor keeps a refused command until the next one
  if (project->ExecuteCommand(std::move(cmd))) return kCmdSuccess;
  error = raw->GetErrorText();
  // A refusal that set no code of its own still comes back as a failure.
  return raw->GetErrorCode() != kCmdSuccess ? raw->GetErrorCode() : kCmdFailure;
}
}  // namespace

int CDesignEditor::AddDataset(AString& name, AString& error, const ScriptArgInfo& args, IDesignEditorInstance* inst) {
  Dataset d;
  if (!ReadDatasetArgument(args, d, error)) return kCmdFailure;
  // Set before the command runs, so the caller has the name even when the command is refused.
  name = d.name;
  auto cmd = std::make_unique<CEditDatasetCmd>(GetProjectOf(m_Design), inst, &m_Datasets, CEditDatasetCmd::k_Add, AString(), d);
  return RunDatasetCmd(inst, std::move(cmd), error);
}

int CDesignEditor::EditDataset(AString& name, AString& error, const ScriptArgInfo& oldArgs, const ScriptArgInfo& newArgs,
                               IDesignEditorInstance* inst) {
  Dataset d;
  // The dataset to edit: its record (named by it) or its name as text.
  AString oldName = oldArgs.GetName();
  if (oldName.empty()) oldArgs.GetValue(oldName);
  if (oldName.empty()) {
    error = L"The dataset to edit has no name.";
    return kCmdFailure;
  }
  if (!ReadDatasetArgument(newArgs, d, error)) return kCmdFailure;
  name = d.name;
  auto cmd = std::make_unique<CEditDatasetCmd>(GetProjectOf(m_Design), inst, &m_Datasets, CEditDatasetCmd::k_Edit, oldName, d);
  return RunDatasetCmd(inst, std::move(cmd), error);
}

int CDesignEditor::DeleteDataset(AString& error, const AString& name, IDesignEditorInstance* inst) {
  auto cmd = std::make_unique<CEditDatasetCmd>(GetProjectOf(m_Design), inst, &m_Datasets, CEditDatasetCmd::k_Delete, name, Dataset());
  return RunDatasetCmd(inst, std::move(cmd), error);
}
