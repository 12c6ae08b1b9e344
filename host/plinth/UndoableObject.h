// Undo snapshots: how a command saves an object before it changes it.
//
// A command calls AddObjectToUndo(obj) before its first change of obj; the
// command then asks the object for a snapshot (MakeSnapshotForUndo). Undo puts
// the snapshot back (AssignForUndoFrom); redo puts back the state the object had
// when undo began. Anything can take part by implementing Undoable; most
// objects derive from MUndoableObject, whose snapshot is a clone of the object:
//
//   class CPort : public MUndoableObject {
//   public:
//     std::unique_ptr<MUndoableObject> Clone() const override { return std::make_unique<CPort>(*this); }
//     bool AssignFrom(const MUndoableObject* o) override {
//       auto p = dynamic_cast<const CPort*>(o);
//       if (!p) return false;
//       m_Name = p->m_Name;
//       return true;
//     }
//     AString m_Name;
//   };
//
// A snapshot must hold everything that undo has to restore; it is owned by the
// command that took it and never refers back to the live object.
#pragma once

#include <memory>

// Base of every snapshot.
class UndoableSnapshot {
public:
  virtual ~UndoableSnapshot() = default;

protected:
  UndoableSnapshot() = default;
  UndoableSnapshot(const UndoableSnapshot&) = default;
  UndoableSnapshot& operator=(const UndoableSnapshot&) = default;
};

// An object whose state a command can save and restore.
class Undoable {
public:
  virtual ~Undoable() = default;
  // A new snapshot of the current state (owned by the caller); null when the
  // object cannot be saved, in which case the command refuses it.
  virtual std::unique_ptr<UndoableSnapshot> MakeSnapshotForUndo() const = 0;
  // Restores the state held by a snapshot that this object made; false (and
  // nothing changed) when the snapshot is of another kind.
  virtual bool AssignForUndoFrom(const UndoableSnapshot& snapshot) = 0;
  // True when the object's state equals the snapshot's.
  virtual bool IsEqualToSnapshot(const UndoableSnapshot& snapshot) const = 0;

protected:
  Undoable() = default;
  Undoable(const Undoable&) = default;
  Undoable& operator=(const Undoable&) = default;
};

// An undoable object that is its own snapshot type: the snapshot is a Clone()
// and restoring is AssignFrom(). Derived classes supply both.
class MUndoableObject : public Undoable, public UndoableSnapshot {
public:
  ~MUndoableObject() override = default;

  // Clone().
  std::unique_ptr<UndoableSnapshot> MakeSnapshotForUndo() const override;
  // AssignFrom() with the snapshot, when it is an MUndoableObject.
  bool AssignForUndoFrom(const UndoableSnapshot& snapshot) override;
  // Objects that are also io::CStreamio_block_object compare their written
  // blocks (equal stored forms); others are never reported equal. Undo and
  // redo do not rely on it: they always restore.
  bool IsEqualToSnapshot(const UndoableSnapshot& snapshot) const override;

  // A new object of the same class holding the same state (owned by the caller).
  virtual std::unique_ptr<MUndoableObject> Clone() const = 0;
  // Copies the state of another object of the same class; false when `other`
  // is null or of another class (this object is then unchanged).
  virtual bool AssignFrom(const MUndoableObject* other) = 0;

  // Called by constructors once the object is complete. Snapshots are taken on
  // demand by commands, so there is nothing to prepare; kept so that derived
  // constructors read as the object's life cycle says.
  void ReadUndoableFromStorage() {}

protected:
  MUndoableObject() = default;
  MUndoableObject(const MUndoableObject&) = default;
  MUndoableObject& operator=(const MUndoableObject&) = default;
};
