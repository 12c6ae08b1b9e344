// Datasets: named lists of (x, y) points that expressions of a design can
// refer to, and the undoable commands that add, edit and delete them.
//
// Script form of a dataset (AddDataset / EditDataset), a record:
//   ds_loss{Coordinates: Coordinates{Coordinate: Coordinate{X: 1, Y: 0.5}, ...}}
//
//   CDatasetList& sets = editor.GetDatasets();
//   AString name, error;
//   if (editor.AddDataset(name, error, ScriptArgInfo(variant, L""), inst) != 0) ...
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/UndoableObject.h"
#include "host/viewkit/QuorraCommand.h"

class IDesignEditorInstance;
class IProject;
class ScriptArgInfo;

struct Dataset {
  AString name;
  std::vector<std::pair<double, double>> points;
  friend bool operator==(const Dataset&, const Dataset&) = default;
};

// The datasets of a design, in name order (exact names, any characters).
class CDatasetList : public MUndoableObject {
public:
  std::unique_ptr<MUndoableObject> Clone() const override { return std::make_unique<CDatasetList>(*this); }
  bool AssignFrom(const MUndoableObject* other) override;
  const Dataset* Find(const AString& name) const;
  // Adds or replaces.
  void Set(const Dataset& d) { m_Sets[d.name] = d; }
  bool Remove(const AString& name) { return m_Sets.erase(name) != 0; }
  const std::map<AString, Dataset>& GetAll() const { return m_Sets; }
  friend bool operator==(const CDatasetList& a, const CDatasetList& b) { return a.m_Sets == b.m_Sets; }

private:
  std::map<AString, Dataset> m_Sets;
};

// Reads a dataset from its script form; false with `error` for anything
// else (no name, no coordinates, a coordinate without numeric X and Y).
bool ReadDatasetArgument(const ScriptArgInfo& args, Dataset& out, AString& error);
// The script form of a dataset.
ScriptArgInfo MakeDatasetArgument(const Dataset& d);

// One undoable edit of a design's datasets: add (no old name), edit (both)
// or delete (no new dataset). Fails with 515 and a text for a name that is
// taken (add, rename) or missing (edit, delete); nothing changes then.
class CEditDatasetCmd : public QuorraCommand {
public:
  enum Kind { k_Add, k_Edit, k_Delete };
  CEditDatasetCmd(IProject* project, IDesignEditorInstance* instance, CDatasetList* list, Kind kind,
                  const AString& oldName, const Dataset& dataset);
  bool DoIt() override;
  AString GetUndoString() const override;
  AString GetScriptCommand() const override;
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;

private:
  CDatasetList* m_List;
  Kind m_Kind;
  AString m_OldName;
  Dataset m_Dataset;
};
