// The report-setup module reads its instance's report list: ids of the
// reports with a product part, in order, gone when the report leaves the
// list; traces keep their ids and parameters.
#include "host/postplinth/ReportSetupModule.h"

#include <gtest/gtest.h>

namespace {

// An instance with no design, so whatever the module asks of the design takes its null branch.
class Instance : public DesignInstanceBase {
public:
  Instance() : DesignInstanceBase(L"D", L"D", nullptr, 4) {}
  DesignBase* GetDesignBase() const override { return nullptr; }
  AString GetInstanceBlockName() const override { return AString(L"Instance"); }
};

TEST(ReportSetupModule, ReadsTheInstanceReports) {
  Instance instance;
  IReportSetupModule* module = instance.GetReportSetupModule();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(instance.GetReportSetupModule(), module) << "made once";
  IReportSetupModuleForProducts* products = module->GetReportSetupModuleForProducts();
  ASSERT_NE(products, nullptr);

  std::unique_ptr<CReport3D> a = ReportSetupModule::CreateReport(L"A", 2, rep::kDisplay3DPolarPlot);
  std::unique_ptr<CReport3D> b = ReportSetupModule::CreateReport(L"B", 1, 1);
  const long idA = a->GetReportID(), idB = b->GetReportID();
  EXPECT_NE(idA, idB);
  // Taken before the move: the list owns the report from then on, and the test still adds traces
  // through this pointer.
  CReport3D* rawA = a.get();
  instance.AddReportToList(std::move(a));
  // Placed between the two others to show that a report without a product part is left out and
  // does not disturb the order.
  instance.AddReportToList(std::make_unique<CReport>(L"Plain", 0));
  instance.AddReportToList(std::move(b));

  std::vector<long> ids;
  products->GetReportIDs(ids);
  EXPECT_EQ(ids, (std::vector<long>{idA, idB}));
  EXPECT_EQ(products->GetReport(idA), static_cast<IReport3DForProducts*>(rawA));
  EXPECT_EQ(products->GetReport(idA)->GetReportName(), L"A");
  EXPECT_EQ(products->GetReport(idB)->GetDisplayType(), 1);
  EXPECT_EQ(products->GetReport(-5), nullptr);

  DesignSolutionDefinition def;
  def.m_SolutionID = 7;
  // The refused null must not use up an id, so the next trace still gets 1.
  EXPECT_EQ(rawA->AddTrace(nullptr), -1);
  EXPECT_EQ(rawA->AddTrace(std::make_unique<TraceDefParams>(def)), 1);
  EXPECT_EQ(rawA->AddTrace(std::make_unique<TraceDefParams>()), 2);
  EXPECT_TRUE(rawA->RemoveTrace(1));
  EXPECT_FALSE(rawA->RemoveTrace(1));
  EXPECT_EQ(rawA->AddTrace(std::make_unique<TraceDefParams>(def)), 3) << "trace ids are not reused";
  std::vector<long> traces;
  rawA->GetTraceIDs(traces);
  EXPECT_EQ(traces, (std::vector<long>{2, 3}));
  // ITraceDefParams has no solution definition of its own; the cast reaches the kind that has one.
  auto* params = dynamic_cast<const TraceDefParams*>(rawA->GetTraceDefParams(3));
  ASSERT_NE(params, nullptr);
  // The 7 set on the local definition comes back from trace 3, so the parameters are still matched
  // to their id after trace 1 was erased.
  EXPECT_EQ(params->GetDesignSolutionDefinition().m_SolutionID, 7);
  EXPECT_EQ(rawA->GetTraceDefParams(1), nullptr);

  // Holding the result keeps the report alive, so the answers below change because it left the
  // list and not because it was destroyed.
  std::unique_ptr<IReport> gone = instance.RemoveReportFromList(rawA);
  ids.clear();
  products->GetReportIDs(ids);
  EXPECT_EQ(ids, (std::vector<long>{idB}));
  EXPECT_EQ(products->GetReport(idA), nullptr);

  // Without a design the interrogator still answers: nothing is a quantity.
  const IPostprocessingExpInterrogator* interrogator = instance.GetPostprocessingExpInterrogator();
  ASSERT_NE(interrogator, nullptr);
  std::vector<AString> quantities;
  EXPECT_FALSE(interrogator->GetQuantities(L"dB(S11)", def, quantities));
}

}  // namespace
