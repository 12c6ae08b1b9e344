// EMSolveSetup: the base of every solve setup of the EM module. It adds to the
// host's CSolveSetup an "Enabled" flag, an optional mesh link to another
// design (the "MeshLink" sub-block) and an expression cache that derived
// setups may use for convergence on output variables.
//
//   class CMySetup : public CAdaptiveSetup { ... };     // a product's setup
//   CMySetup s;
//   io::CBlock b(L"Setup1");
//   s.EMSolveSetup::DoDataExchange(b, false);           // "Enabled", "MeshLink"
//
// Stored form: "Enabled" (under GetEnabledKey()), then, only while the setup
// has a mesh link, a "MeshLink" sub-block holding the link's keys,
// "ApplyMeshOp" and (when SupportsPortAdapt) "AdaptPort". A stored setup
// without "MeshLink" has no mesh link, unless the product reads an older form
// of it (ReadLegacyMeshLink).
//
// EMSolveSetupSweepsAccess adds GetSweeps: the setup's sweep list, or null for
// setups without sweeps.
#pragma once

#include "host/plinth/Block.h"
#include "host/servicekit/DataLink.h"
#include "host/servicekit/SolveSetup.h"
#include "kessel/solvesetup/OutputVariableCache.h"

class CSolutionSweepList;

// A setup's mesh link: the link and its two options (both true by default).
class MeshLinkData {
public:
  MeshLinkData() { Reset(); }
  MeshLinkData(const MeshLinkData&) = default;
  MeshLinkData& operator=(const MeshLinkData&) = default;

  // Links equal and both flags equal.
  bool operator==(const MeshLinkData& o) const {
    return m_Link == o.m_Link && m_AdaptPort == o.m_AdaptPort && m_ApplyMeshOps == o.m_ApplyMeshOps;
  }
  // A default link, both flags true.
  void Reset() {
    m_Link = DataLink();
    m_AdaptPort = true;
    m_ApplyMeshOps = true;
  }

  bool m_AdaptPort = true;
  bool m_ApplyMeshOps = true;
  DataLink m_Link;
};

class EMSolveSetup : public CSolveSetup {
public:
  EMSolveSetup() = default;
  ~EMSolveSetup() override = default;

  // Takes the source's settings (host part, enabled, mesh link and, when this
  // class uses it, the expression cache). False for a source that is no
  // EMSolveSetup (nothing changed).
  bool CopyFrom(const MUndoableObject* source) override;

  // The product's number of the setup's kind (written to the sweep
  // clipboard with a copied sweep).
  virtual int GetSolveSetupType() const = 0;
  virtual bool IsEnabled() const { return m_Enabled; }
  virtual bool HasMeshLink() const { return m_HasMeshLink; }
  // The key of the enabled flag ("Enabled").
  virtual AString GetEnabledKey() const { return L"Enabled"; }
  // Whether the class uses (copies) its expression cache.
  virtual bool HasExpressionCache() const { return false; }
  // Whether "AdaptPort" is stored and its controls are shown.
  virtual bool SupportsPortAdapt() const { return false; }
  // Asked when a stored setup has no "MeshLink": true when the product read an
  // older form of the link from `block`.
  virtual bool ReadLegacyMeshLink(io::CBlock& block) { return false; }

  // "Enabled" and "MeshLink" (see the header). Answers the status of
  // "Enabled" (a missing "MeshLink" is no error), or a negative status for a
  // damaged mesh link.
  io::ReadError DoDataExchange(io::CBlock& block, bool read) override;

  void SetEnabled(bool enabled) { m_Enabled = enabled; }
  void SetHasMeshLink(bool has) { m_HasMeshLink = has; }
  MeshLinkData& GetMeshLinkData() { return m_MeshLink; }
  const MeshLinkData& GetMeshLinkData() const { return m_MeshLink; }

  ExpressionCache& GetExpressionCache() { return m_ExpressionCache; }
  const ExpressionCache& GetExpressionCache() const { return m_ExpressionCache; }
  // Sets the delta of the first convergence item; nothing when there is none.
  void SetMaxConvergenceDelta(double delta);

protected:
  EMSolveSetup(const EMSolveSetup&) = default;
  EMSolveSetup& operator=(const EMSolveSetup&) = default;

private:
  ExpressionCache m_ExpressionCache;
  bool m_Enabled = true;
  bool m_HasMeshLink = false;
  MeshLinkData m_MeshLink;
};

class EMSolveSetupSweepsAccess : public EMSolveSetup {
public:
  // The setup's sweeps (also a name server for sweep names); null here.
  virtual CSolutionSweepList* GetSweeps() { return nullptr; }

protected:
  EMSolveSetupSweepsAccess() = default;
  EMSolveSetupSweepsAccess(const EMSolveSetupSweepsAccess&) = default;
  EMSolveSetupSweepsAccess& operator=(const EMSolveSetupSweepsAccess&) = default;
};
