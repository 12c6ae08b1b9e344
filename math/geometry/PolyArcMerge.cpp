// PolyArc: merging consecutive edges that together form one arc.
#include "host/plinth/Assert.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/PolyArc.h"

namespace geom {

bool CanMergeConsecutiveArcs_G(const PolyArc& contour, const Unit& accuracy) {
  if (contour.size() < 2) return false;
  PolyArc::EdgeIterator e = contour.GetEdgesBegin(0, k_BigBox);
  const PolyArc::EdgeIterator end = contour.GetEdgesEnd();
  const Arc first = *e;
  Arc previous = first;
  for (++e; e != end; ++e) {
    if (MergeArcs_G(previous, *e, accuracy).m_Success) return true;
    previous = *e;
  }
  return contour.GetOpenClosed() == k_Closed && MergeArcs_G(previous, first, accuracy).m_Success;
}

OptionalValue_T<PolyArc> PolyArc::GetMergedArcs(const Unit& accuracy) const {
  if (!CanMergeConsecutiveArcs_G(*this, accuracy)) return OptionalValue_T<PolyArc>(false, *this);
  const int mode = GetOpenClosed();
  const OptionalValue_T<std::vector<Arc>> done = SimplifyArcSequence_G(GetEdges(), mode, accuracy);
  const bool joined = QUO_ASSERT(IsPolyArcSequence_G (done.m_Value, mode));
  if (!done.m_Success || !joined) return OptionalValue_T<PolyArc>(false, *this);
  return PolyArc(mode, done.m_Value);
}

OptionalValue_T<PolyArc> PolyArc::GetUnited(const Unit& accuracy) const {
  if (!CanMergeConsecutiveArcs_G(*this, accuracy)) return OptionalValue_T<PolyArc>(false, *this);
  const int mode = GetOpenClosed();
  const OptionalValue_T<std::vector<Arc>> united = SimplifyArcSequence_G(GetEdges(), mode, accuracy);
  // A pair that merges alone may still be refused inside the sequence (a loop
  // closed only within the accuracy would unjoin what follows): then nothing
  // was united, and saying otherwise would hide it from the caller.
  if (!QUO_ASSERT(united.m_Success)) return OptionalValue_T<PolyArc>(false, *this);
  return PolyArc(mode, united.m_Value);
}

}  // namespace geom
