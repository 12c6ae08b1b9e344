/*
 * Checks the snapshot cycle of an undoable object: take a snapshot, change the object, compare,
 * restore. One class also has a stored form and so can compare equal; the other has none and
 * doubles as a snapshot of the wrong kind.
 */
#include "host/plinth/UndoableObject.h"

#include <gtest/gtest.h>

#include "host/plinth/Block.h"

namespace {

class Setting : public MUndoableObject, public io::CStreamio_block_object {
public:
  explicit Setting(int v) : value(v) {}
  Setting(const Setting&) = default;
  std::unique_ptr<MUndoableObject> Clone() const override { return std::make_unique<Setting>(*this); }
  bool AssignFrom(const MUndoableObject* o) override {
    auto s = dynamic_cast<const Setting*>(o);
    if (!s) return false;
    value = s->value;
    return true;
  }
  AString GetItemName() const override { return L"Setting"; }
  io::ReadError DoDataExchange(io::CBlock& b, bool reading) override { return io::DoDataExchange(b, reading, L"Value", value); }
  int value;
};

// Carries no state, so a fresh object is a full clone.
class Other : public MUndoableObject {
public:
  std::unique_ptr<MUndoableObject> Clone() const override { return std::make_unique<Other>(); }
  bool AssignFrom(const MUndoableObject* o) override { return dynamic_cast<const Other*>(o) != nullptr; }
};

TEST(MUndoableObject, SnapshotIsACloneThatRestoresTheState) {
  Setting s(3);
  std::unique_ptr<UndoableSnapshot> snap = s.MakeSnapshotForUndo();
  ASSERT_NE(snap, nullptr);
  EXPECT_TRUE(s.IsEqualToSnapshot(*snap));  // equal stored forms
  s.value = 8;
  EXPECT_FALSE(s.IsEqualToSnapshot(*snap));
  EXPECT_TRUE(s.AssignForUndoFrom(*snap));
  EXPECT_EQ(s.value, 3);
  // A snapshot of another kind is refused and changes nothing.
  Other o;
  auto otherSnap = o.MakeSnapshotForUndo();
  // Differs from the 3 held in the first snapshot, so the check below shows that the refused
  // assignment left the current value alone.
  s.value = 5;
  EXPECT_FALSE(s.AssignForUndoFrom(*otherSnap));
  EXPECT_EQ(s.value, 5);
  // Objects without a stored form never claim equality.
  EXPECT_FALSE(o.IsEqualToSnapshot(*otherSnap));
}

}  // namespace
