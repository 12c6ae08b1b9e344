// Button properties in the property editor: the press, the undoable change
// it runs, its script line and the playback of that line.
#include "host/viewassets/ButtonPropClient.h"

#include <gtest/gtest.h>

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignInstance.h"
#include "host/appframe/DesignManager.h"
#include "host/appframe/Project.h"
#include "host/mfc/QuorraGrid.h"
#include "host/mfc/Wnd.h"
#include "host/plinth/Units.h"
#include "host/plinth/UndoableObject.h"
#include "host/viewassets/PropGridHandlerMgr.h"
#include "host/viewassets/PropServer.h"
#include "host/viewkit/CommandExecutor.h"

namespace {

// What the user picks next; empty: the user cancels (after trying `tried`
// when it is set: the client shows it until the grid takes it back).
struct CColorPicker {
  AString next;
  AString tried;
  int shown = 0;
};

// A colour behind a button: the picker chooses, the copies serve undo.
class CColorClient : public IButtonPropClient {
public:
  CColorClient(CColorPicker* picker, AString color) : m_Picker(picker), m_Color(std::move(color)) {}
  IButtonPropClient* OnClickButton(Property*) override {
    ++m_Picker->shown;
    if (!m_Picker->tried.empty()) m_Color = m_Picker->tried;
    if (m_Picker->next.empty()) return nullptr;
    m_Color = m_Picker->next;
    return this;
  }
  AString GetButtonText() const override { return m_Color; }
  bool SupportsUndoRedo() const override { return m_Undoable; }
  std::unique_ptr<IButtonPropClient> CloneData() const override { return std::make_unique<CColorClient>(*this); }
  void AssignData(const IButtonPropClient* other) override {
    if (auto* o = dynamic_cast<const CColorClient*>(other)) m_Color = o->m_Color;
  }
  void OnChangeApplied(const Property&) override { ++m_Applied; }
  void GetScriptArguments(const Property*, ScriptArgInfo& args) const override {
    args.AddElement(ScriptArgInfo(m_Color, L"Color"));
  }
  // Only a record with a "Color" is accepted.
  bool AssignFromScriptArguments(const Property*, const ScriptArgInfo& args) override {
    const ScriptArgInfo* c = args.GetElementByName(L"Color");
    return c && c->GetValue(m_Color);
  }
  int GetChangeInfoFlags() const override { return 4; }
  bool IsButtonEnabled() const override { return m_Enabled; }

  CColorPicker* m_Picker;
  AString m_Color;
  bool m_Undoable = true;
  bool m_Enabled = true;
  int m_Applied = 0;
};

class CLamp : public MUndoableObject {
public:
  std::unique_ptr<MUndoableObject> Clone() const override { return std::make_unique<CLamp>(*this); }
  bool AssignFrom(const MUndoableObject* o) override {
    auto* p = dynamic_cast<const CLamp*>(o);
    if (p) m_Color = p->m_Color;
    return p != nullptr;
  }
  AString m_Color = L"white";
};

// Lists "Name", the button "Color" (a fresh client each time, remembered)
// and a few buttons that cannot be pressed; the colour change saves the lamp.
class CLampServer : public IPropServer {
public:
  CLampServer(CLamp& lamp, CColorPicker& picker) : m_Lamp(lamp), m_Picker(picker) {}
  bool GetAllProps(PropList& list, IDesignEditorInstance*, int tab) override {
    if (tab != 2) return false;
    list.AddTextProp(L"Name", L"Lamp1", PropFlagSet{8});
    m_Client = std::make_shared<CColorClient>(&m_Picker, m_Lamp.m_Color);
    m_Client->m_Undoable = m_Undoable;
    list.AddButtonProp(L"Color", m_Client, PropFlagSet{8});
    list.AddButtonProp(L"Fixed", std::make_shared<CColorClient>(&m_Picker, L"grey"), PropFlagSet{3, 8});
    auto off = std::make_shared<CColorClient>(&m_Picker, L"grey");
    off->m_Enabled = false;
    list.AddButtonProp(L"Off", off, PropFlagSet{8});
    list.AddButtonProp(L"Empty", nullptr, PropFlagSet{8});
    return true;
  }
  bool ChangeAllProps(const std::vector<PropChange>& changes, QuorraCommand* cmd, int tab) override {
    if (m_Refuse) return false;
    bool changed = false;
    for (const PropChange& c : changes) {
      auto* client = dynamic_cast<const CColorClient*>(c.GetProperty().GetButtonClient());
      if (!c.IsChanged() || c.GetName() != L"Color" || !client) continue;
      cmd->AddObjectToUndo(&m_Lamp);
      m_Lamp.m_Color = client->m_Color;
      changed = true;
    }
    return changed;
  }
  AString GetUniqueNameForServer() const override { return L"Lamps:Lamp1"; }
  CLamp& m_Lamp;
  CColorPicker& m_Picker;
  std::shared_ptr<CColorClient> m_Client;
  bool m_Undoable = true;
  bool m_Refuse = false;
};

// A design whose one server the playback finds by its name.
class CLampDesign : public DesignBase {
public:
  using DesignBase::DesignBase;
  AString GetDesignTypeName() const override { return L"Lamps"; }
  IPropServer* GetIPropServer(const AString& name) override { return name == L"Lamps:Lamp1" ? m_Server : nullptr; }
  IPropServer* m_Server = nullptr;
};

class CLampInstance : public DesignInstanceBase {
public:
  explicit CLampInstance(DesignBase* d) : DesignInstanceBase(L"D", L"D", nullptr, 0), m_Design(d) {}
  DesignBase* GetDesignBase() const override { return m_Design; }
  AString GetInstanceBlockName() const override { return L"LampInstance"; }

private:
  DesignBase* m_Design;
};

// A project with the lamp's design, and the editor showing its server.
struct LampBench {
  QuorraProject project{L"P"};
  CLamp lamp;
  CColorPicker picker;
  CLampServer server{lamp, picker};
  CLampDesign* design = nullptr;
  CLampInstance* instance = nullptr;
  CPropEditor editor;
  LampBench() {
    design = static_cast<CLampDesign*>(
        project.GetDesignMgr()->AddDesign(std::make_unique<CLampDesign>(nullptr, &project, L"D")));
    design->m_Server = &server;
    instance = static_cast<CLampInstance*>(design->AddInstance(std::make_unique<CLampInstance>(design)));
    editor.SetExecutor(&Ex(), &project);
    editor.SetPropOwner(nullptr, instance->GetIDesignEditorInstance());
    editor.AddPropServer(&server, 2);
  }
  ~LampBench() { Ex().ClearHistory(); }
  QuorraCommandExecutor& Ex() { return project.GetCommandExecutor(); }
  std::vector<AString> Lines() { return Ex().GetScriptRecorder().GetTexts(); }
  // The recorded ChangeProperty argument, as a script hands it back.
  int Replay(const ScriptArgInfo& recorded, AString& text) {
    Variant v;
    EXPECT_TRUE(recorded.ExportVariant(v, false));
    ScriptArgInfo in(v, AString());
    in.SetName(L"AllTabs");
    return PropChangeCommand::DoScriptPlayback(in, text, &project, instance->GetIDesignEditorInstance(), nullptr,
                                               nullptr);
  }
};

TEST(ButtonProperty, AButtonCarriesItsClientInEveryCopy) {
  CColorPicker picker;
  PropList list;
  auto client = std::make_shared<CColorClient>(&picker, L"blue");
  Property& p = list.AddButtonProp(L"Color", client, PropFlagSet{8});
  EXPECT_EQ(p.GetKind(), PropKind::k_Button);
  EXPECT_EQ(p.GetValue(), AString(L"blue"));
  EXPECT_EQ(p.GetClient(), nullptr);  // the opaque pointer is the other kinds'
  PropList copy = list;
  EXPECT_EQ(copy.Find(L"Color")->GetButtonClient(), client.get());
  // The other kinds keep their servers' own pointers, and no button client.
  int mine = 0;
  Property& text = list.AddTextProp(L"Note", L"x", PropFlagSet{8}, &mine);
  EXPECT_EQ(text.GetClient(), &mine);
  EXPECT_EQ(text.GetButtonClient(), nullptr);
  // The text of a client that shows none stays out of the value.
  struct CQuiet : CColorClient {
    using CColorClient::CColorClient;
    bool ShowsButtonText() const override { return false; }
  };
  EXPECT_EQ(list.AddButtonProp(L"Edit", std::make_shared<CQuiet>(&picker, L"x"), PropFlagSet{8}).GetValue(), AString());
}

// The press runs one undoable property command: the servers take the chosen
// data, undo and redo bring back both the lamp and the client's data, and
// the script line records the client's arguments.
TEST(ButtonProperty, APressRunsAnUndoableCommandThatRecordsTheClientsArguments) {
  LampBench b;
  b.picker.next = L"red";
  ASSERT_TRUE(b.editor.UserClickButton(2, L"Color"));
  std::shared_ptr<CColorClient> pressed = b.server.m_Client;
  EXPECT_EQ(b.lamp.m_Color, AString(L"red"));
  EXPECT_EQ(pressed->m_Color, AString(L"red"));
  EXPECT_EQ(pressed->m_Applied, 1);
  QuorraCommand* cmd = b.Ex().GetLastCommand();
  ASSERT_NE(cmd, nullptr);
  auto* change = dynamic_cast<PropChangeCommand*>(cmd);
  ASSERT_NE(change, nullptr);
  EXPECT_EQ(change->GetChanges().size(), 5u);  // all shown, one marked
  auto* info = dynamic_cast<const PropertyCommandInfo*>(cmd->GetInfo(PropertyCommandInfo::k_Kind));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetChangedProps(), std::vector<AString>{L"Color"});
  EXPECT_EQ(info->GetPropertyFlags(), 4);
  ASSERT_EQ(b.Lines().size(), 1u);
  EXPECT_EQ(b.Lines()[0].ToUtf8(),
            "ChangeProperty(\"AllTabs:=\", [\"Tab2:=\", [\"PropServers:=\", [\"Lamps:Lamp1\"], "
            "\"ChangedProps:=\", [\"Color:=\", [\"Color:=\", \"red\"]]]])");

  ASSERT_TRUE(b.Ex().Undo());
  EXPECT_EQ(b.lamp.m_Color, AString(L"white"));
  EXPECT_EQ(pressed->m_Color, AString(L"white"));
  ASSERT_TRUE(b.Ex().Redo());
  EXPECT_EQ(b.lamp.m_Color, AString(L"red"));
  EXPECT_EQ(pressed->m_Color, AString(L"red"));
  EXPECT_EQ(pressed->m_Applied, 1);  // applied once: undo and redo are not applies

  // A client without copies still changes the lamp, which undo restores.
  b.server.m_Undoable = false;
  b.picker.next = L"green";
  ASSERT_TRUE(b.editor.UserClickButton(2, L"Color"));
  EXPECT_EQ(b.lamp.m_Color, AString(L"green"));
  EXPECT_EQ(b.Ex().GetLastCommand()->GetNumDeltaStates(), 0u);
  ASSERT_TRUE(b.Ex().Undo());
  EXPECT_EQ(b.lamp.m_Color, AString(L"red"));
}

TEST(ButtonProperty, ACancelledOrRefusedPressChangesAndRecordsNothing) {
  LampBench b;
  b.picker.next = L"";
  b.picker.tried = L"pink";
  EXPECT_FALSE(b.editor.UserClickButton(2, L"Color"));
  EXPECT_EQ(b.picker.shown, 1);
  EXPECT_EQ(b.server.m_Client->m_Color, AString(L"white"));
  EXPECT_EQ(b.lamp.m_Color, AString(L"white"));
  b.picker.tried.clear();
  EXPECT_EQ(b.Ex().GetUndoCount(), 0u);
  EXPECT_TRUE(b.Lines().empty());

  // Servers that take nothing refuse the command: the client shows its old
  // data again.
  b.server.m_Refuse = true;
  b.picker.next = L"red";
  EXPECT_FALSE(b.editor.UserClickButton(2, L"Color"));
  EXPECT_EQ(b.server.m_Client->m_Color, AString(L"white"));
  EXPECT_EQ(b.lamp.m_Color, AString(L"white"));
  EXPECT_EQ(b.Ex().GetUndoCount(), 0u);
  EXPECT_TRUE(b.Lines().empty());
}

// Buttons a user could not press fail with the reason, before any picker.
TEST(ButtonProperty, APressThatCannotBeMadeIsAFailureNamingWhy) {
  LampBench b;
  b.picker.next = L"red";
  const std::vector<std::pair<const wchar_t*, const char*>> cases = {
      {L"Nowhere", "no such property"}, {L"Name", "it is no button"},       {L"Empty", "the button has no client"},
      {L"Fixed", "it is read-only"},    {L"Off", "the button is disabled"},
  };
  for (const auto& [name, why] : cases) {
    ClearUiFailures();
    EXPECT_FALSE(b.editor.UserClickButton(2, name)) << why;
    ASSERT_EQ(GetUiFailures().size(), 1u) << why;
    EXPECT_NE(GetUiFailures()[0].ToUtf8().find(why), std::string::npos) << GetUiFailures()[0].ToUtf8();
  }
  // A button takes no typed value.
  ClearUiFailures();
  EXPECT_FALSE(b.editor.UserChangeProp(2, L"Color", L"red"));
  ASSERT_EQ(GetUiFailures().size(), 1u);
  EXPECT_NE(GetUiFailures()[0].ToUtf8().find("it is a button"), std::string::npos);
  CPropEditor noExecutor;
  noExecutor.AddPropServer(&b.server, 2);
  ClearUiFailures();
  EXPECT_FALSE(noExecutor.UserClickButton(2, L"Color"));
  ASSERT_EQ(GetUiFailures().size(), 1u);
  EXPECT_NE(GetUiFailures()[0].ToUtf8().find("no executor"), std::string::npos);
  ClearUiFailures();
  EXPECT_EQ(b.picker.shown, 0);
  EXPECT_EQ(b.lamp.m_Color, AString(L"white"));
  EXPECT_EQ(b.Ex().GetUndoCount(), 0u);
}

// The recorded line, played back on the state before it, gives the same
// colour through the client's AssignFromScriptArguments, undoably; records
// the client refuses, and values for a button, fail and change nothing.
TEST(ButtonProperty, PlaybackOfTheRecordedLineAppliesTheClientsArguments) {
  LampBench b;
  b.picker.next = L"red";
  ASSERT_TRUE(b.editor.UserClickButton(2, L"Color"));
  const ScriptArgInfo recorded = b.Ex().GetLastCommand()->GetRecordedScriptArguments().at(0);
  ASSERT_TRUE(b.Ex().Undo());
  b.Ex().ClearHistory();
  b.Ex().GetScriptRecorder().Clear();

  AString text;
  ASSERT_EQ(b.Replay(recorded, text), kCmdSuccess) << text.ToUtf8();
  EXPECT_EQ(b.lamp.m_Color, AString(L"red"));
  EXPECT_EQ(b.picker.shown, 1);  // no picker on playback
  ASSERT_EQ(b.Lines().size(), 1u);
  EXPECT_NE(b.Lines()[0].ToUtf8().find("[\"Color:=\", [\"Color:=\", \"red\"]]"), std::string::npos);
  std::shared_ptr<CColorClient> played = b.server.m_Client;
  ASSERT_TRUE(b.Ex().Undo());
  EXPECT_EQ(b.lamp.m_Color, AString(L"white"));
  EXPECT_EQ(played->m_Color, AString(L"white"));
  ASSERT_TRUE(b.Ex().Redo());
  EXPECT_EQ(b.lamp.m_Color, AString(L"red"));
  ASSERT_TRUE(b.Ex().Undo());

  auto allTabs = [](ScriptArgInfo prop) {
    ScriptArgInfo servers(std::vector<AString>{L"Lamps:Lamp1"}, L"PropServers");
    ScriptArgInfo changed(std::vector<ScriptArgInfo>{std::move(prop)}, L"ChangedProps");
    ScriptArgInfo tab(std::vector<ScriptArgInfo>{servers, changed}, L"Tab2");
    return ScriptArgInfo(std::vector<ScriptArgInfo>{tab}, L"AllTabs");
  };
  struct Case {
    const char* what;
    ScriptArgInfo prop;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"refused arguments", ScriptArgInfo(std::vector<ScriptArgInfo>{ScriptArgInfo(AString(L"x"), L"Shade")}, L"Color"),
       "The arguments of the property 'Color' were not accepted"},
      {"a value for a button",
       ScriptArgInfo(std::vector<ScriptArgInfo>{ScriptArgInfo(AString(L"red"), L"Value")}, L"Color"),
       "is a button: a script changes it by its arguments"},
      {"no value for a text",
       ScriptArgInfo(std::vector<ScriptArgInfo>{ScriptArgInfo(AString(L"x"), L"Color")}, L"Name"), "has no \"Value\""},
  };
  for (const Case& c : cases) {
    text.clear();
    EXPECT_EQ(PropChangeCommand::DoScriptPlayback(allTabs(c.prop), text, &b.project,
                                                  b.instance->GetIDesignEditorInstance(), nullptr, nullptr),
              kCmdFailure)
        << c.what;
    EXPECT_NE(text.ToUtf8().find(c.text), std::string::npos) << c.what << ": " << text.ToUtf8();
    EXPECT_EQ(b.lamp.m_Color, AString(L"white")) << c.what;
  }
  EXPECT_EQ(b.Ex().GetUndoCount(), 0u);
}

}  // namespace

namespace {

// A dialog's grid: a button row shows the client's text; the dialog passes
// the button event on, the client lets the user choose and the cell shows the
// choice; a cancel changes nothing.
TEST(ButtonProperty, ADialogGridRoutesAButtonCellToItsClient) {
  CQuorraGrid grid;
  grid.SetNumColumns(2);
  const long row = grid.AddRow();
  grid.SetCellText(row, 0, L"Color");
  CPropGridHandlerMgr handlers(&grid, nullptr, nullptr);
  CColorPicker picker;
  auto client = std::make_shared<CColorClient>(&picker, L"white");
  handlers.AddButtonHandler(row, 1, client, L"Color");
  EXPECT_EQ(grid.GetCellType(row, 1), GRID_TYPE_BUTTON);
  EXPECT_EQ(grid.GetCellText(row, 1), AString(L"white"));
  EXPECT_EQ(handlers.GetButtonClient(row), client.get());
  EXPECT_FALSE(handlers.HasHandler(row));  // no value to read

  picker.next = L"red";
  EXPECT_FALSE(handlers.HandleButtonClick(row, 0));  // not the button's cell
  EXPECT_EQ(picker.shown, 0);
  EXPECT_TRUE(handlers.HandleButtonClick(row, 1));
  EXPECT_EQ(client->m_Color, AString(L"red"));
  EXPECT_EQ(grid.GetCellText(row, 1), AString(L"red"));

  picker.next = L"";
  picker.tried = L"pink";
  EXPECT_FALSE(handlers.HandleButtonClick(row, 1));
  EXPECT_EQ(client->m_Color, AString(L"red"));
  EXPECT_EQ(grid.GetCellText(row, 1), AString(L"red"));

  // A value handler on the row replaces the button.
  handlers.AddHandler(row, 0, 1, Units::kFrequency, Value(L"1GHz", Units::kNoUnits));
  EXPECT_EQ(handlers.GetButtonClient(row), nullptr);
  EXPECT_FALSE(handlers.HandleButtonClick(row, 1));
}

}  // namespace
