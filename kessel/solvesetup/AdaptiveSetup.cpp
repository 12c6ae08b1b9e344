/*
 * Validates, compares, copies and stores the four adaptive pass settings. IsValid, SetupHasChanged
 * and CopyFrom run the base class's version before they deal with these fields; DoDataExchange
 * handles the four fields alone. IsValid reads the maximum through GetMaximumPasses, which can
 * answer 0 in place of the stored number, while the other methods use the stored field.
 */
#include "kessel/solvesetup/AdaptiveSetup.h"

#include "host/plinth/Assert.h"

bool CAdaptiveSetup::IsValid(const VariableValues* values) {
  bool ok = CSolveSetup::IsValid(values);
  const AString limit = AString::Formatted(L"%d", 100);
  const int maxPasses = GetMaximumPasses();
  if (maxPasses < 0 || maxPasses > 99) {
    AddQuorraMessage(QuorraMessage::k_Error, 5, 10003, 5003, {limit});
    ok = false;
  }
  auto inRange = [](int n) { return n >= 1 && n <= 99; };
  // The comparison in the else branch needs two usable minimums, so a minimum of 0 yields the
  // range message and not a second one.
  if (!inRange(m_MinimumPasses) || !inRange(m_MinimumConvergedPasses)) {
    AddQuorraMessage(QuorraMessage::k_Error, 5, 10030, 5020, {limit});
    ok = false;
  } else if (maxPasses > 0 && m_MinimumPasses > maxPasses) {
    AddQuorraMessage(QuorraMessage::k_Error, 30000, 177, 30028);
    ok = false;
  }
  if (m_PercentRefinement < 1) {
    AddQuorraMessage(QuorraMessage::k_Error, 5, 10004, 5004);
    ok = false;
  }
  return ok;
}

void CAdaptiveSetup::SetupHasChanged(CSolveSetup* other, CSolveSetupCmdInfo* info) {
  CSolveSetup::SetupHasChanged(other, info);
  const auto* o = dynamic_cast<const CAdaptiveSetup*>(other);
  if (!o || !info) return;
  // Compares the stored maximum, so a change is reported even when UsesAdaptivePasses is false.
  if (m_MaximumPasses != o->m_MaximumPasses || m_MinimumPasses != o->m_MinimumPasses ||
      m_MinimumConvergedPasses != o->m_MinimumConvergedPasses || m_PercentRefinement != o->m_PercentRefinement) {
    info->SetInfoTypeFlags(1);
    info->SetInfoSubTypeFlags(4);
  }
}

bool CAdaptiveSetup::CopyFrom(const MUndoableObject* source) {
  const auto* setup = dynamic_cast<const CAdaptiveSetup*>(source);
  // Tested before the base copy: another kind of EMSolveSetup would pass the base's own check and
  // leave this object half copied.
  if (!QUO_ASSERT_TEXT(setup, "theSetup")) return false;
  if (!EMSolveSetup::CopyFrom(source)) return false;
  m_MaximumPasses = setup->m_MaximumPasses;
  m_MinimumPasses = setup->m_MinimumPasses;
  m_MinimumConvergedPasses = setup->m_MinimumConvergedPasses;
  m_PercentRefinement = setup->m_PercentRefinement;
  return true;
}

io::ReadError CAdaptiveSetup::DoDataExchange(io::CBlock& block, bool read) {
  io::CReadError status;
  // All four exchanges run even after one fails, so a missing MinimumPasses still lets the later
  // keys load.
  status += io::DoDataExchange(block, read, L"MaximumPasses", m_MaximumPasses);
  status += io::DoDataExchange(block, read, L"MinimumPasses", m_MinimumPasses);
  status += io::DoDataExchange(block, read, L"MinimumConvergedPasses", m_MinimumConvergedPasses);
  status += io::DoDataExchange(block, read, L"PercentRefinement", m_PercentRefinement);
  RecordError(status);
  return status;
}
