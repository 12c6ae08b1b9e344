// What reports read of the solution manager: report types in order of
// first appearance, solutions by report type, contexts per type.
#include "host/resultstore/SolutionManager.h"

#include <gtest/gtest.h>

#include "host/postplinth/ReportSetupDefs.h"

namespace {

// Only the first two solutions get sweep data. The third stays bare, so the queries below also
// meet a solution that has no report types at all.
TEST(SolutionManagerReports, TypesSolutionsAndContexts) {
  BaseSolutionManager mgr;
  const long adaptive = mgr.AddSolution(L"Setup1 : LastAdaptive", 26);
  const long sweep = mgr.AddSolution(L"Setup1 : Sweep", 26);
  const long bare = mgr.AddSolution(L"Setup2 : LastAdaptive", 26);  // no sweep data
  // Both records hold type 1 while "Fields" occurs only in the second, so the expected list 2, 1,
  // 3 shows that a repeated type is listed once, at the place where it first appeared.
  SolutionSweepData fields;
  fields.AddReportType(2, L"Far Fields");
  fields.AddContext(2, L"Sphere1", 12);
  fields.AddReportType(1, L"Modal Solution Data");
  SolutionSweepData modal;
  modal.AddReportType(1, L"Modal Solution Data");
  modal.AddReportType(3, L"Fields");
  ASSERT_TRUE(mgr.SetSweepData(adaptive, std::make_shared<SolutionSweepData>(fields)));
  ASSERT_TRUE(mgr.SetSweepData(sweep, std::make_shared<SolutionSweepData>(modal)));
  // This variation is what makes `sweep` count as solved. `adaptive` has the same report type 1
  // but no variation, so flag 0 drops it and flag 1 keeps it.
  mgr.AddVariation(sweep, L"w='1mm'");

  std::vector<std::pair<AString, unsigned>> types;
  mgr.GetReportTypes(types);
  EXPECT_EQ(types, (std::vector<std::pair<AString, unsigned>>{
                       {L"Far Fields", 2}, {L"Modal Solution Data", 1}, {L"Fields", 3}}));
  unsigned type = 0;
  EXPECT_TRUE(mgr.GetReportTypeNumber(L"Fields", type));
  EXPECT_EQ(type, 3u);
  EXPECT_FALSE(mgr.GetReportTypeNumber(L"fields", type)) << "names are exact";

  auto ids = [&](unsigned t, int flag) {
    std::vector<const ISolution*> out;
    mgr.GetSolutionsOfReportType(t, flag, out);
    std::vector<long> r;
    for (const ISolution* s : out) r.push_back(s->GetID());
    return r;
  };
  EXPECT_EQ(ids(1, 1), (std::vector<long>{adaptive, sweep}));
  EXPECT_EQ(ids(1, 0), (std::vector<long>{sweep})) << "only solved ones";
  EXPECT_EQ(ids(2, 1), (std::vector<long>{adaptive}));
  EXPECT_TRUE(ids(9, 1).empty());

  std::vector<std::pair<AString, long>> contexts;
  EXPECT_TRUE(mgr.GetContextsOfReportType(adaptive, 2, contexts));
  // "None" with number 0 was never added here, yet it leads the list ahead of the added "Sphere1".
  EXPECT_EQ(contexts, (std::vector<std::pair<AString, long>>{{L"None", 0}, {L"Sphere1", 12}}));
  EXPECT_FALSE(mgr.GetContextsOfReportType(adaptive, 3, contexts));
  EXPECT_FALSE(mgr.GetContextsOfReportType(bare, 1, contexts));
  // The two entries are left from the successful call, so this would also catch a refusal that
  // cleared the vector.
  EXPECT_EQ(contexts.size(), 2u) << "refusals append nothing";
}

}  // namespace
