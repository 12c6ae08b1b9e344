#include "kessel/boundary/BoundaryMaterialButtonClient.h"

#include <gtest/gtest.h>

#include "host/plinth/Assert.h"
#include "host/testing/ScopedModalDriver.h"
#include "host/viewassets/PropList.h"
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
  for (const IButtonPropClient* wrong : {static_cast<const IButtonPropClient*>(nullptr),
                                         static_cast<const IButtonPropClient*>(&otherKind)}) {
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
