// Contour clean-up: snapping vertices onto points and arcs, cutting edges at
// points, making duplicated edges meet their neighbours and merging runs of
// nearly straight edges and spikes. Every operation builds a new contour and
// leaves its operand alone; the flag of the result tells whether it differs.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/PolyArc.h"

namespace geom {

namespace {

using ArcTree = ::RangeAvlTree<Arc>;

OptionalValue_T<PolyArc> Unchanged(const PolyArc& contour) { return OptionalValue_T<PolyArc>(false, contour); }

// Rewrites every edge by `per_edge` (which appends the edge's replacement and
// answers whether that counts as a change).
template <class F>
OptionalValue_T<PolyArc> RewriteEdges(const PolyArc& contour, F per_edge) {
  std::vector<Arc> edges;
  edges.reserve(static_cast<size_t>(contour.size()));
  bool changed = false;
  contour.GetImplementation()->ForEachEdge([&](const Arc& e) {
    if (per_edge(e, edges)) changed = true;
  });
  if (!changed) return Unchanged(contour);
  return PolyArc(contour.GetOpenClosed(), edges);
}

}  // namespace

bool PolyArc::IntersectsAnyPointOf(const PointTree& tree, const Unit& accuracy) const {
  if (empty() || tree.IsEmpty()) return false;
  const Box query = tree.GetBBox().GetExpanded(accuracy);
  for (EdgeIterator e = GetEdgesInBox(query); e != GetEdgesEnd(); ++e)
    if (e->IntersectsAnyPointOf(tree, accuracy)) return true;
  return false;
}

bool PolyArc::IntersectsAnyArcOf(const ::RangeAvlTree<Arc>& tree, const Unit& accuracy) const {
  if (empty() || tree.IsEmpty()) return false;
  const Box query = tree.GetBBox().GetExpanded(accuracy);
  for (EdgeIterator e = GetEdgesInBox(query); e != GetEdgesEnd(); ++e) {
    const Box near = e->GetBBox().GetExpanded(accuracy);
    for (auto it = tree.BeginInBox(near, 1); it != tree.End(); ++it)
      if (near.OverlapsWith(it->GetBBox()) && e->IntersectsWith(*it, accuracy)) return true;
  }
  return false;
}

OptionalValue_T<PolyArc> PolyArc::SnapToPoints(const PointTree& tree, const Unit& accuracy) const {
  if (empty() || tree.IsEmpty() || !IntersectsAnyPointOf(tree, accuracy)) return Unchanged(*this);
  return RewriteEdges(*this, [&](const Arc& e, std::vector<Arc>& out) {
    const OptionalValue_T<Arc> r = e.SnapToPoints(tree, accuracy);
    out.push_back(r.m_Value);
    return r.m_Success && r.m_Value != e;
  });
}

OptionalValue_T<PolyArc> PolyArc::SnapToArcTree(const ::RangeAvlTree<Arc>& tree, const Unit& accuracy) const {
  if (!IntersectsAnyArcOf(tree, accuracy)) return Unchanged(*this);
  return RewriteEdges(*this, [&](const Arc& e, std::vector<Arc>& out) {
    const OptionalValue_T<Arc> r = e.SnapToArcTree(tree, accuracy);
    out.push_back(r.m_Value);
    return r.m_Success;
  });
}

OptionalValue_T<PolyArc> PolyArc::ReplaceEdgesFromArcTree(const ::RangeAvlTree<Arc>& tree,
                                                         const Unit& accuracy) const {
  if (!IntersectsAnyArcOf(tree, accuracy)) return Unchanged(*this);
  return RewriteEdges(*this, [&](const Arc& e, std::vector<Arc>& out) {
    const OptionalValue_T<Arc> r = e.FindInTree(tree, accuracy);
    out.push_back(r.m_Success ? r.m_Value : e);
    return r.m_Success;
  });
}

OptionalValue_T<PolyArc> PolyArc::SplitAtPoints(const PointTree& tree, const Unit& accuracy, bool straighten) const {
  if (!IntersectsAnyPointOf(tree, accuracy)) return Unchanged(*this);
  return RewriteEdges(*this, [&](const Arc& e, std::vector<Arc>& out) {
    const OptionalValue_T<std::vector<Arc>> r = e.SplitAtPoints(tree, accuracy, straighten);
    if (!r.m_Success) {
      out.push_back(e);
      return false;
    }
    out.insert(out.end(), r.m_Value.begin(), r.m_Value.end());
    return true;
  });
}

PolyArc PolyArc::SnapToPoint(const Point& p, const Unit& accuracy, bool* changed) const {
  bool matched = false;
  for (EdgeIterator e = GetEdgesInBox(Box(p, accuracy * 2.0)); e != GetEdgesEnd() && !matched; ++e)
    matched = e->GetStart().IsEqualTo(p, accuracy);
  if (!matched && !empty() && GetOpenClosed() == k_Open) matched = GetLastVertex().IsEqualTo(p, accuracy);
  if (changed) *changed = matched;
  if (!matched) return *this;
  PointTree tree;
  tree.Insert(p);
  return SnapToPoints(tree, accuracy).m_Value;
}

PolyArc PolyArc::SnapToArc(const Arc& arc, const Unit& accuracy, bool* changed) const {
  bool matched = false;
  PolyArc ret = SnapToPoint(arc.GetStart(), accuracy, &matched);
  if (!matched && arc.GetStart() != arc.GetEnd()) ret = SnapToPoint(arc.GetEnd(), accuracy, &matched);
  if (changed) *changed = matched;
  return ret;
}

PolyArc PolyArc::SnapToArcs(const std::vector<Arc>& arcs, const Unit& accuracy, bool* changed) const {
  PolyArc ret = *this;
  bool any = false;
  for (const Arc& a : arcs) {
    bool m = false;
    ret = ret.SnapToArc(a, accuracy, &m);
    any = any || m;
    ret = ret.SnapToArc(a.GetReversed(), accuracy, &m);
    any = any || m;
  }
  if (changed) *changed = any;
  return ret;
}

namespace {

// Whether two edges could be equal within the accuracy (either way round):
// their chords' ends then match within it, so their smaller x differ by at
// most the accuracy. Edges sorted by that x are compared only with those
// that close; past a budget of comparisons (edges piled on one x) the
// answer is yes and the caller searches properly.
bool MayHaveTwinEdges(const PolyArc& contour, const Unit& accuracy) {
  std::vector<Arc> all;
  all.reserve(static_cast<size_t>(contour.size()));
  contour.GetImplementation()->ForEachEdge([&](const Arc& e) { all.push_back(e); });
  std::vector<std::pair<double, size_t>> keys;
  keys.reserve(all.size());
  for (size_t i = 0; i < all.size(); ++i)
    keys.emplace_back(std::min(all[i].GetStart().m_X, all[i].GetEnd().m_X), i);
  std::sort(keys.begin(), keys.end());
  const double reach = accuracy.GetValue();
  size_t budget = 16 * all.size() + 64;
  for (size_t a = 0; a < keys.size(); ++a) {
    for (size_t b = a + 1; b < keys.size() && keys[b].first - keys[a].first <= reach; ++b) {
      if (--budget == 0) return true;
      const Arc& x = all[keys[a].second];
      const Arc& y = all[keys[b].second];
      if (x.IsEqualTo(y, accuracy) || x.GetReversed().IsEqualTo(y, accuracy)) return true;
    }
  }
  return false;
}

}  // namespace

OptionalValue_T<PolyArc> PolyArc::CleanUpEdges(const Unit& accuracy) const {
  // With no two edges equal (either way round) the tree search below finds
  // no duplicate either; that is settled first without building the tree.
  if (!MayHaveTwinEdges(*this, accuracy)) return Unchanged(*this);
  ArcTree seen;
  ArcTree duplicates;
  std::vector<Arc> edges;
  edges.reserve(static_cast<size_t>(size()));
  GetImplementation()->ForEachEdge([&](const Arc& e) {
    const OptionalValue_T<Arc> twin = e.FindEqualInTree(seen, accuracy);
    const Arc& kept = twin.m_Success ? twin.m_Value : e;
    if (twin.m_Success) duplicates.Insert(kept);
    seen.Insert(kept);
    edges.push_back(kept);
  });
  if (duplicates.IsEmpty()) return Unchanged(*this);

  const bool closed = GetOpenClosed() == k_Closed;
  const size_t n = edges.size();
  for (size_t i = 0; i < n; ++i) {
    bool listed = false;
    const Box box = edges[i].GetBBox();
    for (auto it = duplicates.BeginInBox(box, 1); it != duplicates.End() && !listed; ++it) listed = *it == edges[i];
    if (!listed) continue;
    // Make the neighbours meet the replacement exactly.
    if (i > 0 || closed) {
      Arc& prev = edges[i > 0 ? i - 1 : n - 1];
      if (prev.GetEnd() != edges[i].GetStart())
        prev = Arc(Segment(prev.GetStart(), edges[i].GetStart()), prev.GetHeight());
    }
    if (i + 1 < n || closed) {
      Arc& next = edges[i + 1 < n ? i + 1 : 0];
      if (next.GetStart() != edges[i].GetEnd()) next = Arc(Segment(edges[i].GetEnd(), next.GetEnd()), next.GetHeight());
    }
  }
  return PolyArc(GetOpenClosed(), edges);
}

// Merging of adjacent edges

namespace {

enum EdgeKind { k_FreeEdge = 0, k_FixedEdge = 1, k_MergedEdge = 2 };

struct EdgeRecord {
  Arc m_Arc;
  int m_Kind = k_FreeEdge;
  bool m_Keep = false;
};

bool IsCurvedButStraightWithin(const Arc& a, const Unit& accuracy) {
  return a.GetHeight() != k_NullUnit && a.IsSegment(accuracy);
}

// Marks the records whose end vertices must stay so that the rest of the run
// lies within the tolerance (squared) of the chords between them, splitting
// at the farthest vertex. True when some part of the run can be merged.
bool SimplifyRun(std::vector<EdgeRecord>& recs, int first, int last, double tolerance, const Unit& accuracy) {
  const int n = static_cast<int>(recs.size());
  QUO_ASSERT_TEXT(first >= 0 && first < n + 1, "first >= 0 && first < arcs_with_info.size() + 1");
  QUO_ASSERT_TEXT(last >= 0 && last < n, "last >= 0 && last < arcs_with_info.size()");
  if (last < first) return false;
  if (first == last) return IsCurvedButStraightWithin(recs[first].m_Arc, accuracy);
  const Segment chord(recs[first].m_Arc.GetStart(), recs[last].m_Arc.GetEnd());
  double largest = -1.0;
  int m = first;
  for (int l = first; l <= last; ++l) {
    double d = l == last ? 0.0 : chord.GetDistanceSquareTo(recs[l].m_Arc.GetEnd()).GetValue();
    double h = 0.0;
    for (int k = l; k <= std::min(l + 1, last); ++k) h = std::max(h, std::fabs(recs[k].m_Arc.GetHeight().GetValue()));
    if (h > 0.0) d = (std::sqrt(d) + h) * (std::sqrt(d) + h);
    if (d > largest) {
      largest = d;
      m = l;
    }
  }
  if (!(largest > tolerance)) return true;
  recs[m].m_Keep = true;
  const bool a = SimplifyRun(recs, first, m, tolerance, accuracy);
  const bool b = SimplifyRun(recs, m + 1, last, tolerance, accuracy);
  return a || b;
}

EdgeRecord StraightRecord(const Point& start, const Point& end) { return {Arc(start, end), k_MergedEdge, true}; }

// A closed contour's last and first records merged into one chord when they
// lie within the tolerance of it and neither must stay. True when merged.
bool MergeLastAndFirst(std::vector<EdgeRecord>& recs, double tolerance, const Unit& accuracy) {
  if (recs.size() < 2 || recs.back().m_Keep || recs.front().m_Kind == k_FixedEdge) return false;
  std::vector<EdgeRecord> pair{recs.back(), recs.front()};
  if (!SimplifyRun(pair, 0, 1, tolerance, accuracy)) return false;
  recs.front() = StraightRecord(recs.back().m_Arc.GetStart(), recs.front().m_Arc.GetEnd());
  recs.pop_back();
  return true;
}

bool FormsSpike(const EdgeRecord& prev, const EdgeRecord& cur, const Unit& accuracy) {
  if (prev.m_Kind == k_FixedEdge || cur.m_Kind == k_FixedEdge) return false;
  if (prev.m_Arc.GetHeight() != k_NullUnit || cur.m_Arc.GetHeight() != k_NullUnit) return false;
  const Area limit = accuracy.GetSquare();
  return cur.m_Arc.GetStartEndSegment().GetDistanceSquareTo(prev.m_Arc.GetStart()) < limit ||
         prev.m_Arc.GetStartEndSegment().GetDistanceSquareTo(cur.m_Arc.GetEnd()) < limit;
}

// Removes every spike from the first one found on; true when there was one.
bool RemoveSpikes(std::vector<EdgeRecord>& recs, bool closed, const Unit& accuracy) {
  auto predecessor = [&](size_t i) -> long {
    if (i > 0) return static_cast<long>(i) - 1;
    return closed && recs.size() > 1 ? static_cast<long>(recs.size()) - 1 : -1;
  };
  size_t i = 0;
  for (; i < recs.size(); ++i) {
    const long p = predecessor(i);
    if (p >= 0 && FormsSpike(recs[static_cast<size_t>(p)], recs[i], accuracy)) break;
  }
  if (i == recs.size()) return false;
  while (i < recs.size()) {
    const long p = predecessor(i);
    if (p < 0 || static_cast<size_t>(p) == i || !FormsSpike(recs[static_cast<size_t>(p)], recs[i], accuracy)) {
      ++i;
      continue;
    }
    const size_t pi = static_cast<size_t>(p);
    recs[i] = {Arc(recs[pi].m_Arc.GetStart(), recs[i].m_Arc.GetEnd()), k_MergedEdge, false};
    recs.erase(recs.begin() + static_cast<long>(pi));
    if (pi < i) --i;
  }
  return true;
}

}  // namespace

OptionalValue_T<PolyArc> PolyArc::MergeAdjacentEdges(const Unit& accuracy, const std::vector<Arc>* listed,
                                                    const Unit& listing_accuracy) const {
  // Nothing to merge in an empty contour.
  if (empty()) return Unchanged(*this);
  const bool closed = GetOpenClosed() == k_Closed;
  const bool has_listed = listed && !listed->empty();
  Point at;
  if (!has_listed && IsPoint(accuracy, &at)) {
    const PolyArc point(k_Closed, at);
    // Already that one-point contour: no change to report.
    if (point == *this && GetOpenClosed() == k_Closed) return Unchanged(*this);
    return point;
  }

  std::vector<EdgeRecord> recs;
  recs.reserve(static_cast<size_t>(size()));
  GetImplementation()->ForEachEdge([&](const Arc& e) {
    bool fixed = !e.IsSegment(accuracy);
    if (!fixed && has_listed)
      for (const Arc& l : *listed)
        if (e.IsEqualTo(l, listing_accuracy) || e.IsEqualTo(l.GetReversed(), listing_accuracy)) {
          fixed = true;
          break;
        }
    recs.push_back({e, fixed ? k_FixedEdge : k_FreeEdge, false});
  });

  const double tolerance = accuracy.GetSquare().GetValue();
  const int n = static_cast<int>(recs.size());
  bool changed = false;
  int previous_fixed = -1;
  for (int j = 0; j < n; ++j) {
    if (recs[j].m_Kind != k_FixedEdge) continue;
    recs[j].m_Keep = true;
    if (j > 0) {
      recs[j - 1].m_Keep = true;
      if (SimplifyRun(recs, previous_fixed + 1, j - 1, tolerance, accuracy)) changed = true;
    }
    previous_fixed = j;
  }
  if (SimplifyRun(recs, previous_fixed + 1, n - 1, tolerance, accuracy)) changed = true;

  if (!changed) {
    if (closed) changed = MergeLastAndFirst(recs, tolerance, accuracy);
  } else {
    std::vector<EdgeRecord> merged;
    Point run_start = recs.front().m_Arc.GetStart();
    int run_begin = 0;
    for (int i = 0; i < n; ++i) {
      if (!recs[i].m_Keep && i != n - 1) continue;
      if (i == run_begin) {
        EdgeRecord r = recs[i];
        if (r.m_Kind == k_FreeEdge && IsCurvedButStraightWithin(r.m_Arc, accuracy))
          r = StraightRecord(r.m_Arc.GetStart(), r.m_Arc.GetEnd());
        merged.push_back(r);
      } else {
        merged.push_back(StraightRecord(run_start, recs[i].m_Arc.GetEnd()));
      }
      run_start = merged.back().m_Arc.GetEnd();
      run_begin = i + 1;
    }
    recs = std::move(merged);
    if (closed) MergeLastAndFirst(recs, tolerance, accuracy);
  }

  if (RemoveSpikes(recs, closed, accuracy)) changed = true;
  if (!changed) return Unchanged(*this);
  std::vector<Arc> edges;
  edges.reserve(recs.size());
  for (const EdgeRecord& r : recs) edges.push_back(r.m_Arc);
  return PolyArc(GetOpenClosed(), edges);
}

}  // namespace geom
