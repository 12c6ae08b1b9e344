#include "kessel/boundary/BoundaryMaterialButtonClient.h"

#include <gtest/gtest.h>

#include "host/plinth/Assert.h"
#include "host/testing/ScopedModalDriver.h"
#include "host/viewassets/PropList.h"
#include "host/viewassets/PropServer.h"
#include "kessel/boundary/BoundaryListPage.h"
#include "kessel/boundary/testing/SettingsFile.h"
#include "kessel/boundary/testing/TestBoundaryModule.h"

TEST(CBoundaryMaterialButtonClient, NameScriptFormAndCopies) {
  CBoundaryMaterialButtonClient none(nullptr, L"");
  EXPECT_EQ(none.GetButtonText().ToUtf8(), "Not Assigned");
  CBoundaryMaterialButtonClient copper(nullptr, L"copper");
  // The property's record gets one string argument "Material".
  ScriptArgInfo record(ScriptArgInfo::k_ArgList, L"Material");
  copper.GetScriptArguments(nullptr, record);
  ASSERT_EQ(record.GetNumElements(), 1);
  EXPECT_EQ(record.GetElement(0)->GetName().ToUtf8(), "Material");
  AString value;
  ASSERT_TRUE(record.GetElement(0)->GetValue(value));
  EXPECT_EQ(value.ToUtf8(), "copper");

  // Read back from a property's script arguments (or the argument itself);
  // without "Material" the material stays and the call succeeds.
  EXPECT_TRUE(none.AssignFromScriptArguments(nullptr, record));
  EXPECT_EQ(none.GetMaterial().ToUtf8(), "copper");
  CBoundaryMaterialButtonClient gilt(nullptr, L"");
  EXPECT_TRUE(gilt.AssignFromScriptArguments(nullptr, ScriptArgInfo(AString(L"gilt"), L"Material")));
  EXPECT_EQ(gilt.GetMaterial().ToUtf8(), "gilt");
  ScriptArgInfo other(std::vector<ScriptArgInfo>{ScriptArgInfo(AString(L"x"), L"Color")}, L"Prop");
  EXPECT_TRUE(none.AssignFromScriptArguments(nullptr, other));
  EXPECT_EQ(none.GetMaterial().ToUtf8(), "copper");

  // Copies for undo, through the grid's interface.
  const IButtonPropClient& asClient = copper;
  EXPECT_TRUE(asClient.SupportsUndoRedo());
  std::unique_ptr<IButtonPropClient> clone = asClient.CloneData();
  auto* copy = dynamic_cast<CBoundaryMaterialButtonClient*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetMaterial().ToUtf8(), "copper");
  EXPECT_EQ(copy->GetDesign(), copper.GetDesign());
  CBoundaryMaterialButtonClient gold(nullptr, L"gold");
  clone->AssignData(&gold);
  EXPECT_EQ(copy->GetMaterial().ToUtf8(), "gold");
  // Another kind of client (or none) is reported and changes nothing.
  struct COtherClient : IButtonPropClient {
    IButtonPropClient* OnClickButton(Property*) override { return nullptr; }
    AString GetButtonText() const override { return L"other"; }
  } otherKind;
  for (const IButtonPropClient* wrong :
       {static_cast<const IButtonPropClient*>(nullptr), static_cast<const IButtonPropClient*>(&otherKind)}) {
    AssertRecorder asserts;
    clone->AssignData(wrong);
    EXPECT_TRUE(asserts.Has("pClient"));
    EXPECT_EQ(copy->GetMaterial().ToUtf8(), "gold");
  }
}

// The grid's button: the user picks through the host's material picker; the
// pick becomes the material and the design's project holds it afterwards.
TEST(CBoundaryMaterialButtonClient, ClickLetsTheUserPickAMaterialForTheProject) {
  bndtest::CModuleFixture f;
  CMaterialManager* materials = f.project.GetMaterialManager();
  ASSERT_NE(materials, nullptr);
  CBoundaryMaterialButtonClient client(f.design, L"");
  Property prop(L"Material", PropKind::k_Button, client.GetButtonText(), PropFlagSet{});
  {
    ScopedModalDriver driver;
    driver.PickMaterial(L"gold");
    EXPECT_EQ(client.OnClickButton(&prop), &client);
    EXPECT_EQ(client.GetMaterial().ToUtf8(), "gold");
    EXPECT_EQ(client.GetButtonText().ToUtf8(), "gold");
    EXPECT_NE(materials->GetMaterial(L"gold"), nullptr);
    // The picker starts from the current material.
    ASSERT_FALSE(driver.GetLog().empty());
    EXPECT_NE(driver.GetLog().back().ToUtf8().find("from \"Not Assigned\""), std::string::npos);
  }
  {
    ScopedModalDriver driver;
    driver.PickMaterial(L"");  // cancelled
    EXPECT_EQ(client.OnClickButton(&prop), nullptr);
    EXPECT_EQ(client.GetMaterial().ToUtf8(), "gold");
    driver.PickMaterial(L"copper");
    EXPECT_EQ(client.OnClickButton(&prop), &client);
    EXPECT_EQ(client.GetMaterial().ToUtf8(), "copper");
    EXPECT_NE(driver.GetLog().back().ToUtf8().find("from \"gold\""), std::string::npos);
  }
  // Without a design the pick is still taken.
  CBoundaryMaterialButtonClient free(nullptr, L"copper");
  ScopedModalDriver driver;
  driver.PickMaterial(L"silver");
  EXPECT_EQ(free.OnClickButton(nullptr), &free);
  EXPECT_EQ(free.GetMaterial().ToUtf8(), "silver");
}

namespace {

// A list page that shows the desktop's property editor (its show handler
// plays the user).
class CShowingPage : public CBoundaryListPage {
public:
  using CBoundaryListPage::CBoundaryListPage;

protected:
  bool ShowPropEditor(IPropEditor& editor, int tab) override { return editor.ShowPropTab(tab); }
};

// An impedance boundary "Imped1" on a face of the board (impedance
// boundaries show their material as a button).
CBoundary* AssignImpedance(bndtest::CModuleFixture& f) {
  AString error;
  ScriptArgInfo arg =
      f.Arg(bndtest::kImpedance, L"Imped1", bndtest::CModuleFixture::FacesList({f.Faces(f.board.substrate)[0]}));
  EXPECT_EQ(f.script.DoAssignBoundary(bndtest::kImpedance, arg, error), kCmdSuccess) << error.ToUtf8();
  return f.Store().FindBoundaryByName(L"Imped1");
}

AString MaterialOf(const CBoundary* b) {
  auto* d = b ? dynamic_cast<const bndtest::CTestBoundData*>(b->GetBoundData()) : nullptr;
  return d ? d->m_Material : AString(L"<no data>");
}

}  // namespace

// From the boundary list page through the desktop's property editor: the
// material button is pressed, the user picks in the host's material chooser,
// and the boundary's material changes as one undoable property command whose
// script line, played back on a fresh design, gives the same material. A
// cancelled pick changes and records nothing.
TEST(CBoundaryMaterialButtonClient, TheGridsPressChangesTheBoundarysMaterialUndoablyAndReplays) {
  bndtest::SettingsFile desktop;  // a desktop with a property editor
  bndtest::CModuleFixture f;
  CBoundary* imped = AssignImpedance(f);
  ASSERT_NE(imped, nullptr);
  QuorraCommandExecutor& ex = f.project.GetCommandExecutor();
  const size_t undoBefore = ex.GetUndoCount();
  const size_t linesBefore = ex.GetScriptRecorder().GetLines().size();

  auto* editor = static_cast<CPropEditor*>(desktop.Desktop()->GetPropEditor());
  ASSERT_NE(editor, nullptr);
  editor->SetExecutor(&ex, &f.project);
  editor->SetShowHandler([](CPropEditor& e, int tab) { return e.UserClickButton(tab, L"Material"); });
  CShowingPage page(f.module, false, 3);
  page.SetListDlgInstance(f.instance);
  page.OnInitDialog();
  page.SelectItemByNames({L"Imped1"});

  {
    ScopedModalDriver driver;
    driver.PickMaterial(L"gold");
    page.OnPropertiesButton();
    EXPECT_NE(driver.GetLog().back().ToUtf8().find("from \"Not Assigned\""), std::string::npos);
  }
  EXPECT_EQ(MaterialOf(imped).ToUtf8(), "gold");
  EXPECT_NE(f.project.GetMaterialManager()->GetMaterial(L"gold"), nullptr);
  // The editor shows the material as the button's text.
  const PropList props = editor->GetProps(3);
  const Property* shown = props.Find(L"Material");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetKind(), PropKind::k_Button);
  EXPECT_EQ(shown->GetValue().ToUtf8(), "gold");
  ASSERT_EQ(ex.GetUndoCount(), undoBefore + 1);
  QuorraCommand* cmd = ex.GetLastCommand();
  EXPECT_EQ(cmd->GetRecordedScriptCommand().ToUtf8(), "ChangeProperty");
  auto* info = dynamic_cast<const CBoundaryCmdInfo*>(cmd->GetInfo(kBoundaryInfoNumber));
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->IsEditedElement(imped->GetID()));
  ASSERT_EQ(ex.GetScriptRecorder().GetLines().size(), linesBefore + 1);
  const std::string line = ex.GetScriptRecorder().GetLines().back().GetText().ToUtf8();
  EXPECT_NE(line.find("\"BoundarySetup:Imped1\""), std::string::npos) << line;
  EXPECT_NE(line.find("[\"Material:=\", [\"Material:=\", \"gold\"]]"), std::string::npos) << line;
  const ScriptArgInfo recorded = cmd->GetRecordedScriptArguments().at(0);

  ASSERT_TRUE(ex.Undo());
  EXPECT_EQ(MaterialOf(imped).ToUtf8(), "");
  ASSERT_TRUE(ex.Redo());
  EXPECT_EQ(MaterialOf(imped).ToUtf8(), "gold");

  // Cancel: nothing changes, nothing is recorded.
  {
    ScopedModalDriver driver;
    driver.PickMaterial(L"");
    page.OnPropertiesButton();
  }
  EXPECT_EQ(MaterialOf(imped).ToUtf8(), "gold");
  EXPECT_EQ(ex.GetUndoCount(), undoBefore + 1);
  EXPECT_EQ(ex.GetScriptRecorder().GetLines().size(), linesBefore + 1);

  // The recorded line, as a script hands it back, on a fresh design.
  bndtest::CModuleFixture fresh;
  CBoundary* other = AssignImpedance(fresh);
  ASSERT_NE(other, nullptr);
  Variant v;
  ASSERT_TRUE(recorded.ExportVariant(v, false));
  ScriptArgInfo in(v, AString());
  in.SetName(L"AllTabs");
  AString text;
  ASSERT_EQ(PropChangeCommand::DoScriptPlayback(in, text, &fresh.project, fresh.instance->GetIDesignEditorInstance(),
                                                nullptr, nullptr),
            kCmdSuccess)
      << text.ToUtf8();
  EXPECT_EQ(MaterialOf(other).ToUtf8(), "gold");
  ASSERT_TRUE(fresh.project.GetCommandExecutor().Undo());
  EXPECT_EQ(MaterialOf(other).ToUtf8(), "");
}
