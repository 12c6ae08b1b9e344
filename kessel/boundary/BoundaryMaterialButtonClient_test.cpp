#include "kessel/boundary/BoundaryMaterialButtonClient.h"

#include <gtest/gtest.h>

#include "host/plinth/Assert.h"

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
