// The design's script back end: every call with its code and text, and the
// editing calls undone, redone and replayed from their recorded script line.
#include "kessel/design/EMDesignComBase.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "host/appframe/QuorraApp.h"
#include "host/plinth/Assert.h"
#include "host/viewassets/PropServer.h"
#include "host/viewkit/CommandExecutor.h"
#include "host/viewkit/ScriptArgInfo.h"
#include "kessel/KesselInit.h"
#include "kessel/boundary/testing/TestBoundaryModule.h"
#include "kessel/design/DesignSettingsData.h"
#include "kessel/design/testing/DesignTestSupport.h"

using namespace designtest;

namespace {

namespace fs = std::filesystem;

// A port whose two properties a command can save and restore.
struct PortState : MUndoableObject {
  // The two defaults are the starting values the cases below change, so a case has to write
  // something other than "Port1" or "2mm" to show a difference.
  AString name = L"Port1";
  AString width = L"2mm";
  // A copy of both strings, so the saved state stays as it was while the live port goes on
  // changing.
  std::unique_ptr<MUndoableObject> Clone() const override { return std::make_unique<PortState>(*this); }
  // Any other kind of object, or null, gives false and leaves both fields untouched; the cast is
  // checked before the first assignment.
  bool AssignFrom(const MUndoableObject* o) override {
    auto* p = dynamic_cast<const PortState*>(o);
    if (!p) return false;
    name = p->name;
    width = p->width;
    return true;
  }
};

// A module that is a script object and serves one port's properties on tab 2.
class PortModule : public BaseModule, public IDispatch, public IPropServer {
public:
  explicit PortModule(DesignBase* d) : BaseModule(d, 42, L"Ports") {}
  // The match is on the bare port name. Scripts write "Ports:Port1", where "Ports" is the module
  // name given to the constructor, so "Ports:Port9" finds no server here and the call that named
  // it is refused.
  IPropServer* GetIPropServer(const AString& server) override { return server == L"Port1" ? this : nullptr; }
  // Only tab 2 has properties. Scripts reach it as "Tab2", and one case below reaches it as
  // "PortTab"; for other tabs the list is left as it came and false is returned.
  bool GetAllProps(PropList& list, IDesignEditorInstance*, int tab) override {
    if (tab != 2) return false;
    list.AddTextProp(L"Name", port.name, PropFlagSet{});
    list.AddTextProp(L"Width", port.width, PropFlagSet{});
    // The one property built with a flag set that is not empty. The read-only case below tries to
    // write it and expects a refusal, so the flag must stay for that case to mean anything.
    list.AddTextProp(L"Kind", L"Wave", PropFlagSet{3});
    return true;
  }
  // Entries that carry no real change are skipped, so a list made only of such entries returns
  // false and puts nothing on the command's undo list.
  bool ChangeAllProps(const std::vector<PropChange>& changes, QuorraCommand* cmd, int tab) override {
    bool changed = false;
    for (const PropChange& c : changes) {
      if (!c.IsChanged()) continue;
      // Has to come before the two assignments: the command must get hold of the port while it
      // still has its old name and width, or undo would have nothing older to go back to.
      cmd->AddObjectToUndo(&port);
      if (c.GetName() == L"Name") port.name = c.GetProperty().GetValue();
      if (c.GetName() == L"Width") port.width = c.GetProperty().GetValue();
      changed = true;
    }
    return changed;
  }
  // The same text the cases pass as the property server, module name first and port name after the
  // colon.
  AString GetUniqueNameForServer() const override { return L"Ports:Port1"; }
  // Public so that the fixture's Snapshot can read the port directly, without going through the
  // property calls being tested.
  PortState port;
};

// An editor that is its own script object. The SetActiveEditor cases look for it by the exact name
// "3D Modeler" and expect 536 for the name "Schematic".
class ScriptEditor : public IEditor, public IDispatch {
public:
  AString GetEditorName() const override { return L"3D Modeler"; }
  IDispatch* GetIDispatch(IDesignInstance*) override { return this; }
};

// Settings of a product that lets materials be overridden.
class OverrideSettings : public CDesignSettingsData {
public:
  // The two settings cases depend on this answer, since they switch the material override on and
  // off and expect the switch to take effect.
  bool SupportsMaterialOverride() const override { return true; }

protected:
  // Returns the derived type, so that an empty settings object made from this one also supports
  // the override.
  std::unique_ptr<CDesignSettingsData> MakeEmpty() const override { return std::make_unique<OverrideSettings>(); }
};

// Everything the editing calls can change, compared field by field.
struct State {
  // The fields are copies, not references into the design, so a state taken before a call can
  // still be compared after the design has changed.
  AString designName, instanceName;
  CVariableList local, project;
  CDatasetList datasets;
  AString portName, portWidth;
  bool allowOverride = false;
  // A field added to State must be added here and in Snapshot as well. If it is missed here, a
  // call that fails to restore it would still pass the undo and redo checks.
  bool operator==(const State& o) const {
    return designName == o.designName && instanceName == o.instanceName && local == o.local && project == o.project &&
           datasets == o.datasets && portName == o.portName && portWidth == o.portWidth &&
           allowOverride == o.allowOverride;
  }
};

class ComBase : public ::testing::Test {
protected:
  // Builds one project with a single design, holding one module, one instance, one editor, a
  // variable of each scope and an output variable. The application and the global desktop are set
  // up before the design is created.
  void SetUp() override {
    InitializeKessel(&app);
    SetGlobalIDesktop(&desktop);
    desktop.SetMessageManager(app.GetMessageManager());
    // The project side takes over the new design, and the fixture keeps only a borrowed pointer.
    // The same goes for the module and the instance added next. The cast relies on TestFactory
    // making a TestDesign.
    design = static_cast<TestDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"D")));
    ports = static_cast<PortModule*>(design->AddModule(std::make_unique<PortModule>(design)));
    // The instance starts with the same name as the design, "D". The rename cases pass "D" as the
    // old name, and Snapshot records both names so that undo has to bring back both.
    instance = static_cast<TestInstance*>(design->AddInstance(std::make_unique<TestInstance>(design, L"D")));
    design->GetDesignEditor().SetCurrentEditor(&editor);
    // The design's variable is plain "w", while the project's one starts with a dollar sign. The
    // SetVariableValue cases use one call for both, so the name alone tells it which list to
    // change.
    design->GetDesignEditor().GetLocalVariables().SetVariable(L"w", Value(L"2mm", Units::kNoUnits));
    project.GetDesignMgr()->GetProjectVariables().SetVariable(L"$len", Value(L"10mm", Units::kNoUnits));
    design->GetOutputVariables().emplace_back(1, L"Gain", L"S11*2");
  }
  // The desktop and the application are members, and the test framework destroys them only after
  // TearDown. The globals are cleared here so that they do not point at dead objects in between.
  void TearDown() override {
    SetGlobalIDesktop(nullptr);
    InitializeKessel(nullptr);
  }
  // Reads the objects directly and not through the script calls, so an error in a getter of the
  // back end cannot hide an error in a setter. The override flag comes from the fixture's own
  // settings object, which is the one the settings cases pass in.
  State Snapshot() const {
    State s;
    s.designName = design->GetName();
    s.instanceName = instance->GetName();
    s.local = design->GetDesignEditor().GetLocalVariables();
    s.project = project.GetDesignMgr()->GetProjectVariables();
    s.datasets = design->GetDesignEditor().GetDatasets();
    s.portName = ports->port.name;
    s.portWidth = ports->port.width;
    s.allowOverride = settings.GetAllowMaterialOverride();
    return s;
  }
  // The pointer belongs to the executor's history. Whatever is needed from the command should be
  // copied before another call changes that history.
  QuorraCommand* Last() { return project.GetCommandExecutor().GetLastCommand(); }
  // Replays a recorded script line through the back end.
  QuorraCommandError Replay(const AString& command, const std::vector<ScriptArgInfo>& args) {
    // Turns argument i back into the value a script would pass. The checks are EXPECT and not
    // ASSERT because a lambda that returns a value cannot use ASSERT; an index past the recorded
    // arguments throws from at().
    auto variant = [&](size_t i) {
      Variant v;
      EXPECT_TRUE(args.at(i).ExportVariant(v, false));
      return v;
    };
    auto text = [&](size_t i) {
      AString t;
      EXPECT_TRUE(args.at(i).GetValue(t));
      return t;
    };
    // There is no branch for SetPropertyValue or SetVariableValue, because both are recorded as
    // "ChangeProperty" and are replayed through this one.
    if (command == L"ChangeProperty") return EMDesignComBase::ChangeProperty(instance, variant(0));
    if (command == L"AddDataset") return EMDesignComBase::AddDataset(instance, variant(0), nullptr);
    // The recorded arguments are the old name as text and then the new dataset as a record. The
    // call takes the name as a Variant, so the text is wrapped again.
    if (command == L"EditDataset") return EMDesignComBase::EditDataset(instance, Variant(text(0)), variant(1), nullptr);
    if (command == L"DeleteDataset") return EMDesignComBase::DeleteDataset(instance, text(0));
    if (command == L"RenameDesignInstance") return EMDesignComBase::RenameDesignInstance(instance, text(0), text(1));
    // Serves both settings cases: SetAllowMaterialOverride is also recorded as a whole settings
    // record, not as a single flag.
    if (command == L"SetDesignSettings") return EMDesignComBase::SetDesignSettingsData(&settings, instance, variant(0));
    // A new command added to the case table without a branch above fails the test by name and does
    // not pass unnoticed.
    ADD_FAILURE() << "no replay for " << command.ToUtf8();
    return kCmdFailure;
  }

  // Members are destroyed in reverse order, so the project and its design go before the factory,
  // the desktop and the application. The three raw pointers below are borrowed from the project.
  QuorraApp app;
  QuorraDesktop desktop;
  TestFactory factory;
  QuorraProject project{L"P"};
  TestDesign* design = nullptr;
  TestInstance* instance = nullptr;
  PortModule* ports = nullptr;
  ScriptEditor editor;
  OverrideSettings settings;
};

// Builds the nested record a script passes for a dataset. With "ds_new" and the points (1,2) and
// (3,4) it gives a record "ds_new" holding one "Coordinates" record, which holds two "Coordinate"
// records: X=1, Y=2 and X=3, Y=4.
Variant DatasetArg(const AString& name, std::vector<std::pair<double, double>> pts) {
  // A list of pairs and not a map, because every entry has the same name "Coordinate" and the
  // order of the points matters.
  std::vector<std::pair<AString, Variant>> coords;
  for (auto [x, y] : pts)
    coords.emplace_back(L"Coordinate", Variant::MakeRecord(L"Coordinate", {{L"X", Variant(x)}, {L"Y", Variant(y)}}));
  // The dataset's name is the name of the outer record, not a field in it. A plain text value
  // therefore carries no name, which is what the damaged AddDataset case expects to be told.
  return Variant::MakeRecord(name, {{L"Coordinates", Variant::MakeRecord(L"Coordinates", std::move(coords))}});
}

// Builds the smallest ChangeProperty argument: one tab, one server and one property. "Tab2",
// "Ports:Port1", "Width" and "3mm" give AllTabs, then Tab2, which holds the PropServers array with
// that server and a ChangedProps record where Width has the Value "3mm".
Variant ChangeArgs(const AString& tab, const AString& server, const AString& prop, const Variant& value) {
  return Variant::MakeRecord(
      L"AllTabs",
      {{tab, Variant::MakeRecord(tab, {{L"PropServers", Variant::MakeArray({Variant(server)})},
                                       {L"ChangedProps", Variant::MakeRecord(L"ChangedProps",
                                                                              {{prop, Variant::MakeRecord(prop, {{L"Value", value}})}})}})}});
}

// The cases share one design and run in table order. Each pass ends with the replayed change in
// place, so the next case starts from there: the port's width goes from 2mm to 3mm, then 5mm, then
// 4mm. A case that writes the value already present fails the check that something changed.
TEST_F(ComBase, EditingCallsUndoRedoAndReplayToTheSameState) {
  struct Case {
    const char* what;
    std::function<QuorraCommandError()> call;
    // The command name expected in the recorded line, which can differ from the call made: the
    // property and variable setters all expect "ChangeProperty".
    const wchar_t* scriptCommand;
  };
  // The lambdas capture the fixture by reference and run later, inside the loop, so each sees the
  // state the cases before it have left.
  const std::vector<Case> cases = {
      {"ChangeProperty", [&] { return EMDesignComBase::ChangeProperty(instance, ChangeArgs(L"Tab2", L"Ports:Port1", L"Width", Variant(L"3mm"))); }, L"ChangeProperty"},
      {"ChangeProperty by tab name", [&] { return EMDesignComBase::ChangeProperty(instance, ChangeArgs(L"PortTab", L"Ports:Port1", L"Name", Variant(L"Feed"))); }, L"ChangeProperty"},
      {"ChangeProperty renamed", [&] {
         // The call is given "OldTab" with a map to "Tab2". Replay passes no such map, so the
         // recorded line has to work without it for the final state check to pass.
         std::map<AString, AString> renames{{L"OldTab", L"Tab2"}};
         return EMDesignComBase::ChangeProperty(instance, ChangeArgs(L"OldTab", L"Ports:Port1", L"Width", Variant(L"5mm")), renames); }, L"ChangeProperty"},
      {"SetPropertyValue", [&] { return EMDesignComBase::SetPropertyValue(instance, L"Tab2", L"Ports:Port1", L"Width", L"4mm"); }, L"ChangeProperty"},
      {"SetVariableValue of the design", [&] { return EMDesignComBase::SetVariableValue(instance, L"w", L"3mm"); }, L"ChangeProperty"},
      {"SetVariableValue new", [&] { return EMDesignComBase::SetVariableValue(instance, L"h", L"1mm"); }, L"ChangeProperty"},
      {"SetVariableValue of the project", [&] { return EMDesignComBase::SetVariableValue(instance, L"$len", L"12mm"); }, L"ChangeProperty"},
      {"AddDataset", [&] {
         AString name;
         // Besides the state, this case checks that the name is handed back. The replay passes
         // null in its place, so both ways of calling are covered.
         QuorraCommandError c = EMDesignComBase::AddDataset(instance, DatasetArg(L"ds_new", {{1, 2}, {3, 4}}), &name);
         EXPECT_EQ(name, AString(L"ds_new"));
         return c; }, L"AddDataset"},
      {"EditDataset", [&] { return EMDesignComBase::EditDataset(instance, Variant(L"ds_loss"), DatasetArg(L"ds_loss2", {{0, 1}}), nullptr); }, L"EditDataset"},
      {"DeleteDataset non-ASCII", [&] { return EMDesignComBase::DeleteDataset(instance, L"ds_\u03b5r_\u6e29\u5ea6"); }, L"DeleteDataset"},
      {"RenameDesignInstance", [&] { return EMDesignComBase::RenameDesignInstance(instance, L"D", L"Antenna"); }, L"RenameDesignInstance"},
      {"SetAllowMaterialOverride", [&] { return EMDesignComBase::SetAllowMaterialOverride(&settings, instance, 1); }, L"SetDesignSettings"},
      {"SetDesignSettingsData", [&] {
         OverrideSettings edited;
         // Taking the opposite of the current flag makes this case a real change whatever the case
         // before it left behind.
         edited.SetAllowMaterialOverride(!settings.GetAllowMaterialOverride());
         Variant v;
         // Exporting the edited settings gives a record of the same form as a recorded script
         // line, so the call gets what a script would pass.
         EXPECT_TRUE(ScriptArgInfo(edited).ExportVariant(v, false));
         return EMDesignComBase::SetDesignSettingsData(&settings, instance, v); }, L"SetDesignSettings"},
  };
  // Two datasets whose names differ only outside ASCII: the right one goes.
  AString err, n;
  auto& ed = design->GetDesignEditor();
  // The EditDataset case needs this one; it replaces it with "ds_loss2". These adds are ASSERT
  // checks because the loop cannot mean anything without the datasets.
  ASSERT_EQ(ed.AddDataset(n, err, ScriptArgInfo(DatasetArg(L"ds_loss", {{0, 0}}), AString()), instance->GetIDesignEditorInstance()), 0) << err.ToUtf8();
  ASSERT_EQ(ed.AddDataset(n, err, ScriptArgInfo(DatasetArg(L"ds_\u03b5r_\u6e29\u5ea6", {{0, 0}}), AString()), instance->GetIDesignEditorInstance()), 0);
  // The name the non-ASCII one would become if each character outside ASCII were turned into a
  // question mark. If the delete case or its replay narrowed the name on the way, this dataset
  // would be the one removed.
  ASSERT_EQ(ed.AddDataset(n, err, ScriptArgInfo(DatasetArg(L"ds_?r_??", {{0, 0}}), AString()), instance->GetIDesignEditorInstance()), 0);
  // Leaves the history empty, so that the undo calls in the loop act on the commands of the cases
  // and not on the preparation above.
  project.GetCommandExecutor().ClearHistory();

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const State before = Snapshot();
    // Stops the whole test on a failure, since every later case builds on the state this one
    // should have made.
    ASSERT_EQ(c.call(), kCmdSuccess) << desktop.GetLastScriptErrorText().ToUtf8();
    const State after = Snapshot();
    // Without this check a call that did nothing would pass all the comparisons below.
    EXPECT_FALSE(after == before);
    QuorraCommand* cmd = Last();
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->GetRecordedScriptCommand(), AString(c.scriptCommand));
    // The command name and the arguments are copied here, before undo, redo and the replay change
    // the history that cmd points into.
    const AString command = cmd->GetRecordedScriptCommand();
    const std::vector<ScriptArgInfo> args = cmd->GetRecordedScriptArguments();

    EXPECT_EQ(EMDesignComBase::Undo(instance), kCmdSuccess);
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(EMDesignComBase::Redo(instance), kCmdSuccess);
    EXPECT_TRUE(Snapshot() == after);
    // The second undo shows that a redone command can be undone again. It also puts back the
    // earlier state, so the replay below has to make the change itself.
    EXPECT_EQ(EMDesignComBase::Undo(instance), kCmdSuccess);
    EXPECT_TRUE(Snapshot() == before);

    // The recorded line, played back, makes the same state.
    EXPECT_EQ(Replay(command, args), kCmdSuccess) << desktop.GetLastScriptErrorText().ToUtf8();
    // The design stays in this state for the next case.
    EXPECT_TRUE(Snapshot() == after);
  }
  // The look-alike dataset must have outlived the delete, its undo and redo, and the replay.
  EXPECT_EQ(design->GetDesignEditor().GetDatasets().Find(L"ds_?r_??")->name, AString(L"ds_?r_??"));
}

// A script's "ChangeProperty" names a boundary as "BoundarySetup:<name>": the
// design finds it through its boundary module, and the change is undoable.
TEST_F(ComBase, ChangePropertyReachesABoundaryOfTheBoundaryModule) {
  auto* boundaries = static_cast<bndtest::CTestBoundaryModule*>(
      design->AddModule(std::make_unique<bndtest::CTestBoundaryModule>(design, nullptr, 0)));
  // The manager is put in place before any boundary is created, because the boundaries are made
  // through it and then added to the module.
  boundaries->SetManager(std::make_unique<bndtest::CTestBoundaryMgr>(nullptr));
  CBoundaryMgr* store = boundaries->GetManagerForEdit();
  // Regions need no assignment, so this design needs no model.
  CBoundary* ground = store->CreateBoundary(bndtest::kRegionOnly, new CEntityIDList, L"Ground");
  boundaries->AddBoundary(ground, nullptr);
  boundaries->AddBoundary(store->CreateBoundary(bndtest::kRegionOnly, new CEntityIDList, L"Shield"), nullptr);
  boundaries->DoSynchronize(nullptr);
  // Both boundaries have been added and synchronized by now. This is an ASSERT because the rest of
  // the test goes through this lookup.
  ASSERT_NE(design->GetIPropServer(L"BoundarySetup:Ground"), nullptr);
  // The design must give back the module's own object for the boundary, not a copy, or a change
  // made through it would not reach the module.
  EXPECT_EQ(design->GetIPropServer(L"BoundarySetup:Ground"), boundaries->GetUIBoundaryByNameForEdit(L"Ground"));
  EXPECT_EQ(design->GetIPropServer(L"BoundarySetup:Nowhere"), nullptr);
  // Only the prefix "BoundarySetup" leads to a boundary; a different prefix with a valid boundary
  // name finds nothing.
  EXPECT_EQ(design->GetIPropServer(L"Boundaries:Ground"), nullptr);

  ASSERT_EQ(EMDesignComBase::ChangeProperty(instance, ChangeArgs(L"Tab3", L"BoundarySetup:Ground", L"Name", Variant(L"Earth"))),
            kCmdSuccess)
      << desktop.GetLastScriptErrorText().ToUtf8();
  // The pointer taken at creation is used through the whole test, so the rename, its undo and its
  // redo are all expected to work on that same boundary object.
  EXPECT_EQ(ground->GetName(), AString(L"Earth"));
  ASSERT_NE(Last(), nullptr);
  EXPECT_EQ(Last()->GetRecordedScriptCommand(), AString(L"ChangeProperty"));
  // The lookup follows the new name at once, and the old name stops working.
  EXPECT_EQ(design->GetIPropServer(L"BoundarySetup:Earth"), boundaries->GetUIBoundaryByNameForEdit(L"Earth"));
  EXPECT_EQ(design->GetIPropServer(L"BoundarySetup:Ground"), nullptr);

  EXPECT_EQ(EMDesignComBase::Undo(instance), kCmdSuccess);
  EXPECT_EQ(ground->GetName(), AString(L"Ground"));
  EXPECT_EQ(EMDesignComBase::Redo(instance), kCmdSuccess);
  EXPECT_EQ(ground->GetName(), AString(L"Earth"));
  // Ends on an undo so that the boundary is "Ground" again, which is the name the refused calls
  // below use to reach it.
  EXPECT_EQ(EMDesignComBase::Undo(instance), kCmdSuccess);

  // A name another boundary holds is refused and changes nothing; so is a
  // boundary the module does not have.
  EXPECT_NE(EMDesignComBase::ChangeProperty(instance, ChangeArgs(L"Tab3", L"BoundarySetup:Ground", L"Name", Variant(L"shield"))),
            kCmdSuccess);
  // The other boundary is "Shield" and the request was "shield", so names that differ only in case
  // count as the same name here.
  EXPECT_EQ(ground->GetName(), AString(L"Ground"));
  EXPECT_NE(EMDesignComBase::ChangeProperty(instance, ChangeArgs(L"Tab3", L"BoundarySetup:Nowhere", L"Name", Variant(L"X"))),
            kCmdSuccess);
  // The commands are dropped while the design and the boundaries they worked on still exist.
  project.GetCommandExecutor().ClearHistory();
}

// Each case gives a call, the code it must return and the text the desktop must hold afterwards.
// The results go into the four locals below, which the lambdas capture by reference and which are
// looked at again after the loop.
TEST_F(ComBase, EveryCallAnswersItsCodeAndText) {
  IDispatch* object = nullptr;
  AString text;
  // Starts at -1, so a call that never writes its answer can be told from one that answers 0 or 1.
  int flag = -1;
  Variant out;
  struct Case {
    const char* what;
    std::function<QuorraCommandError()> call;
    QuorraCommandError code;
    // An empty text has two meanings: for a call that succeeds the desktop's text must be empty,
    // while for a call that fails the text is not checked.
    AString text;
  };
  // The order matters. The undo and redo cases need an empty history, so the rename cases before
  // them must leave no command behind. "CreateReport again" needs the report made just above it,
  // and the linked data case must be the last one to run a command.
  const std::vector<Case> cases = {
      {"GetModule found", [&] { return EMDesignComBase::GetModule(instance, L"Ports", &object); }, 0, L""},
      {"GetModule missing", [&] { return EMDesignComBase::GetModule(instance, L"Nope", &object); }, 536, L"The module 'Nope' was not found."},
      {"SetActiveEditor found", [&] { return EMDesignComBase::SetActiveEditor(instance, L"3D Modeler", &object); }, 0, L""},
      {"SetActiveEditor missing", [&] { return EMDesignComBase::SetActiveEditor(instance, L"Schematic", &object); }, 536, L"The editor 'Schematic' was not found."},
      {"Rename of another name does nothing", [&] { return EMDesignComBase::RenameDesignInstance(instance, L"Other", L"X"); }, 0, L""},
      {"Rename to a bad name", [&] { return EMDesignComBase::RenameDesignInstance(instance, L"D", L"a/b"); }, 515, L"The design name 'a/b' holds a character that names cannot hold."},
      {"Rename to an empty name", [&] { return EMDesignComBase::RenameDesignInstance(instance, L"D", L""); }, 515, L"A design name cannot be empty."},
      {"Undo with nothing to undo", [&] { return EMDesignComBase::Undo(instance); }, 515, L""},
      {"Redo with nothing to redo", [&] { return EMDesignComBase::Redo(instance); }, 515, L""},
      {"GetVariableValue", [&] { return EMDesignComBase::GetVariableValue(instance, L"w", &text); }, 0, L""},
      {"GetVariableValue missing", [&] { return EMDesignComBase::GetVariableValue(instance, L"q", &text); }, 515, L"The variable 'q' was not found."},
      {"SetVariableValue bad value", [&] { return EMDesignComBase::SetVariableValue(instance, L"w", L"3 +* mm"); }, 515, L""},
      {"GetPropertyValue", [&] { return EMDesignComBase::GetPropertyValue(instance, L"Tab2", L"Ports:Port1", L"Width", &text); }, 0, L""},
      {"GetPropertyValue missing", [&] { return EMDesignComBase::GetPropertyValue(instance, L"Tab2", L"Ports:Port1", L"Height", &text); }, 515, L"The property 'Height' was not found."},
      {"SetPropertyValue read-only", [&] { return EMDesignComBase::SetPropertyValue(instance, L"Tab2", L"Ports:Port1", L"Kind", L"x"); }, 515, L"The property 'Kind' is read-only."},
      {"SetPropertyValue no server", [&] { return EMDesignComBase::SetPropertyValue(instance, L"Tab2", L"Ports:Port9", L"Width", L"x"); }, 515, L"The property server 'Ports:Port9' was not found."},
      {"GetProperties", [&] { return EMDesignComBase::GetProperties(instance, L"Tab2", L"Ports:Port1", &out); }, 0, L""},
      {"GetVariables", [&] { return EMDesignComBase::GetVariables(instance, &out); }, 0, L""},
      {"ChangeProperty wrong kind", [&] { return EMDesignComBase::ChangeProperty(instance, Variant(3)); }, 515, L"ChangeProperty expects the record \"NAME:AllTabs\" with at least one tab."},
      {"ChangeProperty no servers", [&] { return EMDesignComBase::ChangeProperty(instance, Variant::MakeRecord(L"AllTabs", {{L"Tab2", Variant::MakeRecord(L"Tab2", {})}})); }, 515, L"The tab 'Tab2' needs \"PropServers\" and \"ChangedProps\"."},
      {"AddDataset damaged", [&] { return EMDesignComBase::AddDataset(instance, Variant(L"ds"), &text); }, 515, L"The dataset has no name."},
      {"AddDataset taken", [&] { return EMDesignComBase::AddDataset(instance, DatasetArg(L"ds1", {{1, 1}}), &text); }, 515, L"A dataset named 'ds1' already exists."},
      {"DeleteDataset missing", [&] { return EMDesignComBase::DeleteDataset(instance, L"ds9"); }, 515, L"There is no dataset named 'ds9'."},
      {"CreateReport", [&] { return EMDesignComBase::CreateReport(instance, Variant::MakeRecord(L"Report", {{L"ReportName", Variant(L"S11")}, {L"ReportType", Variant(3)}})); }, 0, L""},
      {"CreateReport again", [&] { return EMDesignComBase::CreateReport(instance, Variant::MakeRecord(L"Report", {{L"ReportName", Variant(L"S11")}})); }, 516, L""},
      {"CreateReport bad arguments", [&] { return EMDesignComBase::CreateReport(instance, Variant::MakeRecord(L"Report", {{L"ReportType", Variant(3)}})); }, 515, L"The report arguments have no \"ReportName\"."},
      {"ExportReport missing", [&] { return EMDesignComBase::ExportReport(instance, L"Nope", L"/tmp/x.csv"); }, 515, L""},
      {"Paste damaged", [&] { return EMDesignComBase::Paste(instance, L"{{{ not a block"); }, 531, L""},
      {"DoesOutputVariableExist", [&] { return EMDesignComBase::DoesOutputVariableExist(instance, L"Gain", &flag); }, 0, L""},
      {"StopSimLink without a run", [&] { return EMDesignComBase::StopSimLink(instance, 77, 1); }, 0, L""},
      {"DeleteVariation all and fields-only", [&] { return EMDesignComBase::DeleteVariation(design, &desktop, Variant::MakeArray({Variant(L"w='2mm'")}), 1, 0, 1, 0); }, 515, L""},
      {"DeleteVariation all and fields", [&] { return EMDesignComBase::DeleteVariation(design, &desktop, Variant::MakeArray({Variant(L"w='2mm'")}), 1, 1, 0, 0); }, 515, L""},
      {"DeleteVariation no names", [&] { return EMDesignComBase::DeleteVariation(design, &desktop, Variant::MakeArray({}), 1, 0, 0, 0); }, 515, L""},
      {"DeleteVariation mixed units", [&] { return EMDesignComBase::DeleteVariation(design, &desktop, Variant::MakeArray({Variant(L"w='2mm'")}), Variant::MakeArray({Variant(L"1GHz"), Variant(L"2mm")}), 1, 0, 0, 0); }, 515, L""},
      {"DeleteVariation not a number", [&] { return EMDesignComBase::DeleteVariation(design, &desktop, Variant::MakeArray({Variant(L"w='2mm'")}), Variant::MakeArray({Variant(L"abc")}), 1, 0, 0, 0); }, 515, L""},
      {"DeleteVariation linked data only", [&] { return EMDesignComBase::DeleteVariation(design, &desktop, Variant::MakeArray({Variant(L"w='2mm'")}), 0, 0, 0, 1); }, 0, L""},
      {"Null instance", [&] { return EMDesignComBase::GetModule(nullptr, L"Ports", &object); }, 515, L"No design instance was given."},
      {"Null out-pointer", [&] { return EMDesignComBase::GetVariableValue(instance, L"w", nullptr); }, 515, L"The call has no place for its result."},
  };
  AString n, e;
  // Makes the name "ds1" taken before the loop, for the case that tries to add it a second time.
  ASSERT_EQ(design->GetDesignEditor().AddDataset(n, e, ScriptArgInfo(DatasetArg(L"ds1", {{0, 0}}), AString()), instance->GetIDesignEditorInstance()), 0);
  // Without this the undo case could find the preparation above and succeed.
  project.GetCommandExecutor().ClearHistory();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QuorraCommandError code = c.call();
    EXPECT_EQ(code, c.code);
    // The desktop's code must match after successes too, so a call that works has to replace the
    // code left by the failed call before it.
    EXPECT_EQ(desktop.GetLastScriptErrorCode(), c.code);
    // On success the expected text is empty, which proves that the text of an earlier failure has
    // been cleared.
    if (!c.text.empty() || code == 0) {
      EXPECT_EQ(desktop.GetLastScriptErrorText(), c.text);
    }
  }
  // What the answers carried.
  EXPECT_EQ(flag, 1);
  // The two null cases after the linked data deletion are refused without running a command, so
  // that deletion is still the latest one.
  EXPECT_EQ(Last()->GetRecordedScriptCommand(), AString(L"DeleteLinkedDataVariation"));
  // The second CreateReport used the same name and was refused with 516, so there is still one
  // report.
  EXPECT_EQ(instance->GetReports().size(), 1u);
  EXPECT_EQ(instance->GetReports()[0]->GetReportType(), 3u);
  int missing = -1;
  EMDesignComBase::DoesOutputVariableExist(instance, L"gain", &missing);
  EXPECT_EQ(missing, 0);  // exact match
  EXPECT_EQ(EMDesignComBase::GetOutputVariables(instance, &out), 0);
  // The answer is a plain array of the names, here the single output variable made in SetUp.
  EXPECT_EQ(out, Variant::MakeArray({Variant(L"Gain")}));
  EXPECT_EQ(design->GetIMessageHandler()->GetPendingMessage(), nullptr);  // taken by the rename
}

TEST_F(ComBase, ReportsExportAndSetupQueries) {
  ASSERT_EQ(EMDesignComBase::CreateReport(instance, Variant::MakeRecord(L"R", {{L"ReportName", Variant(L"Gain Plot")}})), 0);
  // The process number in the folder name keeps test runs at the same time from writing into each
  // other's files.
  const fs::path dir = fs::temp_directory_path() / ("kessel-combase-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const AString file = AString::FromUtf8((dir / "gain.csv").string());
  EXPECT_EQ(EMDesignComBase::ExportReport(instance, L"Gain Plot", file), 0);
  std::ifstream in(dir / "gain.csv");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "Report,Gain Plot");
  // The same report and folder as the export that worked, with only the ending changed to .png, so
  // the refusal comes from the file name's extension.
  EXPECT_EQ(EMDesignComBase::ExportReport(instance, L"Gain Plot", AString::FromUtf8((dir / "gain.png").string())), 515);
  EXPECT_NE(desktop.GetLastScriptErrorText().Find(L"gain.png"), -1) << desktop.GetLastScriptErrorText().ToUtf8();
  // A file that cannot be written: named, with the system's reason.
  const AString lost = AString::FromUtf8((dir / "no" / "gain.csv").string());
  // The subfolder "no" is never created, so the system's reason is a missing path.
  EXPECT_EQ(EMDesignComBase::ExportReport(instance, L"Gain Plot", lost), 515);
  // The reason is taken from strerror and not spelled out, because its wording depends on the
  // platform.
  EXPECT_EQ(desktop.GetLastScriptErrorText(), L"The file '" + lost + L"' cannot be written: cannot create a file in its folder (" +
                                                  AString::FromUtf8(std::strerror(ENOENT)) + L").");
  // The checks since the folder was made are EXPECT, so this clean-up is reached even when one of
  // them fails.
  fs::remove_all(dir);

  // The test design has no setup module and no setups.
  EXPECT_FALSE(EMDesignComBase::IsSetupEnabledForAnalysis(instance, L"Setup1 : LastAdaptive"));
  // A lone colon leaves both the setup name and the part after it empty, and that is refused.
  EXPECT_EQ(EMDesignComBase::DoAnalyzeSingleSolveSetup(instance, L":"), 515);
  EXPECT_EQ(EMDesignComBase::DoAnalyzeSingleSolveSetup(instance, L"Setup1 : LastAdaptive"), 515);
  // The text names only "Setup1", so the part from the colon on has been cut off and trimmed
  // before the setup is looked up.
  EXPECT_EQ(desktop.GetLastScriptErrorText(), AString(L"There is no solve setup named 'Setup1'."));
}

}  // namespace
