// A design's side of data links: what goes to the partner (whole design or
// one instance), linkable parameters, stored configurations, and the
// transport to a partner desktop in this process and in a second
// kessel-demo process.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include "host/appframe/QuorraApp.h"
#include "host/linkbridge/DataLinkCmdHelper.h"
#include "host/linkbridge/DataLinkComPipe.h"
#include "host/linkbridge/DataLinkConfiguration.h"
#include "host/servicekit/DataLink.h"
#include "host/viewkit/ComReturn.h"
#include "kessel/KesselInit.h"
#include "kessel/design/EMDesignComBase.h"
#include "kessel/design/testing/DesignTestSupport.h"

using namespace designtest;

namespace {

// A factory whose partner "Other" is of another product.
class PartnerFactory : public TestFactory {
public:
  // For any name but "Other" the partner counts as the same product, which lets the table below
  // switch that condition by name alone.
  AString GetProductNameForPartner(const AString& partner) const override {
    return partner == L"Other" ? AString(L"OtherProduct") : GetProductName();
  }
};

// A partner desktop that records what it is sent.
class RecordingPartner : public IDataLinkPartnerDesktop {
public:
  // Makes the partner turn down each design it is sent, with a fixed reason.
  bool refuse = false;
  // The names the partner claims to have. A test may fill it beforehand; an accepted design is
  // added to it.
  std::vector<AString> held;
  int takes = 0;
  bool lastWhole = false;
  io::CBlock lastBlock;
  AString lastName;
  // Returned in packed form with each accepted design, and so the source of the parameters the
  // link is remapped to.
  DataLinkPartnerInfo offer;
  bool HasPartnerDesign(const AString& name) const override {
    return std::find(held.begin(), held.end(), name) != held.end();
  }
  bool TakePartnerDesign(const AString& name, const io::CBlock& block, bool whole, AString& info,
                         AString& error) override {
    // Recorded before the refusal check, so that refused designs are counted as well.
    ++takes;
    lastWhole = whole;
    lastBlock = block;
    lastName = name;
    if (refuse) {
      error = L"refused by the partner";
      return false;
    }
    held.push_back(name);
    info = offer.Pack();
    return true;
  }
};

// One design with one instance, and a link to a partner design named "Source". The application and
// the desktop are declared ahead of the project and so outlive it.
class DataLinks : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeKessel(&app);
    SetGlobalIDesktop(&desktop);
    desktop.SetMessageManager(app.GetMessageManager());
    design = static_cast<TestDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"Linked")));
    instance = static_cast<TestInstance*>(design->AddInstance(std::make_unique<TestInstance>(design, L"Linked")));
    design->modeler.items = {4, 9};
    CVariableList& local = design->GetDesignEditor().GetLocalVariables();
    // The four variables cover the cases of linkable parameters: a constant, an expression, a
    // hidden constant and, on the project, a constant. Only w and $len qualify.
    local.SetVariable(L"w", Value(L"2mm", Units::kNoUnits));
    local.SetVariable(L"gap", Value(L"w*2", Units::kNoUnits));
    local.SetVariable(L"secret", Value(L"5mm", Units::kNoUnits), CVariableList::k_HiddenFlag);
    project.GetDesignMgr()->GetProjectVariables().SetVariable(L"$len", Value(L"10mm", Units::kNoUnits));
    design->GetSolutionManager()->AddSolution(L"Setup1 : LastAdaptive", 26);
    link.SetPartnerDesign(L"Source");
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the global desktop is withdrawn before the application behind its
    // message manager.
    SetGlobalIDesktop(nullptr);
    InitializeKessel(nullptr);
  }
  // SetupPartner compares identities, so giving the partner the desktop's own identity is what
  // makes it the same application. Both flags together steer the choice between design and
  // instance.
  std::unique_ptr<DataLinkApp> InProcess(bool sameApp, bool takesInstances) {
    return DataLinkApp::InProcess(sameApp ? desktop.GetIdentity() : AString(L"another application"), &partner,
                                  takesInstances);
  }

  QuorraApp app;
  QuorraDesktop desktop;
  PartnerFactory factory;
  QuorraProject project{L"LinkProject"};
  TestDesign* design = nullptr;
  TestInstance* instance = nullptr;
  RecordingPartner partner;
  DataLink link;
};

TEST_F(DataLinks, WholeDesignOrOneInstance) {
  struct Case {
    const char* what;
    bool sameApp, takesInstances;
    const wchar_t* partnerName;
    bool whole;
  } cases[] = {
      {"another application", false, false, L"Same", true},
      {"another application that takes instances", false, true, L"Same", true},
      {"same application, takes instances, other product", true, true, L"Other", false},
      {"same application, other product", true, false, L"Other", true},
      {"same application, same product", true, false, L"Same", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The partner keeps what it accepted in the pass before. With "Source" still held, the setup
    // would end early and send nothing, leaving stale records to compare.
    partner.held.clear();
    auto app = InProcess(c.sameApp, c.takesInstances);
    DataLinkCmdHelper helper(&link, c.partnerName, app.get(), instance);
    ASSERT_TRUE(design->SetupPartner(&helper));
    EXPECT_EQ(partner.lastWhole, c.whole);
    EXPECT_EQ(partner.lastName, L"Source");
    // The instance path renames the design while writing; its own name must be back afterwards.
    EXPECT_EQ(design->GetName(), L"Linked");
    io::CBlock expected(L"Design");
    if (c.whole) {
      design->CopyDesign(expected);
    } else {
      // The instance goes as a design block under the partner's name.
      design->SetName(L"Source");
      project.GetDesignMgr()->WriteDesignInstance(instance, expected, true);
      design->SetName(L"Linked");
    }
    // Compares the packed text, so a difference in any entry or in the order of entries shows.
    EXPECT_EQ(partner.lastBlock.Pack(), expected.Pack());
    // The endpoint keeps the text it received under the partner design's name, which has to be the
    // same text the partner desktop was handed.
    EXPECT_EQ(*app->GetInProcessEndpoint()->GetReceived(L"Source"), expected.Pack());
  }
}

TEST_F(DataLinks, PartnerParametersRemapTheLink) {
  partner.offer.AddDesign(L"Source");
  // The partner has h and w, while the link below maps w and "gone".
  partner.offer.SetParameters(L"Source", {{L"h", Value(L"1mm", 90)}, {L"w", Value(L"2mm", 90)}});
  link.SetParams({{L"w", L"$len/5"}, {L"gone", L"3mm"}});
  auto app = InProcess(false, false);
  DataLinkCmdHelper helper(&link, L"Source", app.get(), instance);
  ASSERT_TRUE(design->SetupPartner(&helper));
  // The link follows the partner's list: h is new and gets an empty expression, w keeps "$len/5",
  // and "gone" is dropped because the partner does not have it.
  const DataLink::ParamMap expected{{L"h", L""}, {L"w", L"$len/5"}};
  EXPECT_EQ(link.GetParams(), expected);
}

TEST_F(DataLinks, RefusingPartnerAnswersFalseAndKeepsNames) {
  partner.refuse = true;
  link.SetPartnerDesign(L"Source");
  for (bool sameApp : {false, true}) {
    SCOPED_TRACE(sameApp);
    // With instances accepted, the first pass sends the whole design and the second one instance,
    // so a refusal is checked on both paths.
    auto app = InProcess(sameApp, true);
    DataLinkCmdHelper helper(&link, L"Source", app.get(), instance);
    EXPECT_FALSE(design->SetupPartner(&helper));
    EXPECT_EQ(design->GetName(), L"Linked");
    EXPECT_EQ(link.GetPartnerDesign(), L"Source");
  }
  // One attempt per pass: a refused design isn't sent again in the other form.
  EXPECT_EQ(partner.takes, 2);
  EXPECT_FALSE(design->SetupPartner(nullptr));
}

TEST_F(DataLinks, PartnerAlreadySetUpGetsNothing) {
  // The name is held before any setup, so the pipe finds the partner ready.
  partner.held = {L"Source"};
  auto app = InProcess(false, false);
  auto nested = std::make_unique<DataLinkCmdHelper>(&link, L"Source", app.get(), instance);
  DataLinkCmdHelper helper(&link, L"Source", app.get(), instance);
  // The outer helper takes over the nested one. Both lead to the same partner, so a send by either
  // would raise the count.
  helper.SetNestedHelper(std::move(nested));
  EXPECT_TRUE(design->SetupPartner(&helper));
  EXPECT_EQ(partner.takes, 0);
}

TEST_F(DataLinks, ConfigurableSolutionsAndParameters) {
  // A null record makes the design create one, which the test then owns.
  std::unique_ptr<DataLinkPartnerInfo> info(design->GetConfigurable(L"Linked", nullptr));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->GetDesigns(), std::vector<AString>{L"Linked"});
  EXPECT_EQ(info->GetSolutions(L"Linked"), std::vector<AString>{L"Setup1 : LastAdaptive"});
  // The expression "gap" and the hidden "secret" are not offered.
  const DataLinkPartnerInfo::ParameterMap expected{{L"$len", Value(L"10mm", 90)}, {L"w", Value(L"2mm", 90)}};
  ASSERT_TRUE(info->FindParameters(L"Linked"));
  EXPECT_EQ(*info->FindParameters(L"Linked"), expected);
  // A given record is added to.
  DataLinkPartnerInfo given;
  given.AddDesign(L"Earlier");
  // The same address comes back, so nothing new is allocated here and the local record must not be
  // deleted.
  EXPECT_EQ(design->GetConfigurable(L"Linked", &given), &given);
  EXPECT_EQ(given.GetDesigns(), (std::vector<AString>{L"Earlier", L"Linked"}));

  // The script call answers the packed record.
  AString packed;
  EXPECT_EQ(EMDesignComBase::GetConfigurableData(instance, L"Linked", &packed), 0);
  DataLinkPartnerInfo back;
  ASSERT_EQ(back.Unpack(packed), io::k_Read);
  EXPECT_EQ(back, *info);
  // A missing output pointer is answered with an error code instead of being written through.
  EXPECT_EQ(EMDesignComBase::GetConfigurableData(instance, L"Linked", nullptr), 515);
}

TEST_F(DataLinks, DecodeStoredConfiguration) {
  DataLinkConfiguration stored;
  stored.SetDesign(L"Linked");
  stored.SetSolutionName(L"Setup1 : LastAdaptive");
  stored.AddParameter(L"w", Value(L"3mm", 90));
  DataLinkConfiguration config;
  VariableValues values;
  // The configuration names its solution, so the default sub-item "LastAdaptive" isn't needed in
  // this call.
  const ISolution* s = design->DecodeDataLinkConfig(stored.Pack(), L"LastAdaptive", config, &values);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->GetName(), L"Setup1 : LastAdaptive");
  EXPECT_EQ(config, stored);
  // Hidden variables are copied too; the stored parameter wins.
  ASSERT_TRUE(values.GetVariable(L"secret"));
  ASSERT_TRUE(values.GetVariable(L"$len"));
  EXPECT_EQ(values.GetVariable(L"w")->GetText(), L"3mm");

  // No stored solution and no solutions: null.
  design->GetSolutionManager()->RemoveSolution(design->GetSolutionManager()->GetSolution(L"Setup1 : LastAdaptive")->GetID());
  // An empty name makes the decoder look for a default. The only solution was removed above, so
  // there is none to find.
  stored.SetSolutionName(AString());
  EXPECT_EQ(design->DecodeDataLinkConfig(stored.Pack(), L"LastAdaptive", config, nullptr), nullptr);

  // Damaged text: null, nothing changed.
  const DataLinkConfiguration before = config;
  VariableValues untouched;
  // The texts fail at different points: a block without its end line, a number where the solution
  // name belongs, and a parameter whose expression breaks off after the plus sign.
  for (const wchar_t* bad : {L"$begin 'DataLinkConfiguration'\n", L"$begin 'DataLinkConfiguration'\nSoln=3\n$end 'DataLinkConfiguration'\n",
                             L"$begin 'DataLinkConfiguration'\nParam('w', '3mm+', 90)\n$end 'DataLinkConfiguration'\n"}) {
    SCOPED_TRACE(AString(bad).ToUtf8());
    EXPECT_EQ(design->DecodeDataLinkConfig(bad, L"", config, &untouched), nullptr);
    EXPECT_EQ(config, before);
    // Decoding returns before any variable is copied, so not even the design's own variables may
    // appear.
    EXPECT_TRUE(untouched.empty());
  }
}

#ifdef KESSEL_DEMO_PATH
// A design whose model is one box of the sample board product, so that a
// board partner can rebuild it.
class BoxModeler : public FakeModeler {
public:
  // Writes "Sphere" in place of "Box", which the partner's product can't read.
  bool bad = false;
  // Ignores the list of items, so the written model depends on `bad` alone and repeated copies of
  // the design can be compared as text.
  void WriteItems(const ModelerItemList&, io::CBlock& block) const override {
    io::CBlock model(L"Model");
    io::CBlock_func box(bad ? L"Sphere" : L"Box");
    box << io::CBlock_value(AString(L"Substrate"));
    for (double d : {0.0, 0.0, 0.0, 2.0, 1.0, 0.5}) box << io::CBlock_value(d);
    model << box;
    block << model;
  }
};

class BoxDesign : public TestDesign {
public:
  BoxDesign(FactoryBase* f, IProject* p) : TestDesign(f, p, L"Boxed") {}
  I3DModeler* GetModeler() const override { return &boxes; }
  // Mutable because GetModeler is const but hands out a modifiable modeler.
  mutable BoxModeler boxes;
};

TEST_F(DataLinks, PartnerApplicationInASecondProcess) {
  auto* boxed = static_cast<BoxDesign*>(project.GetDesignMgr()->AddDesign(std::make_unique<BoxDesign>(&factory, &project)));
  AString error;
  auto app = DataLinkApp::StartPartnerProcess(L"kessel-demo partner", KESSEL_DEMO_PATH, {}, false, error);
  // On failure the message shows why the process could not be started.
  ASSERT_TRUE(app) << error.ToUtf8();
  // A second pipe beside the one SetupPartner makes for itself. Both use the same partner process,
  // so this one can look at what the other sent.
  DataLinkComPipe pipe(boxed, &link, L"Source", app.get(), true);
  EXPECT_FALSE(pipe.IsPartnerSetUp());
  // There is no source instance, and the instance path would fail without one. The success below
  // therefore also shows that the whole design was sent.
  DataLinkCmdHelper helper(&link, L"Source", app.get(), nullptr);
  ASSERT_TRUE(boxed->SetupPartner(&helper));
  io::CBlock model(L"Design");
  boxed->CopyDesign(model);
  AString back;
  ASSERT_TRUE(pipe.FetchPartnerDesign(L"Source", back));
  // The partner returns the design as the very text that was sent.
  EXPECT_EQ(back, model.Pack());
  EXPECT_TRUE(pipe.IsPartnerSetUp());
  // A model the partner's product cannot read is refused with its reason.
  boxed->boxes.bad = true;
  link.SetPartnerDesign(L"Other");
  DataLinkCmdHelper other(&link, L"Other", app.get(), nullptr);
  EXPECT_FALSE(boxed->SetupPartner(&other));
  io::CBlock wrong(L"Design");
  boxed->CopyDesign(wrong);
  // Sends the bad model again through the test's own pipe, because the pipe inside SetupPartner is
  // gone together with its error text.
  EXPECT_FALSE(pipe.SendDesign(wrong.Pack(), L"Other"));
  EXPECT_EQ(pipe.GetLastError(), L"the sent model is not a board model");
  // The earlier refusals must not block the name: a readable model is accepted under it.
  EXPECT_TRUE(pipe.SendDesign(model.Pack(), L"Other"));
  ASSERT_TRUE(pipe.GetPartnerInfo());
  // The partner information describes the design sent last, so "Source" is not in the list.
  EXPECT_EQ(pipe.GetPartnerInfo()->GetDesigns(), std::vector<AString>{L"Other"});
  // Damaged text is refused by the partner, which keeps serving.
  EXPECT_FALSE(pipe.SendDesign(L"$begin 'Design'\n", L"Third"));
  EXPECT_TRUE(pipe.IsPartnerSetUp());
  const int status = app->Close();
  // Close returns a wait status. The exit code checked next has a meaning only if the process
  // ended by itself and not by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Once the process has ended, the pipe must answer false with a message of its own, although the
  // partner did hold the design.
  EXPECT_FALSE(pipe.IsPartnerSetUp());
  EXPECT_EQ(pipe.GetLastError(), L"The link has no connection to its partner application.");
}
#endif

}  // namespace
