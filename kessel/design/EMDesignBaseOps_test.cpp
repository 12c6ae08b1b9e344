// Small operations of EMDesignBase: options, parametric hooks, property
// servers, instance keys, module notifications, output variables.
#include <gtest/gtest.h>

#include "host/mfc/Dialog.h"
#include "host/plinth/Assert.h"
#include "host/viewkit/ScriptArgInfo.h"
#include "kessel/boundary/testing/TestBoundaryModule.h"
#include "kessel/design/testing/DesignTestSupport.h"
#include "kessel/design/EMParvSetupData.h"

using namespace designtest;

namespace {

// Test module that takes part as both BaseModule and IKessel. It records the last server name
// asked for and counts notifications, so the tests can see what the design forwards to its
// modules.
class PropServerModule : public BaseModule, public IKessel {
public:
  PropServerModule(DesignBase* d) : BaseModule(d, 41, L"Boundaries") {}
  IPropServer* GetIPropServer(const AString& server) override {
    asked = server;
    // The cast pointer serves only as an identity to compare with. It is no real IPropServer, so
    // nothing may be called through it.
    return server == L"Port1" ? reinterpret_cast<IPropServer*>(this) : nullptr;
  }
  void OnGeometryIDsChanged(CGeometryIDChangeContext*, QuorraCommand*) override { ++idChanges; }
  void DeselectAll() override { ++deselects; }
  AString asked;
  int idChanges = 0;
  int deselects = 0;
};

class DesignOps : public ::testing::Test {
protected:
  void SetUp() override {
    // The project takes over the new design, and the design takes over the module below; the
    // fixture's raw pointers only borrow them.
    design = static_cast<TestDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"D")));
    mod = static_cast<PropServerModule*>(design->AddModule(std::make_unique<PropServerModule>(design)));
  }
  // Declared before the project so that it is destroyed after it: the project's designs were
  // constructed with a pointer to this factory.
  TestFactory factory;
  QuorraProject project{L"P"};
  TestDesign* design = nullptr;
  PropServerModule* mod = nullptr;
};

TEST_F(DesignOps, ParavexOptionsAndProductData) {
  EXPECT_EQ(design->GetParavexOptions(L"Study1"), 0x20);
  design->options.SetSaveParavexFields(true);
  // Saving fields adds 0x40 to the 0x20 answered without it, which gives 0x60.
  EXPECT_EQ(design->GetParavexOptions(L"Study1"), 0x60);
  auto data = design->CreateProdParvSetupData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(static_cast<CEMParvSetupData*>(data.get())->GetSaveFields());

  // The page is made under the factory's module state.
  CParavexSetup study;
  // The study owns the data from here on and `data` is null. The study is declared before the
  // page, so it outlives the page made from it.
  study.SetProdSetupData(std::move(data));
  AFX_MODULE_STATE* before = AfxGetModuleState();
  auto page = design->CustomizeParavexSetup(&study);
  EXPECT_EQ(AfxGetModuleState(), before);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetTemplateID(), 18010u);
  // Called directly, so the controls are filled without showing a dialog. The check read next is
  // the save-fields option set at the top, carried through the product data.
  EXPECT_EQ(page->OnInitDialog(), 1);
  EXPECT_EQ(page->GetCheck(5093), 1);
}

class NoModelerDesign : public TestDesign {
public:
  using TestDesign::TestDesign;
  I3DModeler* GetModeler() const override { return nullptr; }
};

TEST_F(DesignOps, WithoutAModelerNothingIsMadeOrSwitched) {
  NoModelerDesign d(&factory, &project, L"N");
  AssertRecorder asserts;
  EXPECT_EQ(d.CreateProdParvSetupData(), nullptr);
  EXPECT_FALSE(d.IsEditorAtPostProcessingMode());
  // Counted before CopyDesign and Paste run, so the two checks come from the two calls above and
  // later ones do not matter.
  EXPECT_EQ(asserts.Count(), 2u);
  io::CBlock b(L"Model");
  EXPECT_FALSE(d.CopyDesign(b));
  EXPECT_EQ(d.Paste(b.Pack()), 531);
}

TEST_F(DesignOps, ExtraArgumentOfDuplicateCarriesThePasteOption) {
  for (bool paste : {false, true}) {
    SCOPED_TRACE(paste);
    design->options.SetPasteAssignmentsWithGeometry(paste);
    ScriptArgInfo arg;
    design->GetExtraArgumentForDuplicate(arg);
    CEMOptionsData back;
    // Starts from the opposite value, so a match can only come from GetData. For paste = true,
    // `back` holds false first and must end as true.
    back.SetDuplicateAssignments(!paste);
    ASSERT_TRUE(arg.GetData(back));
    EXPECT_EQ(back.GetDuplicateAssignments(), paste);
  }
}

TEST_F(DesignOps, PropertyServersByModuleName) {
  // The text before the colon picks the module and the rest is handed to it: "Boundaries:Port1"
  // asks the module "Boundaries" for "Port1".
  EXPECT_EQ(design->GetIPropServer(L"Boundaries:Port1"), reinterpret_cast<IPropServer*>(mod));
  EXPECT_EQ(mod->asked, L"Port1");
  EXPECT_EQ(design->GetIPropServer(L"Boundaries:Port9"), nullptr);
  EXPECT_EQ(design->GetIPropServer(L"boundaries:Port1"), nullptr);  // exact module names
  EXPECT_EQ(design->GetIPropServer(L"NoColon"), nullptr);
}

TEST_F(DesignOps, ModulesHearGeometryChangesAndDeselect) {
  // Null arguments will do here because the module's override reads neither of them.
  design->OnGeometryIDsChanged(nullptr, nullptr);
  design->OnDeselectAll();
  EXPECT_EQ(mod->idChanges, 1);
  EXPECT_EQ(mod->deselects, 1);
}

// A product design that answers its boundary module.
class BoundaryDesign : public TestDesign {
public:
  using TestDesign::TestDesign;
  CBoundaryModule* GetBoundaryModule() const override { return boundaries; }
  // Borrowed: AddModule gives the module to the design. While this is null, the design answers
  // that it has no boundary module.
  bndtest::CTestBoundaryModule* boundaries = nullptr;
};

TEST(EMDesignBaseVisualization, SettingsChangeClearsTheBoundaryDisplayCaches) {
  TestFactory factory;
  QuorraProject project{L"P"};
  auto* design = static_cast<BoundaryDesign*>(
      project.GetDesignMgr()->AddDesign(std::make_unique<BoundaryDesign>(&factory, &project, L"B")));
  design->OnVisualizationSettingsChange();  // no boundary module: nothing to clear
  design->boundaries = static_cast<bndtest::CTestBoundaryModule*>(
      design->AddModule(std::make_unique<bndtest::CTestBoundaryModule>(design, nullptr, 0)));
  // The manager has to be in place before GetManagerForEdit is asked for the store that creates
  // the boundaries.
  design->boundaries->SetManager(std::make_unique<bndtest::CTestBoundaryMgr>(nullptr));
  CBoundaryMgr* store = design->boundaries->GetManagerForEdit();
  for (const wchar_t* name : {L"Ground", L"Skin"})
    design->boundaries->AddBoundary(store->CreateBoundary(bndtest::kPerfE, new CEntityIDList, name), nullptr);
  design->boundaries->DoSynchronize(nullptr);
  IDesignInstance* a = design->AddInstance(design->CreateDesignInstance(L"A"));
  IDesignInstance* b = design->AddInstance(design->CreateDesignInstance(L"B"));
  // One cache per boundary and instance, four in all. Index 0 is Ground in A, 1 Ground in B, 2
  // Skin in A and 3 Skin in B, which is how to read the index in a failure trace.
  std::vector<CAssignableVisDataCache*> caches;
  for (const wchar_t* name : {L"Ground", L"Skin"})
    for (IDesignInstance* i : {a, b}) caches.push_back(&design->boundaries->GetUIBoundaryByName(name)->GetVisCache(i));
  // Clears the flags first, so that a set flag afterwards must come from the settings change.
  for (CAssignableVisDataCache* c : caches) c->SetNeedRefresh(false);
  design->OnVisualizationSettingsChange();
  for (size_t i = 0; i < caches.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(caches[i]->NeedsRefresh());
  }
}

TEST_F(DesignOps, InstanceKeysInInstanceOrder) {
  design->GetDesignEditor().GetLocalVariables().SetVariable(L"w", Value(L"1mm", Units::kNoUnits));
  auto* a = design->AddInstance(design->CreateDesignInstance(L"A"));
  auto* b = design->AddInstance(design->CreateDesignInstance(L"B"));
  // Only B overrides the design's 1mm, so its key must show its own value, as w='2mm'.
  b->SetInstanceVariable(L"w", Value(L"2mm", Units::kNoUnits));
  std::vector<AString> keys;
  design->ListInstanceKeys(keys);
  EXPECT_EQ(keys, (std::vector<AString>{a->GetCurrentVariationKey(), b->GetCurrentVariationKey()}));
  EXPECT_EQ(keys[1], L"w='2mm'");
}

TEST_F(DesignOps, DefaultsOfTheEMInterfaces) {
  AssertRecorder asserts;
  EXPECT_EQ(design->GetMeshSetupManager(), nullptr);
  EXPECT_EQ(design->GetMeshSetupModule(), nullptr);
  EXPECT_EQ(design->GetBoundaryModule(), nullptr);
  EXPECT_EQ(design->GetFieldEngineManager(), nullptr);  // no engine manager
  EXPECT_EQ(design->GetAcisVersionOfPreAcis14LegacyProjects(), -1);
  EXPECT_TRUE(design->IsSkinDepthMeshOperationAllowed());
  EXPECT_FALSE(design->IsPostProcessingMode());
  EXPECT_EQ(EMDesignBase::GetNameForAllContexts(), L"All");
  EXPECT_EQ(EMDesignBase::GetIDForAllContexts(), -2);
  EXPECT_EQ(design->GetLinkedDataMgr(), nullptr);
  // A recognisable value, to show that the base implementation leaves the caller's frequency as it
  // was.
  Value f(L"1GHz", Units::kNoUnits);
  design->GetDefaultFrequencyForRefinement(f);
  EXPECT_EQ(f.GetText(), L"1GHz");
  EXPECT_TRUE(asserts.Has("!\"Need Implementation\""));
  // The answers match the flag before each call: false initially, then the true just set. The flag
  // ends as false again.
  EXPECT_FALSE(design->SetEvaluatingExpressionCache(true));
  EXPECT_TRUE(design->SetEvaluatingExpressionCache(false));
  design->InitSolutionFileManager();
  EXPECT_EQ(design->GetSolutionManager()->GetFileManagerInitCount(), 1);
  std::vector<AString> linkable;
  design->GetSolutionManager()->AddSolution(L"Setup1 : LastAdaptive", 26);
  design->GetLinkableSolutions(L"", linkable);
  EXPECT_EQ(linkable, std::vector<AString>{L"Setup1 : LastAdaptive"});
}

class FieldEngines : public IEngineManager {
public:
  // Answers id 32 alone, so getting the marker's address back proves which interface the design
  // asked for.
  void* GetInterface(int id) override { return id == 32 ? static_cast<void*>(&marker) : nullptr; }
  int marker = 0;
};

TEST_F(DesignOps, FieldEngineManagerIsInterface32OfTheEngineManager) {
  auto em = std::make_unique<FieldEngines>();
  // Taken before the move, since `em` is null afterwards while the object lives on in the design.
  void* expected = &em->marker;
  design->SetEngineManager(std::move(em));
  EXPECT_EQ(static_cast<void*>(design->GetFieldEngineManager()), expected);
}

TEST_F(DesignOps, OutputVariablesOfTheDesign) {
  OutputVariable s11(1, L"S11", L"dB(S(1,1))");
  s11.SetRequiresContext(true);
  s11.GetContexts() = {{L"Sweep1", 4}};
  s11.GetReportTypes() = {1};
  // The list receives a copy of `s11`, so its contexts and report types must be set before this
  // line.
  design->GetOutputVariables() = {OutputVariable(2, L"Gain", L"mag(x)"), s11};
  EXPECT_EQ(design->GetOutputVariableID(L"S11"), 1);
  // Context 4 belongs to S11 alone; Gain was given no contexts.
  EXPECT_FALSE(design->HasContext(L"Gain", 4));
  io::CBlock b(L"D");
  design->WriteOutputVariableContexts(b);
  EXPECT_NE(b.FindFunc(L"OVMap"), nullptr);
}

}  // namespace
