// Seeded sequences of boundary commands, pastes, undo and redo: the module
// keeps one UI object per stored boundary, and the store always equals a
// plain model (the image after each done command, taken back by undo and
// given again by redo).
#include <algorithm>
#include <cstdlib>
#include <random>

#include <gtest/gtest.h>

#include "kessel/boundary/testing/TestBoundaryModule.h"
#include "kessel/boundary/testing/TestMessages.h"
#include "kessel/model/PartsClipboard.h"

using namespace bndtest;

namespace {

// One design and its model; Step does one random action and checks the
// module against the model.
struct Sequencer {
  CModuleFixture f;
  CPartsClipboard clipboard{f.geometryManager.get()};
  QuorraCommandExecutor& ex = f.project.GetCommandExecutor();
  std::mt19937 rng;
  std::vector<std::int32_t> faces;
  // The model: images of the done states, and those undone.
  std::vector<std::vector<std::string>> done, undone;
  int names = 0;
  bool copied = false;

  explicit Sequencer(unsigned seed) : rng(seed) {
    clipboard.AddClient(f.module);
    faces = f.Faces(f.board.substrate);
    std::vector<std::int32_t> top = f.Faces(f.board.topCopper);
    faces.insert(faces.end(), top.begin(), top.end());
    done.push_back(StoreImage(f.Store()));
  }
  size_t Pick(size_t n) { return static_cast<size_t>(rng() % n); }

  // `pasteOneIn`: a paste in about one step of that many.
  void Step(int pasteOneIn) {
    AString error;
    const auto& all = f.Store().GetBoundaries();
    int what = static_cast<int>(Pick(10));
    if (what == 7 && Pick(static_cast<size_t>(pasteOneIn)) != 0) what = 2;  // pastes thinned out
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
      int type = 1 + static_cast<int>(Pick(4));
      ScriptArgInfo arg = f.Arg(type, AString::Formatted(L"B%d", ++names), CModuleFixture::FacesList({faces[Pick(faces.size())]}));
      ran = f.script.DoAssignBoundary(type, arg, error) == kCmdSuccess;
    } else if (what == 4) {
      ran = f.script.DoRenameBoundary(all[Pick(all.size())]->GetName(), AString::Formatted(L"R%d", ++names), error) == kCmdSuccess;
    } else if (what == 5) {
      ScriptArgInfo n(std::vector<AString>{all[Pick(all.size())]->GetName()}, L"");
      ran = f.script.DoDeleteBoundaries(n, error) == kCmdSuccess;
    } else if (what == 6) {
      std::vector<AString> order;
      for (const CBoundary* b : all)
        if (!b->GetBoundData()->IsExcitation()) order.push_back(b->GetName());
      std::shuffle(order.begin(), order.end(), rng);
      ScriptArgInfo o(order, L"NewOrder");
      ran = !order.empty() && f.script.DoReprioritizeBoundary(o, error) == kCmdSuccess;
    } else if (what == 7) {
      if (!copied) clipboard.Copy({f.board.topCopper});
      copied = true;
      ran = ex.Execute(std::make_unique<CPastePartsCommand>(&f.project, nullptr, clipboard, true));
    } else if (what == 8) {
      const CBoundary* b = all[Pick(all.size())];
      std::unique_ptr<CBoundary> edited = b->CloneBoundary();
      dynamic_cast<CTestBoundData*>(edited->GetBoundDataForEdit())->m_Resistance = Value(AString::Formatted(L"%d", static_cast<int>(Pick(100))), 90);
      ScriptArgInfo arg(*edited);
      ran = f.script.DoEditBoundary(b->GetName(), arg, error) == kCmdSuccess;
    } else {
      ran = f.script.DoDeleteAllExcitations(error) == kCmdSuccess;
    }
    if (ran) {
      done.push_back(StoreImage(f.Store()));
      undone.clear();
    }
    Check();
  }

  void Check() {
    ASSERT_EQ(StoreImage(f.Store()), done.back());
    ASSERT_EQ(f.module->GetNumUIBoundaries(), f.Store().GetNumberOfBoundaries());
    for (const CBoundary* b : f.Store().GetBoundaries()) {
      const CUIBoundary* ui = f.module->GetUIBoundaryByID(b->GetID());
      ASSERT_TRUE(ui && ui->GetBoundary() == b);
    }
  }

  // Undoes everything back to the empty design.
  void UndoAll() {
    while (ex.CanUndo()) {
      ASSERT_TRUE(ex.Undo());
      undone.push_back(done.back());
      done.pop_back();
    }
    Check();
  }
};

// Long runs: deep undo and redo histories on a crowded store.
TEST(CBoundaryModuleSequences, StoreFollowsAPlainModelThroughUndoAndRedo) {
  MessageCapture messages;
  constexpr int kSeeds = 6;
  constexpr int kSteps = 150;  // kept short: every paste runs the kernel under the sanitizers
  for (unsigned seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE(seed);
    Sequencer s(seed);
    for (int step = 0; step < kSteps; ++step) {
      SCOPED_TRACE(step);
      ASSERT_NO_FATAL_FAILURE(s.Step(1));
    }
  }
}

// Many short sequences, each from the empty design and undone to it again.
// Every step asks the kernel about faces, so under the sanitizers the full
// 10^4 sequences take minutes: the test run does 10^3, and
// KESSEL_BOUNDARY_SEQUENCES=10000 runs them all.
TEST(CBoundaryModuleSequences, ShortSequencesFromTheEmptyDesign) {
  MessageCapture messages;
  const char* asked = std::getenv("KESSEL_BOUNDARY_SEQUENCES");
  const int kSequences = asked ? std::max(1, std::atoi(asked)) : 1000;
  constexpr int kPerDesign = 1000;  // a fresh design (and kernel) now and then
  std::unique_ptr<Sequencer> s;
  for (int sequence = 0; sequence < kSequences; ++sequence) {
    SCOPED_TRACE(sequence);
    if (sequence % kPerDesign == 0) s = std::make_unique<Sequencer>(1000u + static_cast<unsigned>(sequence));
    const int steps = 1 + static_cast<int>(s->Pick(8));
    for (int step = 0; step < steps; ++step) ASSERT_NO_FATAL_FAILURE(s->Step(25));
    ASSERT_NO_FATAL_FAILURE(s->UndoAll());
    ASSERT_EQ(s->f.Store().GetNumberOfBoundaries(), 0u);
  }
}

}  // namespace
