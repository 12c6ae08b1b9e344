/*
 * Checks how a registry of assignables and their UI objects answers lookups, passes selection to
 * the 3D editor, finds a module state, works out an object ID and box, and decides when cached
 * drawing data goes stale. The tests share a fixture that supplies a design, geometry and a board,
 * with two assignables on different faces of one body. Each UI object wraps one assignable and is
 * tied to a registry or, in one check, to none.
 */
#include "kessel/boundary/AssignableModule.h"

#include <gtest/gtest.h>

#include "host/appframe/FactoryBase.h"
#include "host/kernel/GeometryCommandInfo.h"
#include "host/plinth/Assert.h"
#include "kessel/model/GeomHelper.h"
#include "kessel/boundary/testing/TestBoundaryModule.h"
#include "kessel/boundary/testing/TestMessages.h"

using namespace bndtest;

namespace {

class CPlainUI : public CUIAssignable {
public:
  using CUIAssignable::CUIAssignable;
};

class CRegistry : public CAssignableModule {
public:
  using CAssignableModule::CAssignableModule;
  void GetDrawingCategories(std::vector<AString>& c) const override { c.push_back(L"Assignments"); }
};

// A command that only carries records.
class CRecordCmd : public QuorraCommand {
public:
  explicit CRecordCmd(IProject* p) : QuorraCommand(p, nullptr) {}
  bool DoIt() override { return true; }
};

// The two filled assignables share a name but differ in ID and face, so a lookup by name is
// ambiguous while one by ID is not. SetUp needs a substrate with at least two faces. The registry
// is declared after f because it is built from f's design and geometry.
struct Assignables : ::testing::Test {
  CModuleFixture f;
  CRegistry registry{f.design, &f.geometry};
  CAssignable a{nullptr}, b{nullptr}, empty{nullptr};
  std::vector<std::int32_t> faces = f.Faces(f.board.substrate);
  void SetUp() override {
    a.SetName(L"Same");
    a.SetID(1);
    a.GetEntityIDListForEdit().AddFaceID(faces[0]);
    b.SetName(L"Same");
    b.SetID(2);
    b.GetEntityIDListForEdit().AddFaceID(faces[1]);
  }
};

TEST_F(Assignables, LookupsSelectionAndRegistration) {
  CPlainUI* first = new CPlainUI(&a, &registry);
  CPlainUI* second = new CPlainUI(&b, &registry);
  registry.AddUIAssignable(first);
  registry.AddUIAssignable(second);
  // Both entries match this name and the one added first is returned; once it is deleted below,
  // the same lookup finds the second.
  EXPECT_EQ(registry.GetUIAssignableByName(L"Same"), first);
  EXPECT_EQ(registry.GetUIAssignableByName(L"same"), nullptr);  // exact
  EXPECT_EQ(registry.GetUIAssignableByID(2), second);
  EXPECT_EQ(registry.GetUIAssignableByID(3), nullptr);
  EXPECT_EQ(f.geometry.GetEditor().GetDrawings().size(), 2u);

  second->SetIsSelected(true, true);
  // Read after the first selection, so the equality below proves that repeating the same state
  // sends no further notice.
  int notices = f.geometry.GetEditor().GetSelectionNotices();
  Geometry3DSelection selected;
  f.geometry.GetSelectedEntities(selected);
  EXPECT_EQ(selected, (Geometry3DSelection{{kFaceEntityID, faces[1]}}));
  second->SetIsSelected(true, true);  // no change: nothing sent
  EXPECT_EQ(f.geometry.GetEditor().GetSelectionNotices(), notices);
  EXPECT_TRUE(registry.IsAnythingSelected());
  second->SetIsSelected(false, false);
  selected.clear();
  f.geometry.GetSelectedEntities(selected);
  EXPECT_TRUE(selected.empty());

  registry.DeleteUIAssignable(first);
  EXPECT_EQ(registry.GetUIAssignableByName(L"Same"), second);
  EXPECT_EQ(registry.GetUIAssignableByID(1), nullptr);
  registry.DeleteUIAssignable(second);
  EXPECT_TRUE(f.geometry.GetEditor().GetDrawings().empty());
  // Recording starts just before the null is added, so the failure looked for comes from that
  // call.
  AssertRecorder asserts;
  registry.AddUIAssignable(nullptr);
  EXPECT_TRUE(asserts.Has("uiAssignable"));
}

// Dialogs of a product's assignables are shown under the product's module
// state: the one its design's factory keeps.
TEST_F(Assignables, ModuleStateIsThatOfTheDesignsProduct) {
  class Factory : public FactoryBase {
  public:
    Factory() : FactoryBase(L"TestProduct") {}
    std::unique_ptr<DesignBase> CreateDesign(IProject*, const AString&) override { return nullptr; }
  } factory;
  // Declared after the factory it points to, so it is destroyed before it.
  CTestDesign owned(&factory, &f.project, L"Owned");
  CRegistry ownedRegistry(&owned, &f.geometry);
  CPlainUI ui(&a, &ownedRegistry);
  // Without this check the comparison below would also pass if both pointers were null.
  ASSERT_NE(factory.GetModuleState(), nullptr);
  EXPECT_EQ(ui.GetModuleState(), factory.GetModuleState());
  // The fixture's design has no factory; an object without a module no design.
  EXPECT_EQ(CPlainUI(&a, &registry).GetModuleState(), nullptr);
  EXPECT_EQ(CPlainUI(&a, nullptr).GetModuleState(), nullptr);
}

TEST_F(Assignables, ObjectIDAndBoxBeforeAnyPaint) {
  CPlainUI ui(&a, &registry), none(&empty, &registry);
  EXPECT_EQ(ui.GetObjectID(), f.board.substrate);
  EXPECT_EQ(none.GetObjectID(), id::invalidID);
  double mn[3], mx[3];
  ASSERT_TRUE(ui.GetBoundingBox(mn, mx));
  // The expected box is computed directly for the one assigned face; the emptiness check below
  // keeps two empty boxes from counting as agreement.
  CBox3D face = CGeomHelper(f.geometryManager.get(), nullptr).GetBoundingBoxOfFaces({faces[0]});
  EXPECT_EQ(mn[0], face.GetMin().x);
  EXPECT_EQ(mx[2], face.GetMax().z);
  EXPECT_FALSE(face.IsEmpty());
}

TEST_F(Assignables, CachesClearOnlyForCommandsThatTouchTheirBodies) {
  CPlainUI ui(&a, &registry);
  CAssignableVisDataCache& cache = ui.GetVisCache(f.instance);
  ui.RefreshVisCache(cache, nullptr);
  ASSERT_FALSE(cache.NeedsRefresh());
  struct Case {
    const char* what;
    std::vector<int> changedBodies;
    bool clears;
  };
  const Case cases[] = {
      {"another body", {f.board.via}, false},
      {"the assigned body", {f.board.substrate}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Refilled for each case, so the flag read afterwards shows the effect of this command alone.
    ui.RefreshVisCache(cache, nullptr);
    CRecordCmd cmd(&f.project);
    auto g = std::make_unique<IGeometryQuorraCommandInfo>();
    for (int body : c.changedBodies) g->AddEditedElement(body);
    cmd.AddInfo(IGeometryQuorraCommandInfo::k_InfoNumber, std::move(g));
    EXPECT_EQ(ui.ClearVisCacheIfNeeded(&cmd), c.clears);
    EXPECT_EQ(cache.NeedsRefresh(), c.clears);
  }
  EXPECT_TRUE(ui.NeedClearCache(nullptr));
  // This command's info is of the general type and lists no edited bodies; the expected answer is
  // to clear, as it is for a null command.
  CRecordCmd property(&f.project);
  property.AddInfo(15, std::make_unique<QuorraCommandInfo>(1, 0));
  EXPECT_TRUE(ui.NeedClearCache(&property));
}

}  // namespace
