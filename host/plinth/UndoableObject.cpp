/*
 * Builds the snapshot protocol on the Clone and AssignFrom of derived classes. Types are checked
 * by dynamic cast, so a snapshot of a foreign class yields false.
 */
#include "host/plinth/UndoableObject.h"

#include "host/plinth/Block.h"

std::unique_ptr<UndoableSnapshot> MUndoableObject::MakeSnapshotForUndo() const {
  return Clone();
}

bool MUndoableObject::AssignForUndoFrom(const UndoableSnapshot& snapshot) {
  auto other = dynamic_cast<const MUndoableObject*>(&snapshot);
  if (!other) return false;
  return AssignFrom(other);
}

bool MUndoableObject::IsEqualToSnapshot(const UndoableSnapshot& snapshot) const {
  // A cross-cast: the stored form comes from a separate base that not every undoable object has.
  auto self = dynamic_cast<const io::CStreamio_block_object*>(this);
  auto other = dynamic_cast<const io::CStreamio_block_object*>(&snapshot);
  if (!self || !other) return false;
  io::CBlock a(self->GetItemName());
  io::CBlock b(other->GetItemName());
  bool wa = self->Write(a);
  bool wb = other->Write(b);
  return wa == wb && a == b;
}
