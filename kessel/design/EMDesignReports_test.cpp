// Reports and output variables of a design over the solution manager's sweep
// data: report types in order, context variables, the default solution,
// contexts over three report types and "All", and the dialogs.
#include <gtest/gtest.h>

#include <tuple>

#include "host/appframe/QuorraApp.h"
#include "host/plinth/Assert.h"
#include "host/postplinth/ReportSetupDefs.h"
#include "host/postplinth/ReportSetupModule.h"
#include "host/testing/ScopedModalDriver.h"
#include "kessel/KesselInit.h"
#include "kessel/design/SimDataExtractor.h"
#include "kessel/design/ReportContextDlg.h"
#include "kessel/design/SmallDialogs.h"
#include "kessel/design/testing/DesignTestSupport.h"

using namespace designtest;

namespace {

// Records what it is asked; affects the contexts and (context, quantity)
// pairs it is given.
class FakeEditChecker : public IEditChecker {
public:
  // The definition is stored by value. The caller reuses one definition and changes its context
  // between questions, so a pointer would make the earlier records show the last context.
  struct Question {
    const IQuorraCommand* cmd;
    DesignSolutionDefinition def;
    AString quantity;  // empty: the definition as a whole
  };
  bool IsAffected(const IQuorraCommand* cmd, const DesignSolutionDefinition& def) const override {
    // Recorded before the answer is worked out, so refused questions count too and the tests can
    // compare the full sequence.
    asked.push_back({cmd, def, AString()});
    return wholeContexts.count(Context(def)) != 0;
  }
  bool IsQuantityAffected(const IQuorraCommand* cmd, const DesignSolutionDefinition& def,
                          const AString& quantity) const override {
    asked.push_back({cmd, def, quantity});
    return quantityHits.count({Context(def), quantity}) != 0;
  }
  // Digs out the context ID that the design wrote into the nested definition; both answers and the
  // comparisons in the tests are keyed by it.
  static long Context(const DesignSolutionDefinition& def) {
    return def.GetReportTypeSolutionDefinition().GetSimValueContext().m_GeometryID;
  }
  std::set<long> wholeContexts;
  std::set<std::pair<long, AString>> quantityHits;
  // Mutable because the checker's methods are const, yet each call has to leave a record.
  mutable std::vector<Question> asked;
};

// A product's design: its extractors carry an edit checker, some report
// types are radiation reports, and it may have a fields post-processor.
class ProductDesign : public TestDesign {
public:
  using TestDesign::TestDesign;
  // Attaches one shared checker to each new extractor, so the questions for different solutions
  // end up in a single list.
  std::shared_ptr<BaseSimDataExtractor> CreateSimDataExtractor(const BaseSolutionManager* mgr,
                                                               long solutionID) const override {
    std::shared_ptr<BaseSimDataExtractor> e = TestDesign::CreateSimDataExtractor(mgr, solutionID);
    if (withChecker) e->SetEditChecker(checker);
    return e;
  }
  bool IsRadiationReport(unsigned type) const override { return radiationTypes.count(type) != 0; }
  IFieldsPostProcessor* GetFieldsPostProcessor() const override { return post; }

  // Must be set before the design makes its first extractor. The design keeps extractors per
  // solution, so a later change would not reach those already made.
  bool withChecker = true;
  std::shared_ptr<FakeEditChecker> checker = std::make_shared<FakeEditChecker>();
  // Empty to begin with, so no report type counts as a radiation report until a test fills it.
  std::set<unsigned> radiationTypes;
  IFieldsPostProcessor* post = nullptr;
};

class ProductFactory : public TestFactory {
public:
  // Lets the fixture cast the design it gets back from the project to ProductDesign without a
  // check.
  std::unique_ptr<DesignBase> CreateDesign(IProject* p, const AString& name) override {
    return std::make_unique<ProductDesign>(this, p, name);
  }
};

class Reports : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeKessel(&app);
    SetGlobalIDesktop(&desktop);
    design = static_cast<ProductDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"D")));
    BaseSolutionManager* mgr = design->GetSolutionManager();
    // LastAdaptive is added ahead of Sweep on purpose: both offer type 1, and the default solution
    // is the first one that fits.
    adaptive = mgr->AddSolution(L"Setup1 : LastAdaptive", 26);
    sweep = mgr->AddSolution(L"Setup1 : Sweep", 26);
    // Three report types, one of them without contexts. GainTotal and Mag_E are added with true
    // and S11 is not; accordingly Gain turns out to need a context and S11dB does not.
    SolutionSweepData data;
    data.AddReportType(1, L"Modal Solution Data");
    data.AddQuantity(1, L"S11");
    data.AddReportType(2, L"Far Fields");
    data.AddQuantity(2, L"GainTotal", true);
    data.AddContext(2, L"Sphere1", 12);
    data.AddContext(2, L"Sphere2", 13);
    data.AddReportType(3, L"Fields");
    data.AddQuantity(3, L"Mag_E", true);
    data.AddContext(3, L"Line1", 21);
    mgr->SetSweepData(adaptive, std::make_shared<SolutionSweepData>(data));
    // The second solution offers type 1 alone, so a question about far fields has one solution
    // that can answer it and one that cannot.
    SolutionSweepData modalOnly;
    modalOnly.AddReportType(1, L"Modal Solution Data");
    modalOnly.AddQuantity(1, L"S11");
    mgr->SetSweepData(sweep, std::make_shared<SolutionSweepData>(modalOnly));
    // Gain is tied to Sphere1, so context 13 is refused for it even though the far field type
    // offers Sphere2.
    OutputVariable gain(1, L"Gain", L"GainTotal*2");
    gain.GetContexts() = {{L"Sphere1", 12}};
    // Mixed names quantities of types 1 and 3, so no single report type fits it; the failure paths
    // are tested with it. EField belongs to type 3 and has no contexts of its own listed.
    design->GetOutputVariables() = {gain, OutputVariable(2, L"S11dB", L"dB(S11)"),
                                    OutputVariable(3, L"Mixed", L"S11+Mag_E"), OutputVariable(4, L"EField", L"Mag_E")};
  }
  // Both globals point at members of the fixture, which are destroyed after this runs, so they are
  // cleared first.
  void TearDown() override {
    SetGlobalIDesktop(nullptr);
    InitializeKessel(nullptr);
  }
  // The order of these members matters. project takes the address of desktop and holds a design
  // made by factory, so it is declared after both and destroyed before them.
  QuorraApp app;
  QuorraDesktop desktop;
  ProductFactory factory;
  QuorraProject project{L"P", AString(), &desktop};
  ProductDesign* design = nullptr;
  long adaptive = -1, sweep = -1;
};

TEST_F(Reports, ReportTypesAndContextVariables) {
  std::vector<std::pair<AString, unsigned>> types;
  design->GetReportTypes(types);
  // LastAdaptive contributes all three types in its own order. Sweep repeats type 1, which must
  // not appear twice.
  const std::vector<std::pair<AString, unsigned>> expected{
      {L"Modal Solution Data", 1}, {L"Far Fields", 2}, {L"Fields", 3}};
  EXPECT_EQ(types, expected);

  // Spelled in lower case to show that the name is compared without regard to case. The context -2
  // is the ID for all contexts.
  EXPECT_TRUE(design->IsOutputVariableOfReportType(adaptive, L"s11db", 1, -2));
  EXPECT_FALSE(design->IsOutputVariableOfReportType(adaptive, L"S11dB", 2, -2));
  EXPECT_TRUE(design->IsOutputVariableOfReportType(adaptive, L"Gain", 2, 12));
  EXPECT_FALSE(design->IsOutputVariableOfReportType(adaptive, L"Gain", 2, 13)) << "not a context of Gain";
  EXPECT_FALSE(design->IsOutputVariableOfReportType(adaptive, L"EField", 3, 12)) << "a context of another type";
  EXPECT_FALSE(design->IsOutputVariableOfReportType(sweep, L"Gain", 2, -2)) << "the sweep has no far fields";

  unsigned type = 0;
  EXPECT_TRUE(design->GetOutputVariableReportType(adaptive, L"Gain", type));
  EXPECT_EQ(type, 2u);
  AssertRecorder capture;
  // Types 1, 2 and 3 are tried in turn and none fits, so the out parameter is left at 3 and the
  // check is reported.
  EXPECT_FALSE(design->GetOutputVariableReportType(adaptive, L"Mixed", type));
  EXPECT_EQ(type, 3u) << "the last type tried";
  EXPECT_TRUE(capture.Has("!\"GetOutputVariableReportType output variable matches no reports\""));
  capture.Reset();
  // An unknown name stops before any type is tried, so no check is reported, unlike for Mixed.
  EXPECT_FALSE(design->GetOutputVariableReportType(adaptive, L"Nothing", type));
  EXPECT_EQ(capture.Count(), 0u);

  EXPECT_TRUE(design->IsOutputVariableOfReportType(2u, L"Gain"));
  // Gain exists, but its first fitting type is 2, so asking for type 1 gives false.
  EXPECT_FALSE(design->IsOutputVariableOfReportType(1u, L"Gain"));
  EXPECT_TRUE(design->DoesOutputVarExpressionRequireContext(L"Gain"));
  EXPECT_FALSE(design->DoesOutputVarExpressionRequireContext(L"S11dB"));
}

TEST_F(Reports, DefaultSolutionAndContextsOverThreeTypes) {
  BaseSimDataExtractor* modal = design->GetDefaultSolution(1, 0);
  ASSERT_NE(modal, nullptr);
  // Both solutions offer type 1, and the extractor of the first finds its own name at index 0,
  // which selects LastAdaptive.
  EXPECT_EQ(modal->GetSolutionID(), adaptive);
  EXPECT_EQ(design->GetDefaultSolution(1, 0), modal) << "one extractor per solution";
  EXPECT_EQ(design->GetDefaultSolution(9, 0), nullptr);
  // A replaced solution manager gets new extractors (the old ones would
  // read the freed manager).
  design->SetSolutionManager(std::make_unique<BaseSolutionManager>(*design->GetSolutionManager()));
  // The pointer from before the swap must not be used again, so it is fetched anew. The test then
  // compares managers, since a new extractor could happen to get the old one's address.
  modal = design->GetDefaultSolution(1, 0);
  ASSERT_NE(modal, nullptr);
  EXPECT_EQ(modal->GetSolutionManager(), design->GetSolutionManager());
  std::vector<AString> farContexts;
  design->GetDefaultSolution(2, 0)->GetContextNames(2, farContexts);
  // None is not added by the fixture; the sweep data lists it ahead of the contexts that are.
  EXPECT_EQ(farContexts, (std::vector<AString>{L"None", L"Sphere1", L"Sphere2"}));

  OutputVariableNameMap contexts;
  design->GetContextsForOutputVariable(contexts, L"Gain", &EMOutputVariableHelper::AcceptAll);
  // None and Sphere2 are also offered by type 2 but drop out, because Gain is valid just for
  // context 12.
  EXPECT_EQ(contexts, (OutputVariableNameMap{{L"Sphere1", 12}}));
  contexts.clear();
  design->GetContextsForOutputVariable(contexts, L"EField", &EMOutputVariableHelper::AcceptAll);
  EXPECT_EQ(contexts, (OutputVariableNameMap{{L"Line1", 21}}));
  contexts.clear();
  design->GetContextsForOutputVariable(contexts, L"S11dB", &EMOutputVariableHelper::AcceptAll);
  EXPECT_TRUE(contexts.empty()) << "the modal type has no contexts";
  // An entry put in beforehand shows that a refusing filter leaves the map alone instead of
  // emptying it.
  contexts[L"kept"] = 1;
  design->GetContextsForOutputVariable(contexts, L"Gain", [](const EMOutputVariableHelper*, const AString&) { return false; });
  EXPECT_EQ(contexts, (OutputVariableNameMap{{L"kept", 1}}));
  EXPECT_EQ(EMDesignBase::GetNameForAllContexts(), L"All");
  EXPECT_EQ(EMDesignBase::GetIDForAllContexts(), -2);

  OutputVariableNameMap map{{L"x", 9}};
  design->GetOutputVariablesMap(map, [](const EMOutputVariableHelper*, const AString&) { return false; });
  EXPECT_EQ(map, (OutputVariableNameMap{{L"x", 9}}));
  design->GetOutputVariablesMap(map, &EMOutputVariableHelper::AcceptAll);
  // The entry x that was already there plus the four output variables of the fixture.
  EXPECT_EQ(map.size(), 5u);

  // Without the newer reports the queries report the check.
  desktop.SetSupportsNewReports(false);
  AssertRecorder capture;
  // The return value is ignored here; what counts is that the check is reported.
  design->IsOutputVariableOfReportType(adaptive, L"Gain", 2, -2);
  EXPECT_TRUE(capture.Has("GetIDesignMgr()->GetIDesktop()->SupportsNewReports()"));
  std::vector<const OutputVariable*> vars;
  // With the newer reports off, the design's list is read directly and still gives the four
  // variables.
  EXPECT_EQ(design->GetOutputVariablesUtil(vars), 4u);
}

TEST_F(Reports, DialogsOfTheReportSetup) {
  // The value 5 matches neither kind of dialog that GetDialog builds, so it must give null instead
  // of some default dialog.
  EXPECT_EQ(design->GetDialog(static_cast<EMDesignBase::DialogType>(5), nullptr, nullptr, nullptr, 0, 0, 0), nullptr);
  // GetDialog returns a newly allocated dialog that belongs to the caller, hence the unique_ptr.
  std::unique_ptr<IContextSubDialog> ctx(design->GetDialog(EMDesignBase::k_ReportContextDlg, nullptr, nullptr, nullptr, 0, 0, 101));
  EXPECT_NE(dynamic_cast<CDlgContext*>(ctx.get()), nullptr);
  std::unique_ptr<IContextSubDialog> all(design->GetDialog(EMDesignBase::k_AllContextsDlg, nullptr, nullptr, nullptr, 0, 0, 101));
  EXPECT_NE(dynamic_cast<CDlgAllContext*>(all.get()), nullptr);

  ScopedModalDriver driver;
  // The answer has to be in place before the call below, because that call runs the dialog modally
  // and returns when it closes.
  driver.AnswerDialog(QuickReportDialog::k_TemplateID, IDCANCEL);
  std::vector<int> selection{7};
  EXPECT_EQ(design->GetQuickReportCategories({L"S Parameters", L"Gain"}, selection), 0);
  // The 7 put in beforehand shows that Cancel leaves the selection untouched.
  EXPECT_EQ(selection, std::vector<int>{7});
}

// Does nothing when it is used; the test just checks that the checker receives this same object's
// address.
class NoteCmd : public IQuorraCommand {
public:
  AString GetUndoString() const override { return AString(L"Edit"); }
  AString GetScriptCommand() const override { return AString(L"Edit"); }
  void GetScriptArguments(std::vector<ScriptArgInfo>&) const override {}
};

TEST_F(Reports, EditsReachOutputVariablesThroughTheEditChecker) {
  NoteCmd cmd;
  FakeEditChecker& checker = *design->checker;
  AssertRecorder capture;

  // Refusals, each with its check and without asking the checker.
  EXPECT_FALSE(design->IsOutputVariableAffectedByNonVersionedEdits(&cmd, 1, std::set<long>{}));
  EXPECT_TRUE(capture.Has("0"));
  capture.Reset();
  // 99 is not the ID of any output variable in the fixture, so the search by ID fails before a
  // report type is looked for.
  EXPECT_FALSE(design->IsOutputVariableAffectedByNonVersionedEdits(&cmd, 99, std::set<long>{12}));
  EXPECT_TRUE(capture.Has("!\"Cannot find output var name by id\""));
  capture.Reset();
  EXPECT_FALSE(design->IsOutputVariableAffectedByNonVersionedEdits(&cmd, 3, std::set<long>{12}));
  EXPECT_TRUE(capture.Has("!\"Cannot find a report type fit for this output var\"")) << "Mixed fits no type";
  capture.Reset();
  // Gain passes the lookups by ID and by type, and fails just because the design has no instance
  // yet. This must therefore run before AddInstance below.
  EXPECT_FALSE(design->IsOutputVariableAffectedByNonVersionedEdits(&cmd, 1, std::set<long>{12}));
  EXPECT_TRUE(capture.Has("!\"No instance?\""));
  // None of the four refusals got as far as the checker.
  EXPECT_TRUE(checker.asked.empty());

  DesignInstanceBase* instance = design->AddInstance(design->CreateDesignInstance(L"D"));
  capture.Reset();

  // Contexts over the three report types and "All": each output variable is
  // asked about in its first fitting type's default solution, contexts in
  // ascending order, the definition as a whole before its quantities.
  struct Case {
    // The text goes into the trace, so a failing case can be told from the others in the loop.
    const char* what;
    long ov;
    std::set<long> contexts;
    std::set<long> whole;
    std::set<std::pair<long, AString>> hits;
    bool affected;
    unsigned type;
    // An empty quantity stands for the question about the whole definition, as it does in the
    // checker's records.
    std::vector<std::pair<long, AString>> asked;  // (context, quantity), in order
  };
  // The far field cases give {13, 12} and expect 12 first, since the set sorts its contexts. In
  // the first of them 12 gives no hit, so its quantity is asked too before 13 is reached. In the
  // last case the hit on context 12 stays unused, because 12 is not among the contexts asked
  // about.
  const Case cases[] = {
      {"modal, All, quantity hit", 2, {-2}, {}, {{-2, L"S11"}}, true, 1, {{-2, L""}, {-2, L"S11"}}},
      {"modal, All, untouched", 2, {-2}, {}, {}, false, 1, {{-2, L""}, {-2, L"S11"}}},
      {"far fields, second context's quantity", 1, {13, 12}, {}, {{13, L"GainTotal"}}, true, 2,
       {{12, L""}, {12, L"GainTotal"}, {13, L""}, {13, L"GainTotal"}}},
      {"far fields, whole first context", 1, {13, 12}, {12}, {}, true, 2, {{12, L""}}},
      {"fields, whole context", 4, {21}, {21}, {}, true, 3, {{21, L""}}},
      {"fields, All and a context, untouched", 4, {21, -2}, {}, {{12, L"Mag_E"}}, false, 3,
       {{-2, L""}, {-2, L"Mag_E"}, {21, L""}, {21, L"Mag_E"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The checker is shared by the whole test, so its records and its answers are set afresh for
    // each case.
    checker.asked.clear();
    checker.wholeContexts = c.whole;
    checker.quantityHits = c.hits;
    EXPECT_EQ(design->IsOutputVariableAffectedByNonVersionedEdits(&cmd, c.ov, c.contexts), c.affected);
    // Stops the test if the lengths differ, because the loop below uses one index for both lists.
    ASSERT_EQ(checker.asked.size(), c.asked.size());
    for (size_t i = 0; i < c.asked.size(); ++i) {
      const FakeEditChecker::Question& q = checker.asked[i];
      EXPECT_EQ(q.cmd, &cmd);
      EXPECT_EQ(FakeEditChecker::Context(q.def), c.asked[i].first);
      EXPECT_EQ(q.quantity, c.asked[i].second);
      // Each case goes to LastAdaptive: it is the first solution with type 1 and the single one
      // with types 2 and 3.
      EXPECT_EQ(q.def.m_SolutionID, adaptive);
      EXPECT_EQ(q.def.m_DesignID, static_cast<long>(instance->GetInstanceID()));
      const ReportTypeSolutionDefinition rt = q.def.GetReportTypeSolutionDefinition();
      EXPECT_EQ(rt.m_ReportType, c.type);
      // Built from the same eight values as the design's query definition, so the comparison
      // covers the whole context and not just its ID.
      SimValueContext expected(3, 0, 2, 0, 1, 1, 0, 0);
      expected.m_GeometryID = c.asked[i].first;
      EXPECT_EQ(rt.GetSimValueContext(), expected);
    }
  }
  // Mixed and the missing instance reported checks earlier, but the recorder was reset after them,
  // so this covers the six cases alone.
  EXPECT_EQ(capture.Count(), 0u);

  // The one-context form asks the set form.
  checker.wholeContexts = {21};
  // 21L selects the overload that takes a single context. Context 21 is a whole-context hit, while
  // 13 is not and has no matching quantity either, so the next call gives false.
  EXPECT_TRUE(design->IsOutputVariableAffectedByNonVersionedEdits(&cmd, 4, 21L));
  EXPECT_FALSE(design->IsOutputVariableAffectedByNonVersionedEdits(&cmd, 4, 13L));

  // A solution without an edit checker: nothing says the edit reaches it.
  ProductDesign* plain = static_cast<ProductDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"E")));
  // Set before anything asks this design for an extractor, since an extractor made earlier would
  // already carry the checker.
  plain->withChecker = false;
  *plain->GetSolutionManager() = *design->GetSolutionManager();
  // With the same variables, solutions and an instance as the first design, the missing checker is
  // the one difference that can explain the result.
  plain->GetOutputVariables() = design->GetOutputVariables();
  plain->AddInstance(plain->CreateDesignInstance(L"E"));
  // A design with a checker would get false here too, as its own checker knows no whole contexts;
  // the point of the next line is that a missing checker is not reported as a failed check.
  EXPECT_FALSE(plain->IsOutputVariableAffectedByNonVersionedEdits(&cmd, 4, std::set<long>{21}));
  EXPECT_EQ(capture.Count(), 0u);
}

// A radiation-field module that anchors plots of the contexts it knows.
class FakeRadFieldModule : public IRadFieldModule {
public:
  bool GetAnchor(const DesignSolutionDefinition& def, const ReportTypeSolutionDefinition& rt,
                 const SimValueContext& context, long& anchor, CPos3D_T<double>& position) const override {
    // Noted before the lookup, so a context without an anchor is recorded as well; the test relies
    // on that for 99.
    asked.push_back(context.m_GeometryID);
    EXPECT_EQ(rt.m_ReportType, def.GetReportTypeSolutionDefinition().m_ReportType);
    auto it = anchors.find(context.m_GeometryID);
    // Leaves anchor and position untouched, so the caller must go by the return value.
    if (it == anchors.end()) return false;
    anchor = it->second.first;
    position = it->second.second;
    return true;
  }
  std::map<long, std::pair<long, CPos3D_T<double>>> anchors;
  mutable std::vector<long> asked;
};

// Has the interface of trace parameters but is not a TraceDefParams, so the design's cast gives
// null and the report is skipped.
class OtherTraceParams : public ITraceDefParams {};

TEST_F(Reports, RadiationReportsOverTheGeometry) {
  DesignInstanceBase* instance = design->AddInstance(design->CreateDesignInstance(L"D"));
  // Builds a type 2 definition whose context the tests can recognise again in the list of contexts
  // the module was asked about.
  auto definition = [&](long context) {
    DesignSolutionDefinition def;
    def.m_SolutionID = adaptive;
    ReportTypeSolutionDefinition rt;
    rt.m_ReportType = 2;
    SimValueContext ctx(3, 0, 2, 0, 1, 1, 0, 0);
    ctx.m_GeometryID = context;
    rt.SetSimValueContext(ctx);
    def.SetReportTypeSolutionDefinition(rt);
    return def;
  };
  // Ownership of the report moves to the instance, so the raw pointer is taken before the move and
  // is valid while the report lives.
  auto add = [&](const AString& name, unsigned type, int display, std::unique_ptr<ITraceDefParams> trace) {
    std::unique_ptr<CReport3D> r = ReportSetupModule::CreateReport(name, type, display);
    if (trace) r->AddTrace(std::move(trace));
    CReport3D* raw = r.get();
    instance->AddReportToList(std::move(r));
    return raw;
  };
  CReport3D* gain = add(L"Gain 3D", 2, rep::kDisplay3DPolarPlot, std::make_unique<TraceDefParams>(definition(12)));
  gain->AddTrace(std::make_unique<TraceDefParams>(definition(13)));  // a second trace is not asked
  add(L"No traces", 2, rep::kDisplay3DPolarPlot, nullptr);
  // This report and the modal one below carry context 12, which has an anchor. If the filter on
  // display or report type let one through, it would show up as an extra entry.
  add(L"Rectangular", 2, 1, std::make_unique<TraceDefParams>(definition(12)));
  add(L"Modal 3D", 1, rep::kDisplay3DPolarPlot, std::make_unique<TraceDefParams>(definition(12)));
  add(L"Other params", 2, rep::kDisplay3DPolarPlot, std::make_unique<OtherTraceParams>());
  add(L"Unanchored", 2, rep::kDisplay3DPolarPlot, std::make_unique<TraceDefParams>(definition(99)));
  instance->AddReportToList(std::make_unique<CReport>(L"Plain", 2));  // no product part

  std::vector<long> ids;
  instance->GetReportSetupModule()->GetReportSetupModuleForProducts()->GetReportIDs(ids);
  // Seven reports were added, but Plain has no product part and is not listed.
  EXPECT_EQ(ids.size(), 6u);

  FakeRadFieldModule rad;
  rad.anchors[12] = {5, CPos3D_T<double>(1, 2, 3)};
  EMDesignBase::Report3DOverlayMap out;
  // radiationTypes is still empty, so each report is dropped before the module is asked.
  design->GetIReport3DForGeometryOverlay(out, instance, &rad);
  EXPECT_TRUE(out.empty()) << "the base design has no radiation reports";
  EXPECT_TRUE(rad.asked.empty());

  design->radiationTypes = {2};
  design->GetIReport3DForGeometryOverlay(out, instance, &rad);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out.begin()->first, static_cast<IReport3DForProducts*>(gain));
  EXPECT_EQ(out.begin()->second.first, 5);
  EXPECT_EQ(out.begin()->second.second, CPos3D_T<double>(1, 2, 3));
  // Just two reports get as far as the module: Gain 3D with 12 and Unanchored with 99. The 13 of
  // the second trace is missing, which shows that the first trace alone is used.
  EXPECT_EQ(rad.asked, (std::vector<long>{12, 99}));

  // A report that leaves the instance leaves the overlay.
  std::unique_ptr<IReport> gone = instance->RemoveReportFromList(gain);
  // The overlay is only ever added to, so the old entry has to be cleared before the call can show
  // that the removed report no longer comes back.
  out.clear();
  design->GetIReport3DForGeometryOverlay(out, instance, &rad);
  EXPECT_TRUE(out.empty());

  AssertRecorder capture;
  // A null instance has no report module, so the check is reported and the map stays empty.
  design->GetIReport3DForGeometryOverlay(out, nullptr, &rad);
  EXPECT_TRUE(capture.Has("rptModuleForProduct"));
  EXPECT_TRUE(out.empty());
}

// Post-processors whose update object is a client, gives one by type, or
// is neither.
class ClientObject : public IInterfaceQueriable, public ICentralizedUpdateClient {
public:
  void OnCentralizedUpdate(QuorraCommand*) override {}
};
// Is not a client itself, so the cast in the design fails and the client must come through
// GetInterface.
class HolderObject : public IInterfaceQueriable {
public:
  void* GetInterface(const std::type_info& type) override {
    // The cast to the interface comes before the conversion to void pointer. ClientObject has two
    // bases, so its own address need not be that of its client part, which is what the caller
    // casts back to.
    return type == typeid(ICentralizedUpdateClient) ? static_cast<ICentralizedUpdateClient*>(&client) : nullptr;
  }
  ClientObject client;
};
class FakePostProcessor : public IFieldsPostProcessor {
public:
  void ForwardRequest(int, long, const AString&) override {}
  IInterfaceQueriable* GetCentralizedUpdateObject() const override { return object; }
  // Borrowed and swapped by the test, so one post-processor can play each of the kinds of object
  // in turn.
  IInterfaceQueriable* object = nullptr;
};

TEST_F(Reports, ProductPostprocessingClients) {
  std::vector<ICentralizedUpdateClient*> clients;
  design->GetProductSpecificCentralizedUpdatePostprocessingClients(clients);
  EXPECT_TRUE(clients.empty()) << "no post-processor";

  FakePostProcessor post;
  design->post = &post;
  ClientObject direct;
  HolderObject holder;
  IInterfaceQueriable neither;
  post.object = &direct;
  design->GetProductSpecificCentralizedUpdatePostprocessingClients(clients);
  post.object = &holder;
  design->GetProductSpecificCentralizedUpdatePostprocessingClients(clients);
  // The first entry was found by the cast and the second through GetInterface; the same vector is
  // used for both calls, which shows that clients are appended.
  EXPECT_EQ(clients, (std::vector<ICentralizedUpdateClient*>{&direct, &holder.client}));

  AssertRecorder capture;
  // The cast on nullptr gives both elements the same type, which the braced list needs for its
  // element type to be deduced.
  for (IInterfaceQueriable* object : {&neither, static_cast<IInterfaceQueriable*>(nullptr)}) {
    capture.Reset();
    post.object = object;
    design->GetProductSpecificCentralizedUpdatePostprocessingClients(clients);
    EXPECT_TRUE(capture.Has("ret_val"));
    EXPECT_EQ(clients.back(), nullptr);
  }
  // Two clients from the earlier calls and two null entries from this loop.
  EXPECT_EQ(clients.size(), 4u);
}

}  // namespace
