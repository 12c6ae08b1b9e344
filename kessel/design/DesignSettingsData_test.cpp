// Design settings data: stored form, comparison, the change record, object
// temperatures, and the sweep values of a variation clean-up.
#include "kessel/design/DesignSettingsData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geomkernel/UndoManager.h"
#include "host/appframe/Project.h"
#include "host/kernel/GeometryManager.h"
#include "host/kernel/TestModels.h"
#include "host/plinth/Material.h"
#include "host/plinth/BlockText.h"
#include "host/plinth/Units.h"
#include "host/viewkit/ProjectModule.h"
#include "kessel/boundary/BoundaryCmdInfo.h"
#include "kessel/boundary/testing/TestMessages.h"
#include "kessel/design/VariationDataToDelete.h"

namespace {

// A product's settings that use both switches.
class CProductSettings : public CG3dDesignSettingsData {
public:
  // Answering true here makes the override key part of the stored form and lets Compare count the
  // flag.
  bool SupportsMaterialOverride() const override { return true; }
  // With this true, UpdateTemperatureSettings makes the temperature object; until it, SetContext
  // or CopySettingsFrom has run, GetTemperatureSettings answers null.
  bool SupportsTemperatureDependence() const override { return true; }

protected:
  // Clone builds its copy through this. Without it the copy would be a CG3dDesignSettingsData,
  // which supports neither switch.
  std::unique_ptr<CDesignSettingsData> MakeEmpty() const override { return std::make_unique<CProductSettings>(); }
};

// A command that does no work of its own; the tests use it to carry the info records that
// UpdateCommandInfo leaves.
struct NoopCmd : QuorraCommand {
  using QuorraCommand::QuorraCommand;
  bool DoIt() override { return true; }
};

// The flag is set in both objects, so the missing key in the plain block comes from
// SupportsMaterialOverride and not from the flag's value.
TEST(CDesignSettingsData, PlainBlockLeavesOutTheOverrideFlag) {
  CDesignSettingsData plain;
  plain.SetAllowMaterialOverride(true);
  io::CBlock block(plain.GetBlockName());
  plain.Write(block);
  EXPECT_EQ(block.GetName(), AString(L"Design Settings Data"));
  EXPECT_EQ(block.FindNamedValue(L"Allow Material Override"), nullptr);
  CProductSettings product;
  product.SetAllowMaterialOverride(true);
  io::CBlock written(product.GetBlockName());
  product.Write(written);
  ASSERT_NE(written.FindNamedValue(L"Allow Material Override"), nullptr);
  // Starts with the flag off, so a true afterwards must have come from the block.
  CProductSettings back;
  EXPECT_EQ(back.Read(written), 0);
  EXPECT_TRUE(back.GetAllowMaterialOverride());
}

TEST(CDesignSettingsData, CompareCountsTheFlagOnlyWhereItIsSupported) {
  CDesignSettingsData a, b;
  a.SetAllowMaterialOverride(true);
  // Starts as true to show that Compare resets it when nothing counts as changed.
  bool changed = true;
  EXPECT_TRUE(a.Compare(&b, changed));  // b does not support the override
  EXPECT_FALSE(changed);
  CProductSettings p, q;
  p.SetAllowMaterialOverride(true);
  // Both sides get empty temperature settings, which are equal, so the comparison goes on to the
  // override flag.
  p.UpdateTemperatureSettings();
  q.UpdateTemperatureSettings();
  EXPECT_FALSE(q.Compare(&p, changed));
  EXPECT_TRUE(changed);
  std::unique_ptr<MUndoableObject> copy = p.Clone();
  EXPECT_TRUE(p.IsEqual(dynamic_cast<CDesignSettingsData*>(copy.get())));
  // Checks the class of the clone as well as its contents, which depends on the MakeEmpty override
  // above.
  EXPECT_NE(dynamic_cast<CProductSettings*>(copy.get()), nullptr);
}

TEST(CDesignSettingsData, UpdateCommandInfoLeavesABoundaryRecord) {
  QuorraProject project(L"P");
  CProductSettings live, edited;
  live.UpdateTemperatureSettings();
  edited.UpdateTemperatureSettings();
  // Live and edited are still equal here, so the command must stay without a boundary record.
  NoopCmd same(&project, nullptr);
  live.UpdateCommandInfo(&same, &live, &edited);
  EXPECT_EQ(same.GetInfo(kBoundaryInfoNumber), nullptr);

  edited.SetAllowMaterialOverride(true);
  NoopCmd cmd(&project, nullptr);
  // A plain record is already in place. Its type bit 2 and deleted element 4 must still be there
  // after UpdateCommandInfo has put a CBoundaryCmdInfo in its place and added bit 1.
  auto plain = std::make_unique<QuorraCommandInfo>(2, 8);
  plain->AddDeletedElement(4);
  cmd.AddInfo(kBoundaryInfoNumber, std::move(plain));
  live.UpdateCommandInfo(&cmd, &live, &edited);
  auto* info = dynamic_cast<CBoundaryCmdInfo*>(cmd.GetInfo(kBoundaryInfoNumber));
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->HasInfoType(1));
  EXPECT_TRUE(info->HasInfoType(2));
  EXPECT_TRUE(info->HasInfoSubType(1));
  EXPECT_TRUE(info->IsDeletedElement(4));
  EXPECT_TRUE(info->mSpecialChange);

  // A temperature change is a change, but not a special one.
  CProductSettings warmer;
  // Copying also makes the temperature object that `warmer` lacks so far; the next line relies on
  // it.
  warmer.CopySettingsFrom(&live);
  warmer.GetTemperatureSettings()->m_IncludeTemperatureDependence = true;
  NoopCmd temp(&project, nullptr);
  // The dependence flags differ and the override flags agree, so the record is made with
  // mSpecialChange false.
  live.UpdateCommandInfo(&temp, &live, &warmer);
  auto* tinfo = dynamic_cast<CBoundaryCmdInfo*>(temp.GetInfo(kBoundaryInfoNumber));
  ASSERT_NE(tinfo, nullptr);
  EXPECT_FALSE(tinfo->mSpecialChange);
}

class TemperatureTest : public ::testing::Test {
protected:
  // SetContext also makes the temperature object, so the tests can fetch it at once. No material
  // manager is given yet.
  void SetUp() override {
    board = testmodels::MakeLayeredBoard(*mgr);
    settings.SetContext(mgr.get(), 7, nullptr);
  }
  bndtest::MessageCapture messages;
  std::unique_ptr<IGeometryManager> mgr = CreateGeometryManager();
  testmodels::CLayeredBoard board;
  // Declared after the geometry manager and so destroyed before it; the settings hold a plain
  // pointer to that manager.
  CProductSettings settings;
};

// Takes the same temperatures through both stored forms: by ID inside the settings' block, and by
// body name in a block of their own.
TEST_F(TemperatureTest, ByIdAndByBodyName) {
  CTemperatureSettings* t = settings.GetTemperatureSettings();
  ASSERT_NE(t, nullptr);
  t->m_IncludeTemperatureDependence = true;
  t->SetTemperature(board.via, Value(L"80cel", 90));
  Value v;
  // The substrate has no entry: the answer is false, yet `v` holds the default.
  EXPECT_FALSE(t->GetTemperature(board.substrate, v));
  EXPECT_EQ(v.GetText(), AString(L"22cel"));
  EXPECT_TRUE(t->GetTemperature(board.via, v));
  EXPECT_EQ(v.GetText(), AString(L"80cel"));

  // Project form through the settings' block: by ID.
  io::CBlock block(settings.GetBlockName());
  settings.Write(block);
  const io::CBlock* sub = block.FindBlock(L"TemperatureSettings");
  ASSERT_NE(sub, nullptr);
  CProductSettings back;
  // Without a context `back` would have no temperature object, and reading would pass over the
  // sub-block.
  back.SetContext(mgr.get(), 7, nullptr);
  EXPECT_EQ(back.Read(block), 0);
  EXPECT_TRUE(back.GetTemperatureSettings()->GetTemperature(board.via, v));
  EXPECT_EQ(v.GetText(), AString(L"80cel"));
  EXPECT_TRUE(settings.IsEqual(&back));

  // Script form: by body name; a name that names no body is skipped and reported.
  io::CBlock script(L"TemperatureSettings");
  script << io::CBlock_named_value(L"IncludeTemperatureDependence", io::CBlock_value(true));
  io::CBlock_func pairs(L"Temperatures");
  // One known and one unknown name: Substrate is stored at 40cel, while Nowhere leads to a warning
  // and no entry.
  pairs << io::CBlock_value(L"Substrate") << io::CBlock_value(L"40cel") << io::CBlock_value(L"Nowhere")
        << io::CBlock_value(L"90cel");
  script << pairs;
  // Script form is set on the temperature object itself, because the settings object leaves the
  // temperatures out when it is in script form.
  t->SetIsInScripting(true);
  t->Read(script);
  t->SetIsInScripting(false);
  EXPECT_TRUE(t->GetTemperature(board.substrate, v));
  EXPECT_EQ(v.GetText(), AString(L"40cel"));
  // The failed name lookup yields invalidID, which must not become a key of the map.
  EXPECT_EQ(t->m_Temperatures.count(id::invalidID), 0u);
  // Exactly one message, for the one unknown name.
  EXPECT_EQ(messages.Numbers(), (std::vector<std::pair<int, int>>{{5, 10036}}));
  // Written by name.
  io::CBlock named(L"TemperatureSettings");
  t->SetIsInScripting(true);
  t->Write(named);
  t->SetIsInScripting(false);
  EXPECT_NE(io::WriteBlockText(named).find("Substrate"), std::string::npos);
}

// Goes through the conditions of GetTemperatureOfObject one after another: material manager,
// dependence flag, object, then the material itself.
TEST_F(TemperatureTest, ObjectTemperatureCountsOnlyForThermalMaterials) {
  CMaterialManager materials;
  CMaterial& copper = materials.AddMaterial(L"copper");
  auto thermal = std::make_unique<CMatThermalModifierData>();
  // This modifier is what makes copper depend on temperature; FR4 is added without one and serves
  // as the counter-example.
  thermal->SetModifier(CMatProperty::k_Conductivity, 0, Value(L"1-0.0039*(Temp-22)", 90));
  copper.SetMaterialModifierData(0, std::move(thermal));
  materials.AddMaterial(L"FR4");
  IPart* via = mgr->GetPartCollection()->GetPart(board.via);
  IPart* substrate = mgr->GetPartCollection()->GetPart(board.substrate);
  ASSERT_NE(via, nullptr);
  ASSERT_NE(substrate, nullptr);
  via->SetMaterialName(L"Copper");  // names match ignoring case
  substrate->SetMaterialName(L"FR4");
  CTemperatureSettings* t = settings.GetTemperatureSettings();
  t->SetTemperature(board.via, Value(L"80cel", 90));
  t->SetTemperature(board.substrate, Value(L"60cel", 90));
  Value v;

  EXPECT_FALSE(settings.GetTemperatureOfObject(via, v)) << "no material manager yet";
  settings.SetContext(mgr.get(), 7, &materials);
  EXPECT_FALSE(settings.GetTemperatureOfObject(via, v)) << "dependence flag off";
  // SetContext keeps an existing temperature object and just renews its geometry manager, so the
  // 80cel and 60cel set above are still there.
  t = settings.GetTemperatureSettings();
  t->m_IncludeTemperatureDependence = true;
  EXPECT_FALSE(settings.GetTemperatureOfObject(nullptr, v));
  EXPECT_TRUE(settings.GetTemperatureOfObject(via, v));
  EXPECT_EQ(v.GetText(), AString(L"80cel"));
  EXPECT_FALSE(settings.GetTemperatureOfObject(substrate, v)) << "FR4 has no thermal modifier";
  // The answer for FR4 is false, but `v` was filled before the material was judged and so holds
  // 60cel, not the default.
  EXPECT_EQ(v.GetText(), AString(L"60cel"));
  // The manager has no material of this name, so the answer is false although the body has a
  // temperature and the flag is on.
  via->SetMaterialName(L"unobtainium");
  EXPECT_FALSE(settings.GetTemperatureOfObject(via, v));
}

TEST_F(TemperatureTest, FlagOffKeepsTheMapAndDamageChangesNothing) {
  CTemperatureSettings* t = settings.GetTemperatureSettings();
  // This one entry is the state that the reads below must leave as it is.
  t->SetTemperature(board.via, Value(L"80cel", 90));
  io::CBlock off(L"TemperatureSettings");
  off << io::CBlock_named_value(L"IncludeTemperatureDependence", io::CBlock_value(false));
  EXPECT_EQ(t->Read(off), 0);
  EXPECT_EQ(t->m_Temperatures.size(), 1u);

  // A damaged block answers negative and changes nothing: neither the map
  // nor the dependence flag, which stays off.
  const io::CBlock_value good = static_cast<long long>(board.substrate);
  // `pairs` is the flat argument list of the Temperatures function: ID, text, ID, text.
  struct Case {
    const char* what;
    std::vector<io::CBlock_value> pairs;
  };
  // Two cases start with a sound pair for the substrate, to show that it is not stored when a
  // later value is bad. 4294967297 is 2^32 + 1 and would become ID 1 if it were cut to 32 bits.
  const std::vector<Case> cases = {
      {"a name where an ID belongs", {good, L"30cel", L"not an id", L"30cel"}},
      {"an odd count", {good, L"30cel", good}},
      {"an ID beyond 32 bits", {static_cast<long long>(4294967297LL), L"30cel"}},
      {"an ID that is no whole number", {1.5, L"30cel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    io::CBlock damaged(L"TemperatureSettings");
    // The block asks for dependence to be on, so a flag that stays off shows that the damage was
    // found before anything was taken over.
    damaged << io::CBlock_named_value(L"IncludeTemperatureDependence", io::CBlock_value(true));
    io::CBlock_func pairs(L"Temperatures");
    for (const io::CBlock_value& v : c.pairs) pairs << v;
    damaged << pairs;
    EXPECT_LT(t->Read(damaged), 0);
    EXPECT_FALSE(t->m_IncludeTemperatureDependence);
    // The via's entry is still alone; a stored substrate pair would have made it two.
    EXPECT_EQ(t->m_Temperatures.size(), 1u);
  }
}

// A blank temperature is no temperature: it is not kept, so a saved and
// reloaded settings object equals the one saved.
TEST_F(TemperatureTest, BlankTextIsNoTemperature) {
  CTemperatureSettings* t = settings.GetTemperatureSettings();
  t->m_IncludeTemperatureDependence = true;
  t->SetTemperature(board.via, Value(L"80cel", 90));
  t->SetTemperature(board.substrate, Value(L"60cel", 90));
  // Setting a blank over an existing 60cel must erase the entry, not keep an empty text under it.
  t->SetTemperature(board.substrate, Value(AString(), 90));
  Value v;
  EXPECT_FALSE(t->GetTemperature(board.substrate, v));
  EXPECT_EQ(v.GetText(), AString(L"22cel"));
  io::CBlock block(settings.GetBlockName());
  settings.Write(block);
  EXPECT_EQ(io::WriteBlockText(block).find("''"), std::string::npos) << io::WriteBlockText(block);
  CProductSettings back;
  back.SetContext(mgr.get(), 7, nullptr);
  EXPECT_EQ(back.Read(block), 0);
  EXPECT_TRUE(settings.IsEqual(&back));
  // The via's entry came back alone; the blanked substrate left nothing in the stored form.
  EXPECT_EQ(back.GetTemperatureSettings()->m_Temperatures.size(), 1u);
}

// A stored blank, whatever its blanks, reads as no temperature: the body's
// entry goes (as when it is set blank), so what was read saves and reloads
// equal to itself.
TEST_F(TemperatureTest, BlankTextReadFromABlockIsNoTemperature) {
  CTemperatureSettings* t = settings.GetTemperatureSettings();
  for (const wchar_t* blank : {L" ", L"   ", L"\t", L" \t ", L""}) {
    SCOPED_TRACE(AString(blank).ToUtf8());
    t->m_Temperatures.clear();
    t->SetTemperature(board.substrate, Value(L"60cel", 90));  // a blank in the block clears it
    io::CBlock block(L"TemperatureSettings");
    block << io::CBlock_named_value(L"IncludeTemperatureDependence", io::CBlock_value(true));
    io::CBlock_func pairs(L"Temperatures");
    // Three situations in one block: a blank for a body without an entry, a blank for one that has
    // 60cel, and a real temperature with blanks around it, which must still count.
    pairs << io::CBlock_value(static_cast<long long>(board.via)) << io::CBlock_value(blank)
          << io::CBlock_value(static_cast<long long>(board.substrate)) << io::CBlock_value(blank)
          << io::CBlock_value(static_cast<long long>(board.topCopper)) << io::CBlock_value(L" 30cel ");
    block << pairs;
    ASSERT_EQ(t->Read(block), 0);
    Value v;
    EXPECT_FALSE(t->GetTemperature(board.via, v));
    EXPECT_FALSE(t->GetTemperature(board.substrate, v));
    EXPECT_TRUE(t->GetTemperature(board.topCopper, v));
    // The top copper's entry is the one left, so both blanks were dropped and the substrate's old
    // 60cel went too.
    EXPECT_EQ(t->m_Temperatures.size(), 1u);
    EXPECT_EQ(t->m_Temperatures.count(board.via), 0u);

    io::CBlock saved(L"TemperatureSettings");
    t->Write(saved);
    CTemperatureSettings reloaded;
    reloaded.m_GeometryManager = mgr.get();
    ASSERT_EQ(reloaded.Read(saved), 0);
    // Compared in both directions, as operator== walks the map of its right side and looks the
    // entries up in the left.
    EXPECT_TRUE(reloaded == *t);
    EXPECT_TRUE(*t == reloaded);
  }
}

// The settings follow a geometry command: temperatures of removed bodies go,
// new bodies get the default, and undo brings the old map back.
TEST_F(TemperatureTest, SynchronizeAfterARealDeleteAndCreate) {
  // The pointer is used again after the undo; CopySettingsFrom refills the existing temperature
  // object, so it still shows the current map.
  CTemperatureSettings* t = settings.GetTemperatureSettings();
  t->m_IncludeTemperatureDependence = true;
  t->SetTemperature(board.via, Value(L"80cel", 90));
  t->SetTemperature(board.substrate, Value(L"30cel", 90));
  // Stands in for a module of the project: when a command updates the project, it passes the
  // command on to the settings.
  struct Follow : IProjectModule {
    explicit Follow(CDesignSettingsData& s) : m_S(s) {}
    bool DoUpdate(QuorraCommand* cmd) override { return m_S.SynchronizeWithCommand(cmd); }
    void DoSynchronize(QuorraCommand*) override {}
    CDesignSettingsData& m_S;
  } follow(settings);
  // Deletes and creates bodies through the real kernel, so the deleted and new elements come from
  // actual operations and not from a record filled by hand.
  struct KernelCmd : QuorraCommand {
    KernelCmd(IProject* p, IGeometryManager& m, std::int32_t via, std::int32_t& made)
        : QuorraCommand(p, nullptr), m_M(m), m_Via(via), m_Made(made) {}
    bool DoIt() override {
      CUndoManager adapter;
      adapter.SetCommand(this);
      // The adapter ties the kernel's operations to this command. It is local to DoIt, so the
      // previous manager must be put back before it goes out of scope.
      IUndoManager* previous = m_M.SetUndoManager(&adapter);
      m_M.GetOperationsManager()->DeletePart(m_Via);
      m_Made = testmodels::MakeBox(m_M, L"Heater", {30, 0, 0}, {1, 1, 1});
      m_M.SetUndoManager(previous);
      return true;
    }
    IGeometryManager& m_M;
    std::int32_t m_Via;
    // A reference, because the command is handed over to the project and the test needs the new
    // body's ID afterwards.
    std::int32_t& m_Made;
  };
  QuorraProject project(L"P");
  // The module must be known before the command runs, or the settings would not hear of the
  // change.
  project.AddModule(&follow);
  std::int32_t made = id::invalidID;
  ASSERT_TRUE(project.ExecuteCommand(std::make_unique<KernelCmd>(&project, *mgr, board.via, made)));
  Value v;
  EXPECT_EQ(t->m_Temperatures.count(board.via), 0u);
  EXPECT_TRUE(t->GetTemperature(made, v));
  EXPECT_EQ(v.GetText(), AString(L"22cel"));
  // The substrate was neither deleted nor created, so its entry must be untouched.
  EXPECT_TRUE(t->GetTemperature(board.substrate, v));
  // Undo must bring the via's 80cel back and also remove the default that the new body was given.
  ASSERT_TRUE(project.Undo());
  EXPECT_TRUE(t->GetTemperature(board.via, v));
  EXPECT_EQ(v.GetText(), AString(L"80cel"));
  EXPECT_EQ(t->m_Temperatures.count(made), 0u);
  // Takes the local module out again while both it and the project still exist.
  project.RemoveModule(&follow);
}

// One unit has to serve the whole list. A bare number goes with a unit before or after it, but
// 1GHz with 500MHz is refused, not converted. Values stay in the unit they were written in: 1mm
// gives 1.
TEST(VariationDataToDelete, SweepValueTexts) {
  struct Case {
    std::vector<AString> texts;
    bool ok;
    std::vector<double> values;
  };
  const Case cases[] = {
      {{L"1GHz", L"2"}, true, {1, 2}},
      {{L"2", L"1GHz"}, true, {2, 1}},
      {{L"1GHz", L"500MHz"}, false, {}},
      {{L"1mm"}, true, {1}},
      {{L"abc"}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts.front().ToUtf8());
    VariationDataToDelete d({L"x='1'"}, true, false, false, false);
    EXPECT_EQ(d.m_Unit, 90);
    EXPECT_EQ(d.ParseSweepValues(c.texts), c.ok);
    // After a refusal the values are not looked at; the answer is the result that counts.
    if (c.ok) {
      EXPECT_EQ(d.m_SweepValues, c.values);
    }
  }
  // A fresh object shows that parsing also sets the unit, here to that of GHz, and that a copy
  // carries the parsed values along.
  VariationDataToDelete ghz({}, false, false, false, false);
  ASSERT_TRUE(ghz.ParseSweepValues({L"1GHz"}));
  EXPECT_EQ(ghz.m_Unit, Units::GetFullUnitType(L"GHz"));
  VariationDataToDelete copy(ghz);
  EXPECT_EQ(copy.m_SweepValues, ghz.m_SweepValues);
}

}  // namespace
