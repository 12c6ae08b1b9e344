// PolyArc: merging consecutive edges that together form one arc.
#include <span>
#include <utility>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/PolyArc.h"

namespace geom {

bool CanMergeConsecutiveArcs_G(const PolyArc& contour, const Unit& accuracy) {
  if (contour.size() < 2) return false;
  // Read in place from the store: a copy of a large contour would only
  // fault in fresh pages.
  const std::span<const Arc> edges = contour.GetImplementation()->GetEdgeSpan();
  for (size_t k = 1; k < edges.size(); ++k) {
    if (MergeArcs_G(edges[k - 1], edges[k], accuracy).m_Success) return true;
  }
  return contour.GetOpenClosed() == k_Closed && MergeArcs_G(edges.back(), edges.front(), accuracy).m_Success;
}

OptionalValue_T<PolyArc> PolyArc::GetMergedArcs(const Unit& accuracy) const {
  if (!CanMergeConsecutiveArcs_G(*this, accuracy)) return OptionalValue_T<PolyArc>(false, *this);
  const int mode = GetOpenClosed();
  // Read in place from the store.
  OptionalValue_T<std::vector<Arc>> done = SimplifyArcSequence_G(GetImplementation()->GetEdgeSpan(), mode, accuracy);
  const bool joined = QUO_ASSERT(IsPolyArcSequence_G (done.m_Value, mode));
  if (!done.m_Success || !joined) return OptionalValue_T<PolyArc>(false, *this);
  return PolyArc(mode, std::move(done.m_Value));
}

OptionalValue_T<PolyArc> PolyArc::GetUnited(const Unit& accuracy) const {
  if (!CanMergeConsecutiveArcs_G(*this, accuracy)) return OptionalValue_T<PolyArc>(false, *this);
  const int mode = GetOpenClosed();
  OptionalValue_T<std::vector<Arc>> united = SimplifyArcSequence_G(GetImplementation()->GetEdgeSpan(), mode, accuracy);
  // A pair that merges alone may still be refused inside the sequence (a loop
  // closed only within the accuracy would unjoin what follows): then nothing
  // was united, and saying otherwise would hide it from the caller.
  if (!QUO_ASSERT(united.m_Success)) return OptionalValue_T<PolyArc>(false, *this);
  return PolyArc(mode, std::move(united.m_Value));
}

}  // namespace geom
