// COperationParameter: the description of one geometry-kernel operation
// (rotate, translate, split, section, clone, sweep, a region or a relative
// coordinate system), as the library hands it to the kernel.
//
// A parameter object is undoable (its snapshot is a copy), is stored in the
// project and in scripts as a named block, checks itself (Validate posts the
// kernel's catalogue messages, library 7, with the operation number as
// context), follows ID renumbering of the model (RemapIDs), converts its
// lengths when the model's length unit changes (ChangeUnits) and records the
// kernel version it was made for. OperationParameters.h has the concrete
// classes.
//
//   CTranslateParameters t(mgr, Units::kMillimeter, partID);
//   t.SetTranslateVectorX(Value(L"2mm", Units::kMillimeter));
//   if (t.Validate()) ops->Translate(t);
//   io::CBlock b(t.GetBlockName());
//   t.Write(b);                                   // project form
//   t.SetIsInScripting(true); t.Write(sb);         // script form: no IDs, no version
//
// Reading a block is all or nothing: a damaged block answers a negative read
// error and leaves the object exactly as it was. A key that is missing is not
// damage: older blocks without a newer key read (the result may then be the
// positive "missing" code 2).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/kernel/GeometryManager.h"
#include "host/plinth/AString.h"
#include "host/plinth/Block.h"
#include "host/plinth/UndoableObject.h"

class IGeometry3DIDMap;
class Value;

class COperationParameter : public MUndoableObject, public io::CStreamio_block_object {
public:
  // `manager` (may be null, not owned): the model the operation works on. The
  // kernel version becomes the manager's current one (at least 1), or 1
  // without a manager. Reading raises a stored version below 1 to 1; writing
  // changes nothing.
  explicit COperationParameter(IBasicGeomManager* manager);
  COperationParameter(const COperationParameter& other);
  // Copies the manager and the kernel version, then the derived fields
  // through the virtual AssignFrom.
  COperationParameter& operator=(const COperationParameter& other);
  ~COperationParameter() override = default;

  // MUndoableObject: the snapshot is CreateCopy().
  std::unique_ptr<MUndoableObject> Clone() const override;
  // Copies the kernel version of another parameter object. A source that is
  // no parameter object is reported ("params") and nothing is copied; another
  // manager is reported and copied over all the same. True when copied.
  bool AssignFrom(const MUndoableObject* other) override;
  // A new object of this class (same manager) holding this object's state.
  virtual std::unique_ptr<COperationParameter> CreateCopy() const = 0;
  // Checks the parameters, posting one message per problem; true when sound.
  virtual bool Validate() const = 0;
  // True when the object holds lengths that a change of model unit converts.
  virtual bool HasUnitDependentValues() const = 0;
  // Applies ChangeValueUnits (ValueUnits.h) to each such length.
  virtual void ChangeUnits(int oldUnit, int newUnit, bool scaleNumbers, double factor) = 0;
  // Replaces the model IDs the object holds by their new IDs. A null map
  // changes nothing.
  virtual void RemapIDs(const IGeometry3DIDMap* map) {}
  // Appends a pointer to each value member (for the caller's variable
  // bookkeeping); the pointers live as long as the object.
  virtual void GetValues(std::vector<Value*>& values) {}
  // The kernel's operation number; -1 for operations without one.
  virtual int GetOperationID() const = 0;
  // Raises a kernel version below 1 to 1; answers 1.
  virtual int EnsureValidKernelVersion();

  IBasicGeomManager* GetBasicGeomManager() const { return m_pBasicGeomManager; }
  std::int32_t GetKernelVersion() const { return m_kernelVersion; }
  // True when the manager's current kernel version is the object's (false without a manager).
  bool IsKernelVersionCurrent() const;
  // Takes the manager's current version when it differs; true when it changed.
  bool UpdateKernelVersion();

  // The block's name ("RotateParameters" ...).
  virtual AString GetBlockName() const = 0;
  AString GetItemName() const override { return GetBlockName(); }
  // The keys of every level, parents first. Reading that ends in a negative
  // result puts the object back as it was before the read.
  io::ReadError DoDataExchange(io::CBlock& block, bool reading) final;

  // Axis texts: 0 "X", 1 "Y", 2 "Z", anything else "".
  static AString AxisToText(int axis);
  // "X", "Y", "Z" without regard to case; any other text answers -2, posts
  // message 7/13 (this object's block name and the text) and leaves `axis`.
  io::ReadError TextToAxis(const AString& text, int& axis) const;
  // Plane texts: 0 "XY", 1 "YZ", 2 "ZX", anything else "Dummy".
  static AString PlaneToText(int plane);
  // "XY", "YZ", "ZX" without regard to case; anything else (also "Dummy")
  // answers -2, posts message 7/47 (context -1) and leaves `plane`.
  static io::ReadError TextToPlane(const AString& text, int& plane);

protected:
  // One level's keys; each level first calls its parent's and adds its result.
  virtual io::ReadError ExchangeData(io::CBlock& block, bool reading);

  // Posts an error of message library 7 with the given context number.
  static void PostKernelError(int number, int context, const std::vector<AString>& args = {});
  // The common check of a part or profile ID (message 7/29 when unset).
  bool CheckPartID(std::int32_t partID) const;

private:
  IBasicGeomManager* m_pBasicGeomManager = nullptr;
  std::int32_t m_kernelVersion = -1;
};
