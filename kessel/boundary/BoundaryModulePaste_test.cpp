// Boundaries that travel with copied, pasted and duplicated parts of the
// layered board (real kernel bodies).
#include <gtest/gtest.h>

#include "kessel/boundary/testing/TestBoundaryModule.h"
#include "kessel/boundary/testing/TestMessages.h"
#include "kessel/model/PartsClipboard.h"

using namespace bndtest;

namespace {

// Members are built in declared order: the clipboard takes its geometry manager from f, and the
// face lists are read from f's board, so f has to stand before them. MessageCapture comes first
// and is therefore also the last to go.
struct Paste : ::testing::Test {
  MessageCapture messages;
  CModuleFixture f;
  CPartsClipboard clipboard{f.geometryManager.get()};
  std::vector<std::int32_t> sub = f.Faces(f.board.substrate);
  std::vector<std::int32_t> top = f.Faces(f.board.topCopper);
  QuorraCommandExecutor& Ex() { return f.project.GetCommandExecutor(); }

  void SetUp() override {
    // The module is the first client added, which is why the tests find its data under
    // GetClientBlock(0).
    clipboard.AddClient(f.module);
    Add(kPerfE, L"Ground", CModuleFixture::FacesList({sub[0]}));
    Add(kWavePort, L"Feed", CModuleFixture::FacesList({top[0]}));
    Add(kImpedance, L"Across", CModuleFixture::FacesList({sub[1], f.Faces(f.board.bottomCopper)[0]}));  // two parts
    CEntityIDList vertices;
    vertices.AddVertexID(99999);  // vertices do not decide
    Add(kPerfE, L"Corner", vertices);
    Add(kRegionOnly, L"Empty", CEntityIDList());
  }
  // Puts the boundary straight into the store instead of running a command, so the setup leaves no
  // step on the undo history. DoSynchronize then has to be called by hand to give the module its
  // UI object; the tests compare the two counts.
  void Add(int type, const wchar_t* name, const CEntityIDList& list) {
    CBoundary* b = f.Store().CreateBoundary(type, new CEntityIDList(list), AString());
    b->SetName(name);
    f.Store().AddBoundary(b, nullptr);
    f.module->DoSynchronize(nullptr);
  }
  // The store's boundaries that lie on a part.
  std::vector<const CBoundary*> On(std::int32_t part) {
    // Only face entities count, so "Corner" and "Empty" never appear here. One face on the part is
    // enough: "Across" would be returned for the substrate and for the bottom copper alike.
    std::vector<const CBoundary*> out;
    const IGeometryModel* model = f.geometryManager->GetGeometryModel(nullptr);
    for (const CBoundary* b : f.Store().GetBoundaries())
      for (const auto& e : b->GetEntityIDList())
        if (e->GetType() == kFaceEntityID && model->GetBodyIDOfFace(e->GetID()) == part) {
          // Leaving the entity loop at the first hit keeps a boundary with several faces on the
          // part from being listed twice.
          out.push_back(b);
          break;
        }
    return out;
  }
};

TEST_F(Paste, CopyTakesBoundariesWhollyOnTheParts) {
  // Of the five boundaries, "Feed" has its single face on the top copper and "Corner" has no face
  // that could rule it out. "Ground" and "Across" have faces on other parts, and "Empty" has no
  // entity at all, so these three stay behind.
  clipboard.Copy({f.board.topCopper});
  io::CBlock* block = clipboard.GetClientBlock(0);
  ASSERT_NE(block, nullptr);
  std::vector<std::string> items;
  for (const auto& item : *block) items.push_back(item->GetName().ToUtf8());
  EXPECT_EQ(items, (std::vector<std::string>{"GlobalBoundData", "ProductSpecificData", "Boundaries"}));
  std::vector<std::string> copied;
  for (const auto& item : *block->FindBlock(L"Boundaries")) copied.push_back(item->GetName().ToUtf8());
  EXPECT_EQ(copied, (std::vector<std::string>{"Feed", "Corner"}));
}

TEST_F(Paste, PastedBoundariesGetNewIDsNamesAndTheNewFaces) {
  clipboard.Copy({f.board.topCopper, f.board.substrate});
  // Taken before the first paste; both rounds paste from the same clipboard, and the two undos at
  // the end must lead back to exactly this image.
  std::vector<std::string> before = StoreImage(f.Store());
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    auto cmd = std::make_unique<CPastePartsCommand>(&f.project, nullptr, clipboard, true);
    // Execute takes over the command, so this pointer is kept to read the new part IDs afterwards.
    CPastePartsCommand* paste = cmd.get();
    ASSERT_TRUE(Ex().Execute(std::move(cmd)));
    ASSERT_EQ(paste->GetNewPartIDs().size(), 2u);
    // New part IDs follow the order of the Copy call, so index 0 is the copy of the top copper.
    std::int32_t newTop = paste->GetNewPartIDs()[0];
    std::vector<const CBoundary*> onNew = On(newTop);
    ASSERT_EQ(onNew.size(), 1u);  // the port; "Across" also lies on the bottom copper
    std::set<std::string> names;
    std::set<std::int32_t> ids;
    for (const CBoundary* b : f.Store().GetBoundaries()) {
      names.insert(b->GetName().ToUtf8());
      ids.insert(b->GetID());
    }
    // A set drops duplicates, so equal sizes prove that names and IDs are unique. In the second
    // round the pasted names must avoid the originals as well as those of the first round.
    EXPECT_EQ(names.size(), f.Store().GetNumberOfBoundaries());
    EXPECT_EQ(ids.size(), f.Store().GetNumberOfBoundaries());
    EXPECT_EQ(f.module->GetNumUIBoundaries(), f.Store().GetNumberOfBoundaries());
  }
  // Priority: the pasted non-ports above the old ones, ports last.
  std::vector<std::string> order = BoundaryNames(f.Store());
  EXPECT_EQ(order.front(), "Ground");
  // rfind with position 0 is a prefix test, so it accepts the original "Feed" and its renamed
  // copies. The original and two pastes make three ports, which must fill the last three places.
  EXPECT_EQ(order.back().rfind("Feed", 0), 0u);
  EXPECT_EQ(order[order.size() - 2].rfind("Feed", 0), 0u);
  EXPECT_EQ(order[order.size() - 3].rfind("Feed", 0), 0u);
  // One undo takes the parts and the boundaries of a paste back.
  int parts = f.geometryManager->GetPartCollection()->GetNumParts();
  // One undo for each round. Each paste added two parts, which gives the difference of 4 below.
  ASSERT_TRUE(Ex().Undo());
  ASSERT_TRUE(Ex().Undo());
  EXPECT_EQ(StoreImage(f.Store()), before);
  EXPECT_EQ(f.geometryManager->GetPartCollection()->GetNumParts(), parts - 4);
}

TEST_F(Paste, WithoutTheFlagNoBoundaryIsPasted) {
  clipboard.Copy({f.board.topCopper});
  size_t n = f.Store().GetNumberOfBoundaries();
  // The clipboard does hold boundaries of the top copper, so the unchanged count is due to the
  // last argument alone.
  ASSERT_TRUE(Ex().Execute(std::make_unique<CPastePartsCommand>(&f.project, nullptr, clipboard, false)));
  EXPECT_EQ(f.Store().GetNumberOfBoundaries(), n);
}

TEST_F(Paste, ThreeDuplicatesCarryTheBoundariesThreeTimes) {
  auto cmd = std::make_unique<CDuplicatePartsCommand>(&f.project, nullptr, clipboard,
                                                      std::vector<long>{f.board.topCopper}, 3, true);
  CDuplicatePartsCommand* dup = cmd.get();
  ASSERT_TRUE(Ex().Execute(std::move(cmd)));
  ASSERT_EQ(dup->GetNewPartIDs().size(), 3u);
  for (long part : dup->GetNewPartIDs()) {
    std::vector<const CBoundary*> on = On(static_cast<std::int32_t>(part));
    // Each copy of the part shows only its "Feed", since On() looks at faces. The copies of
    // "Corner" show up only in the total: 5 at the start, 3 ports and 3 corners make 11.
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0]->GetName().ToUtf8().rfind("Feed", 0), 0u);
  }
  EXPECT_EQ(f.Store().GetNumberOfBoundaries(), 5u + 3u + 3u);  // ports and the vertex-only boundary
}

TEST_F(Paste, AChildListedBeforeItsParentKeepsItsGroup) {
  CBoundary* child = f.Store().FindBoundaryByName(L"Feed");
  CBoundary* parent = f.Store().FindBoundaryByName(L"Corner");  // later in the clipboard? Corner precedes Feed
  // Make the child the one read first: Corner (a non-port) stands before
  // the port, so the port is the parent and Corner the child.
  std::swap(child, parent);
  // The link is stored as an ID, and pasted boundaries get new IDs. The paste therefore has to
  // turn the copied parent ID into that of the new "Feed", whichever of the two it reads first.
  child->GetBoundDataForEdit()->SetParentBndID(parent->GetID());
  clipboard.Copy({f.board.topCopper});
  ASSERT_TRUE(Ex().Execute(std::make_unique<CPastePartsCommand>(&f.project, nullptr, clipboard, true)));
  const CBoundaryCmdInfo* info = dynamic_cast<const CBoundaryCmdInfo*>(Ex().GetLastCommand()->GetInfo(kBoundaryInfoNumber));
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->GetNewElements().size(), 2u);
  const CBoundary* newChild = f.Store().FindBoundary(info->GetNewElements()[0]);
  const CBoundary* newParent = f.Store().FindBoundary(info->GetNewElements()[1]);
  EXPECT_EQ(newChild->GetBoundData()->GetParentBndID(), newParent->GetID());
  // Rules out that the pasted child still points at the original parent.
  EXPECT_NE(newParent->GetID(), parent->GetID());
}

TEST_F(Paste, ADamagedClipboardPastesWhatReadsAndSaysSo) {
  clipboard.Copy({f.board.topCopper});
  io::CBlock* boundaries = clipboard.GetClientBlock(0)->FindBlockForEdit(L"Boundaries");
  ASSERT_NE(boundaries, nullptr);
  io::CBlock* feed = boundaries->FindBlockForEdit(L"Feed");
  ASSERT_NE(feed, nullptr);
  // Empties the copied "Feed" and leaves it only an ID that is no number, while "Corner" stays
  // intact. The paste must still succeed and add one boundary, named "Corner1" because "Corner" is
  // taken in the store.
  feed->clear();
  *feed << io::CBlock_named_value(L"ID", io::CBlock_value(AString(L"not a number")));
  size_t n = f.Store().GetNumberOfBoundaries();
  ASSERT_TRUE(Ex().Execute(std::make_unique<CPastePartsCommand>(&f.project, nullptr, clipboard, true)));
  EXPECT_EQ(f.Store().GetNumberOfBoundaries(), n + 1);
  EXPECT_NE(f.Store().FindBoundaryByName(L"Corner1"), nullptr);
  bool reported = false;
  // Looks for this one message among those captured, so others do not disturb the check.
  for (auto [lib, num] : messages.Numbers()) reported = reported || (lib == 30000 && num == 260);
  EXPECT_TRUE(reported);
}

}  // namespace

namespace {

// The pasted boundaries' data is read inside the design's variable name
// space, which goes with the paste.
TEST_F(Paste, PastedDataIsReadInsideTheDesignsVariableNameSpace) {
  clipboard.Copy({f.board.topCopper, f.board.substrate});
  // The counters are static and run on from one test to the next, so only their growth during this
  // paste is compared. Equal growth means that no read took place outside a name space.
  const int reads = CTestBoundData::s_Reads, inside = CTestBoundData::s_ReadsInNameSpace;
  ASSERT_TRUE(Ex().Execute(std::make_unique<CPastePartsCommand>(&f.project, nullptr, clipboard, true)));
  EXPECT_GE(CTestBoundData::s_Reads - reads, 3);  // Ground, Feed, Corner at least
  EXPECT_EQ(CTestBoundData::s_ReadsInNameSpace - inside, CTestBoundData::s_Reads - reads);
  EXPECT_EQ(VariableNameSpace::GetCurrent(), nullptr);
}

}  // namespace
