// The kernel's section against a second route through OCCT: the section
// edges made into wires and faces, their area by the surface properties.
#include "host/kernel/KernelPeers.h"

#include <gtest/gtest.h>

#include "host/kernel/GeometryManager.h"
#include "host/kernel/TestModels.h"

namespace {

using kernelpeers::Solid;

// Each solid is built twice from the same numbers, once by the kernel and once by OCCT alone. The
// areas are easy to check by hand: the first box gives 3 * 5 = 15 across XY, 5 * 2 = 10 across YZ
// and 3 * 2 = 6 across ZX.
TEST(SectionRoutes, KernelSectionAreasAgreeWithSectionWires) {
  const struct {
    const char* what;
    Solid solid;
    int plane;
  } cases[] = {
      {"box across XY", Solid::Box({-1, -2, -0.5}, {3, 5, 2}), 0},
      {"box across YZ", Solid::Box({-1, -2, -0.5}, {3, 5, 2}), 1},
      {"box across ZX", Solid::Box({-1, -2, -0.5}, {3, 5, 2}), 2},
      {"cylinder across XY", Solid::Cylinder({0.5, 0.25, -1}, 0.75, 3), 0},
      {"cylinder along YZ", Solid::Cylinder({0.25, 0, -1}, 0.75, 3), 1},
      {"thin board across ZX", Solid::Box({-10, -5, -0.8}, {20, 10, 1.6}), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto mgr = CreateGeometryManager();
    const std::int32_t id =
        c.solid.cylinder ? testmodels::MakeCylinder(*mgr, L"S", c.solid.origin, c.solid.size.x, c.solid.size.z)
                         : testmodels::MakeBox(*mgr, L"S", c.solid.origin, c.solid.size);
    const std::int32_t cut = mgr->GetOperationsManager()->SectionPart(id, c.plane);
    ASSERT_NE(cut, -1);
    const double ours = mgr->GetPartCollection()->GetPart(cut)->GetBody()->GetArea();
    const double peer = kernelpeers::SectionAreaByWires(c.solid, c.plane);
    // Also stops on the -1 of a failed section, before peer sets the size of the tolerance.
    ASSERT_GT(peer, 0);
    EXPECT_NEAR(ours, peer, 1e-9 * peer);
    // CCommonCuts cuts with the XY plane only, so it can be a third witness just for plane 0.
    if (c.plane == 0) {
      EXPECT_NEAR(kernelpeers::CCommonCuts({c.solid}).Cut(), peer, 1e-9 * peer);
    }
  }
}

}  // namespace
