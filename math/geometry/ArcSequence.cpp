#include "math/geometry/ArcSequence.h"

namespace geom {

bool IsPolyArcSequence_G(const std::vector<Arc>& arcs, int open_closed) {
  if (arcs.empty()) return true;
  for (size_t i = 1; i < arcs.size(); ++i) {
    if (arcs[i - 1].GetEnd() != arcs[i].GetStart()) return false;
  }
  if (open_closed == k_Closed) return arcs.back().GetEnd() == arcs.front().GetStart();
  return true;
}

std::vector<Arc> ReversePolyArcSequence_G(const std::vector<Arc>& arcs) {
  std::vector<Arc> ret;
  ret.reserve(arcs.size());
  for (auto i = arcs.rbegin(); i != arcs.rend(); ++i) ret.push_back(i->GetReversed());
  return ret;
}

std::vector<Arc> ToArcSequence_G(const std::vector<Segment>& segments) {
  std::vector<Arc> ret;
  ret.reserve(segments.size());
  for (const Segment& s : segments) ret.emplace_back(s);
  return ret;
}

std::vector<Arc> ToArcVector_G(const std::pair<OptionalValue_T<Arc>, OptionalValue_T<Arc>>& pair) {
  std::vector<Arc> ret;
  if (!pair.first.m_Success) return ret;
  ret.push_back(pair.first.m_Value);
  if (pair.second.m_Success) ret.push_back(pair.second.m_Value);
  return ret;
}

}  // namespace geom
