// IGeometryQuorraCommandInfo: the change record of the geometry kernel.
//
// While an undo manager is installed on a geometry manager, every change of
// the model (one operation, or one batch between BeginOperation and
// EndOperation) reaches it as a reversible step and as this record under info
// number 10. Several changes in one command merge into one record. Modules
// read it after the command:
//
//   if (auto* g = dynamic_cast<const IGeometryQuorraCommandInfo*>(cmd.GetInfo(10)); g && g->HasGeometryChanged())
//     for (int body : g->GetNewBodyIDs()) ...
//
// Lists (body = part IDs): new bodies, removed bodies, and bodies whose shape,
// entity IDs, name, material, colour or flags changed.
#pragma once

#include <memory>
#include <vector>

#include "host/viewkit/QuorraCommandInfo.h"

class IGeometryQuorraCommandInfo : public QuorraCommandInfo {
public:
  // The info number under which the kernel attaches the record.
  static constexpr int k_InfoNumber = 10;
  // Info-type bit: the geometry changed.
  static constexpr int k_GeometryChanged = 0x1;

  IGeometryQuorraCommandInfo() : QuorraCommandInfo(k_GeometryChanged, 0) {}

  bool HasGeometryChanged() const { return HasInfoType(k_GeometryChanged); }
  const std::vector<int>& GetNewBodyIDs() const { return GetNewElements(); }
  const std::vector<int>& GetRemovedBodyIDs() const { return GetDeletedElements(); }
  const std::vector<int>& GetChangedBodyIDs() const { return GetEditedElements(); }

  std::unique_ptr<QuorraCommandInfo> CloneInfo() const override {
    return std::unique_ptr<QuorraCommandInfo>(new IGeometryQuorraCommandInfo(*this));
  }

protected:
  IGeometryQuorraCommandInfo(const IGeometryQuorraCommandInfo&) = default;
};
