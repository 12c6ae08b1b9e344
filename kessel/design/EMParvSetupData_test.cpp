/*
 * Exercises the copy-mesh validation, the stored form of the flags and the options page against a
 * real geometry model. The shared fixture builds one box that is moved by the variable w, while a
 * second variable, h, is defined but used by no operation. Refusal is therefore provoked by
 * varying w alone, and acceptance by adding h or switching mesh copying off. Application and
 * desktop share one message manager, which is where the tests look for queued and shown messages.
 */
#include "kessel/design/EMParvSetupData.h"

#include <gtest/gtest.h>

#include "host/appframe/QuorraApp.h"
#include "host/kernel/GeometryManager.h"
#include "host/kernel/TestModels.h"
#include "host/plinth/Assert.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/VariableValues.h"
#include "host/viewkit/Desktop.h"
#include "kessel/KesselInit.h"

namespace {

// Translates a part by ('w', 0, 0): the geometry then depends on w.
class TranslateByW : public io::CStreamio_block_object {
public:
  explicit TranslateByW(std::int32_t part) : m_Part(part) {}
  AString GetItemName() const override { return AString(L"TranslateParameters"); }
  io::ReadError DoDataExchange(io::CBlock& b, bool reading) override {
    // "w" is the only text here that names a variable. The values are locals, so anything read
    // from a block is dropped and the object keeps its part number.
    AString x(L"w"), y(L"0mm"), z(L"0mm");
    int part = m_Part;
    io::DoDataExchange(b, reading, L"PartID", part);
    io::DoDataExchange(b, reading, L"TranslateVectorX", x);
    io::DoDataExchange(b, reading, L"TranslateVectorY", y);
    io::DoDataExchange(b, reading, L"TranslateVectorZ", z);
    return 0;
  }

private:
  std::int32_t m_Part;
};

class ParvSetup : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeKessel(&app);
    // With one shared manager, messages queued by validation and messages shown by the page can be
    // checked in the same place.
    desktop.SetMessageManager(app.GetMessageManager());
    VariableValues vars;
    vars.SetVariable(L"w", Value(L"1mm", Units::kNoUnits));
    // Defining h in the model is not enough to make the geometry depend on it, which the cases
    // below rely on.
    vars.SetVariable(L"h", Value(L"2mm", Units::kNoUnits));
    model->UpdateGeometry(&vars);
    std::int32_t box = testmodels::MakeBox(*model, L"Box1", {0, 0, 0}, {1, 1, 1});
    // A fatal failure in SetUp keeps the test body from running, so no test works on a box that
    // was not moved.
    ASSERT_TRUE(model->GetOperationsManager()->Translate(TranslateByW(box)));
  }
  // Runs before the fixture's members are destroyed, so null is handed over while the application
  // object still exists.
  void TearDown() override { InitializeKessel(nullptr); }

  QuorraApp app;
  QuorraDesktop desktop;
  std::unique_ptr<IGeometryManager> model = CreateGeometryManager();
};

TEST_F(ParvSetup, ValidateRefusesCopyMeshWhenOnlyGeometryVariablesVary) {
  std::set<AString> geometry;
  CEMParvSetupData::CollectGeometryVariables(model.get(), geometry);
  // The comparison is exact: the box's own parameters, the part number and the "0mm" texts must
  // add no names.
  EXPECT_EQ(geometry, std::set<AString>{L"w"});

  struct Case {
    const char* what;
    bool copyMesh;
    // Of the two flags of an entry, validation looks only at the second.
    std::map<AString, std::pair<bool, bool>> map;
    std::vector<AString> names;
    bool valid;
  };
  const Case cases[] = {
      {"copy mesh off", false, {{L"w", {true, true}}}, {L"w"}, true},
      {"only variable used by the geometry", true, {{L"w", {true, true}}}, {L"w"}, false},
      {"a swept variable the geometry does not use", true, {{L"h", {false, true}}}, {L"w"}, true},
      {"a listed variable the geometry does not use", true, {{L"w", {true, true}}}, {L"w", L"h"}, true},
      {"unswept foreign variable in the map only", true, {{L"h", {true, false}}}, {L"w"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The manager outlives each case, so the queue is emptied to let the size check count this
    // case alone.
    app.GetMessageManager()->ClearQueue();
    CParavexSetup study;
    study.GetVariableMap() = c.map;
    study.GetVariableNames() = c.names;
    CEMParvSetupData data(model.get());
    data.SetCopyMesh(c.copyMesh);
    EXPECT_EQ(data.Validate(&study), c.valid);
    const auto& queued = app.GetMessageManager()->GetQueuedMessages();
    // A fatal check, because queued[0] is read below and would be out of range on an empty queue.
    ASSERT_EQ(queued.size(), c.valid ? 0u : 1u);
    if (!c.valid) {
      EXPECT_EQ(queued[0].GetLibrary(), 30000);
      EXPECT_EQ(queued[0].GetNumber(), 153);
      EXPECT_EQ(queued[0].GetSeverity(), QuorraMessage::k_Error);
    }
  }
  // A clone validates against the same model.
  CEMParvSetupData data(model.get());
  data.SetCopyMesh(true);
  auto clone = data.Clone();
  EXPECT_EQ(static_cast<CEMParvSetupData*>(clone.get())->GetModel(), model.get());
  CParavexSetup study;
  // The variable map stays empty, so the list alone decides, and w is a geometry variable.
  study.GetVariableNames() = {L"w"};
  EXPECT_FALSE(clone->Validate(&study));
}

TEST_F(ParvSetup, StoredFormAndLegacyTopLevelSaveFields) {
  CEMParvSetupData data(model.get());
  data.SetSaveFields(true);
  data.SetCopyMesh(true);
  io::CBlock study(L"ParametricSetup");
  EXPECT_EQ(data.Exchange(study, false), 0);
  // The exact text pins the key names, their order and the nesting that saved projects depend on.
  EXPECT_EQ(study.Pack(), AString(L"$begin 'ParametricSetup'\n\t$begin 'ProdParvSetupData'\n\t\tSaveFields=true\n"
                                  L"\t\tCopyMesh=true\n\t$end 'ProdParvSetupData'\n$end 'ParametricSetup'\n"));
  // Reading never touches the geometry, so a null model is enough here.
  CEMParvSetupData back(nullptr);
  EXPECT_EQ(back.Exchange(study, true), 0);
  EXPECT_TRUE(back.GetSaveFields());
  EXPECT_TRUE(back.GetCopyMesh());

  // An older study: "SaveFields" at the top reads alone; "CopyMesh" stays.
  io::CBlock legacy(L"ParametricSetup");
  legacy << io::CBlock_named_value(L"SaveFields", io::CBlock_value(true));
  io::CBlock ignored(L"ProdParvSetupData");
  // This false contradicts the true set on the object below; if the sub-block were read after the
  // top-level key, CopyMesh would change and the test would fail.
  ignored << io::CBlock_named_value(L"CopyMesh", io::CBlock_value(false));
  legacy << ignored;
  CEMParvSetupData old(nullptr);
  old.SetCopyMesh(true);
  EXPECT_EQ(old.Read(legacy), 0);
  EXPECT_TRUE(old.GetSaveFields());
  EXPECT_TRUE(old.GetCopyMesh());

  // A damaged top-level value is answered at once; nothing at all is 2.
  io::CBlock bad(L"P");
  bad << io::CBlock_named_value(L"SaveFields", io::CBlock_value(L"perhaps"));
  EXPECT_LT(old.Read(bad), 0);
  io::CBlock none(L"P");
  // Both look-ups miss, and the result of the second one, for the sub-block, is returned.
  EXPECT_EQ(old.Read(none), io::k_Missing);

  // CopyFrom takes the flags, not the model.
  CEMParvSetupData other(nullptr);
  other.CopyFrom(data);
  EXPECT_TRUE(other.GetSaveFields());
  EXPECT_EQ(other.GetModel(), nullptr);
}

TEST_F(ParvSetup, PageShowsAppliesAndStaysOpenOnFailure) {
  CParavexSetup study;
  study.GetVariableNames() = {L"w"};
  auto owned = std::make_unique<CEMParvSetupData>(model.get());
  // The study takes ownership in the next lines; this pointer lets the test see what the page
  // stored, and is valid as long as the study keeps the object.
  CEMParvSetupData* data = owned.get();
  data->SetSaveFields(true);
  study.SetProdSetupData(std::move(owned));

  auto page = CEMParvSetupPage::CreateObject();
  page->Init(&desktop, &study);
  EXPECT_EQ(page->OnInitDialog(), 1);
  EXPECT_EQ(page->GetCheck(CEMParvSetupPage::k_SaveFieldsCheck), 1);
  EXPECT_EQ(page->GetCheck(CEMParvSetupPage::k_CopyMeshCheck), 0);

  // The user ticks "Copy geometrically equivalent meshes": the study only
  // varies w, which moves the box, so the page stays open with the message shown.
  page->SetCheck(CEMParvSetupPage::k_CopyMeshCheck, 1);
  app.GetMessageManager()->ClearShownMessages();
  EXPECT_EQ(page->OnApply(), 0);
  // The refused flag is stored all the same, because the page writes before it validates.
  EXPECT_TRUE(data->GetCopyMesh());
  ASSERT_EQ(app.GetMessageManager()->GetShownMessages().size(), 1u);
  // 16 is the value of MB_ICONERROR.
  EXPECT_EQ(app.GetMessageManager()->GetShownMessages()[0].icon, 16u);
  EXPECT_FALSE(app.GetMessageManager()->HasQueuedMessages());

  // Untick it: the page closes.
  page->SetCheck(CEMParvSetupPage::k_CopyMeshCheck, 0);
  page->SetCheck(CEMParvSetupPage::k_SaveFieldsCheck, 0);
  // With mesh copying off, validation passes before it looks at any variable.
  EXPECT_EQ(page->OnApply(), 1);
  EXPECT_FALSE(data->GetCopyMesh());
  EXPECT_FALSE(data->GetSaveFields());
}

TEST_F(ParvSetup, PageWithoutEMDataReports) {
  CParavexSetup study;
  CEMParvSetupPage page;
  // This study was given no product data, so the page's cast yields null both on opening and on
  // applying.
  page.Init(&desktop, &study);
  AssertRecorder asserts;
  EXPECT_EQ(page.OnInitDialog(), 1);
  EXPECT_EQ(page.OnApply(), 1);
  // One report comes from each call, and both calls still return 1, so the page opens and can be
  // closed.
  ASSERT_EQ(asserts.Count(), 2u);
  EXPECT_EQ(asserts.Reports()[0].condition, "pEMData");
  EXPECT_EQ(asserts.Reports()[0].line, 65);
  // 65 and 81 are literals passed by the page code; changing one there means changing it here.
  EXPECT_EQ(asserts.Reports()[1].line, 81);
}

}  // namespace
