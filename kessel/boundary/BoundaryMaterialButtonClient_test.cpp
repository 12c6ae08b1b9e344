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
  std::vector<ScriptArgInfo> args;
  copper.GetScriptArguments(args);
  ASSERT_EQ(args.size(), 1u);
  EXPECT_EQ(args[0].GetName().ToUtf8(), "Material");
  AString value;
  ASSERT_TRUE(args[0].GetValue(value));
  EXPECT_EQ(value.ToUtf8(), "copper");

  // Read back from a property's script arguments; without "Material" the
  // material stays and the call succeeds.
  ScriptArgInfo prop(std::vector<ScriptArgInfo>{args[0]}, L"Prop");
  EXPECT_TRUE(none.AssignFromScriptArguments(prop));
  EXPECT_EQ(none.GetMaterial().ToUtf8(), "copper");
  ScriptArgInfo other(std::vector<ScriptArgInfo>{ScriptArgInfo(AString(L"x"), L"Color")}, L"Prop");
  EXPECT_TRUE(none.AssignFromScriptArguments(other));
  EXPECT_EQ(none.GetMaterial().ToUtf8(), "copper");

  std::unique_ptr<CBoundaryMaterialButtonClient> clone = copper.CloneData();
  EXPECT_EQ(clone->GetMaterial().ToUtf8(), "copper");
  CBoundaryMaterialButtonClient gold(nullptr, L"gold");
  clone->AssignData(&gold);
  EXPECT_EQ(clone->GetMaterial().ToUtf8(), "gold");
  AssertRecorder asserts;
  clone->AssignData(nullptr);
  EXPECT_TRUE(asserts.Has("pClient"));
  EXPECT_TRUE(copper.SupportsUndoRedo());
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
