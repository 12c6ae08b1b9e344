/*
 * Copies and stores what EM setups share. The presence of a MeshLink sub-block is itself the
 * stored form of m_HasMeshLink, so no separate key holds that flag. The expression cache takes
 * part in CopyFrom but not in DoDataExchange.
 */
#include "kessel/solvesetup/EMSolveSetup.h"

bool EMSolveSetup::CopyFrom(const MUndoableObject* source) {
  const auto* setup = dynamic_cast<const EMSolveSetup*>(source);
  if (!setup || !CSolveSetup::CopyFrom(source)) return false;
  m_Enabled = setup->m_Enabled;
  m_HasMeshLink = setup->m_HasMeshLink;
  m_MeshLink = setup->m_MeshLink;
  // Asks the target and not the source, so a class without use for the cache keeps its own items.
  if (HasExpressionCache()) m_ExpressionCache = setup->m_ExpressionCache;
  return true;
}

io::ReadError EMSolveSetup::DoDataExchange(io::CBlock& block, bool read) {
  io::ReadError status = io::DoDataExchange(block, read, GetEnabledKey(), m_Enabled);
  auto exchangeLink = [this, read](io::CBlock& sub) {
    // Missing keys leave the fields as they were; only damage is reported.
    io::ReadError worst = 0;
    // Keeps the lowest negative status. A positive one, such as 2 for a missing key, never gets
    // below 0 and is dropped.
    auto keep = [&worst](io::ReadError r) {
      if (r < worst) worst = r;
    };
    keep(m_MeshLink.m_Link.DoDataExchange(sub, read, nullptr, IsInScripting()));
    keep(io::DoDataExchange(sub, read, L"ApplyMeshOp", m_MeshLink.m_ApplyMeshOps));
    if (SupportsPortAdapt()) keep(io::DoDataExchange(sub, read, L"AdaptPort", m_MeshLink.m_AdaptPort));
    return worst;
  };
  if (read) {
    if (io::CBlock* sub = block.FindBlockForEdit(L"MeshLink")) {
      m_HasMeshLink = true;
      const io::ReadError r = exchangeLink(*sub);
      // Damage in the link replaces a missing Enabled (2 becomes -1, say), but an Enabled that is
      // itself negative stands.
      if (r < 0 && status >= 0) status = r;
    } else {
      m_HasMeshLink = ReadLegacyMeshLink(block);
    }
  } else if (m_HasMeshLink) {
    io::CBlock sub(L"MeshLink");
    exchangeLink(sub);
    block << std::move(sub);
  }
  RecordError(status);
  return status;
}

void EMSolveSetup::SetMaxConvergenceDelta(double delta) {
  auto it = m_ExpressionCache.GetFirstConvergenceItem();
  if (it != m_ExpressionCache.end()) it->mMaxConvergenceDelta = delta;
}
