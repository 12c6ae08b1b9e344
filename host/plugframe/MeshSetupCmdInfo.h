// IMeshSetupCmdInfo: the change record of mesh operations (info number 12).
// Its test tells whether the change makes existing meshes unusable.
//
//   auto info = std::make_unique<IMeshSetupCmdInfo>(true);   // meshes invalid
//   cmd.AddInfo(IMeshSetupCmdInfo::k_InfoNumber, std::move(info));
#pragma once

#include <memory>

#include "host/viewkit/QuorraCommandInfo.h"

class IMeshSetupCmdInfo : public QuorraCommandInfo {
public:
  static constexpr int k_InfoNumber = 12;

  explicit IMeshSetupCmdInfo(bool invalidatesMesh = false) : QuorraCommandInfo(1, 4), m_InvalidatesMesh(invalidatesMesh) {}

  // Whether existing meshes no longer fit the mesh operations.
  bool IsMeshInvalidated() const { return m_InvalidatesMesh; }
  void SetMeshInvalidated(bool invalid) { m_InvalidatesMesh = invalid; }

  void MergeInfo(const QuorraCommandInfo& other) override {
    QuorraCommandInfo::MergeInfo(other);
    if (const auto* o = dynamic_cast<const IMeshSetupCmdInfo*>(&other)) m_InvalidatesMesh = m_InvalidatesMesh || o->m_InvalidatesMesh;
  }
  std::unique_ptr<QuorraCommandInfo> CloneInfo() const override {
    return std::unique_ptr<QuorraCommandInfo>(new IMeshSetupCmdInfo(*this));
  }

protected:
  IMeshSetupCmdInfo(const IMeshSetupCmdInfo&) = default;

private:
  bool m_InvalidatesMesh;
};
