// Seeded sequences of boundary commands, pastes, undo and redo: the module
// keeps one UI object per stored boundary, and the store always equals a
// plain model (the image after each done command, taken back by undo and
// given again by redo).
#include <random>

#include <gtest/gtest.h>

#include "kessel/boundary/testing/TestBoundaryModule.h"
#include "kessel/boundary/testing/TestMessages.h"
#include "kessel/model/PartsClipboard.h"

using namespace bndtest;

namespace {

TEST(CBoundaryModuleSequences, StoreFollowsAPlainModelThroughUndoAndRedo) {
  MessageCapture messages;
  constexpr int kSeeds = 6;
  constexpr int kSteps = 150;  // kept short: every paste runs the kernel under the sanitizers
  for (int seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE(seed);
    CModuleFixture f;
    CPartsClipboard clipboard(f.geometryManager.get());
    clipboard.AddClient(f.module);
    QuorraCommandExecutor& ex = f.project.GetCommandExecutor();
    std::mt19937 rng(seed);
    std::vector<std::int32_t> faces = f.Faces(f.board.substrate);
    std::vector<std::int32_t> top = f.Faces(f.board.topCopper);
    faces.insert(faces.end(), top.begin(), top.end());
    // The model: images of the done states, and those undone.
    std::vector<std::vector<std::string>> done{StoreImage(f.Store())}, undone;
    int names = 0;
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    for (int step = 0; step < kSteps; ++step) {
      AString error;
      const auto& all = f.Store().GetBoundaries();
      int what = static_cast<int>(pick(10));
      bool ran = false;
      if (what == 0 && ex.CanUndo()) {
        ASSERT_TRUE(ex.Undo());
        undone.push_back(done.back());
        done.pop_back();
      } else if (what == 1 && ex.CanRedo()) {
        ASSERT_TRUE(ex.Redo());
        done.push_back(undone.back());
        undone.pop_back();
      } else if (what <= 3 || all.empty()) {
        int type = 1 + static_cast<int>(pick(4));
        ScriptArgInfo arg = f.Arg(type, AString::Formatted(L"B%d", ++names), CModuleFixture::FacesList({faces[pick(faces.size())]}));
        ran = f.script.DoAssignBoundary(type, arg, error) == kCmdSuccess;
      } else if (what == 4) {
        ran = f.script.DoRenameBoundary(all[pick(all.size())]->GetName(), AString::Formatted(L"R%d", ++names), error) == kCmdSuccess;
      } else if (what == 5) {
        ScriptArgInfo n(std::vector<AString>{all[pick(all.size())]->GetName()}, L"");
        ran = f.script.DoDeleteBoundaries(n, error) == kCmdSuccess;
      } else if (what == 6) {
        std::vector<AString> order;
        for (const CBoundary* b : all)
          if (!b->GetBoundData()->IsExcitation()) order.push_back(b->GetName());
        std::shuffle(order.begin(), order.end(), rng);
        ScriptArgInfo o(order, L"NewOrder");
        ran = !order.empty() && f.script.DoReprioritizeBoundary(o, error) == kCmdSuccess;
      } else if (what == 7) {
        clipboard.Copy({f.board.topCopper});
        ran = ex.Execute(std::make_unique<CPastePartsCommand>(&f.project, nullptr, clipboard, true));
      } else if (what == 8) {
        const CBoundary* b = all[pick(all.size())];
        std::unique_ptr<CBoundary> edited = b->CloneBoundary();
        dynamic_cast<CTestBoundData*>(edited->GetBoundDataForEdit())->m_Resistance = Value(AString::Formatted(L"%d", static_cast<int>(pick(100))), 90);
        ScriptArgInfo arg(*edited);
        ran = f.script.DoEditBoundary(b->GetName(), arg, error) == kCmdSuccess;
      } else {
        ran = f.script.DoDeleteAllExcitations(error) == kCmdSuccess;
      }
      if (ran) {
        done.push_back(StoreImage(f.Store()));
        undone.clear();
      }
      ASSERT_EQ(StoreImage(f.Store()), done.back()) << "step " << step;
      ASSERT_EQ(f.module->GetNumUIBoundaries(), f.Store().GetNumberOfBoundaries());
      for (const CBoundary* b : f.Store().GetBoundaries()) {
        const CUIBoundary* ui = f.module->GetUIBoundaryByID(b->GetID());
        ASSERT_TRUE(ui && ui->GetBoundary() == b);
      }
    }
  }
}

}  // namespace
