// PolyArc: cutting contours into open pieces where they meet themselves or
// each other, and joining the pieces again; adding vertices where they meet.
#include <algorithm>
#include <optional>

#include "host/plinth/Assert.h"
#include "math/geometry/PolyArcGraph.h"
#include "math/geometry/PolyArcIntersection.h"
#include "math/geometry/Polygon.h"
#include "math/geometry/rtree/RTGeometryAttrib.h"
#include "math/geometry/rtree/RTree.h"

namespace geom {

namespace {

// Adds p to the list unless end points are left out and p is one of the edge's.
void AddSplitPoint(std::vector<Point>& list, const Point& p, const Arc& edge, bool keep_end_points) {
  if (!keep_end_points && (p == edge.GetStart() || p == edge.GetEnd())) return;
  list.push_back(p);
}

void AddPiecePoints(SplitPointMap& map, const PolyArc::EdgeIterator& edge, const Arc& piece, bool keep_end_points) {
  if (!edge.IsDereferenceable()) return;
  const Arc& arc = *edge;
  const Point& s = piece.GetStart();
  const Point& e = piece.GetEnd();
  // Only points that would be kept create the list.
  const bool add_s = keep_end_points || (s != arc.GetStart() && s != arc.GetEnd());
  const bool add_e = e != s && (keep_end_points || (e != arc.GetStart() && e != arc.GetEnd()));
  if (!add_s && !add_e) return;
  std::vector<Point>& list = map[edge];
  if (add_s) AddSplitPoint(list, s, arc, keep_end_points);
  if (add_e) AddSplitPoint(list, e, arc, keep_end_points);
}

}  // namespace

void MakeSplitPointMaps_G(const std::vector<PolyArcIntersection>& records, bool one_map, SplitPointMap& first,
                          SplitPointMap& second, bool keep_end_points) {
  for (const PolyArcIntersection& r : records) {
    AddPiecePoints(first, r.m_Edge, r.m_Arc, keep_end_points);
    AddPiecePoints(one_map ? first : second, r.m_OtherEdge, r.m_Arc, keep_end_points);
  }
}

void PolyArc::SplitIntoPieces(const SplitPointMap& split_points, std::vector<PolyArc>& pieces) const {
  if (split_points.empty()) {
    pieces.push_back(*this);
    return;
  }
  std::map<std::int32_t, const std::vector<Point>*> by_position;
  for (const auto& [it, points] : split_points) {
    if (!points.empty()) by_position[it.GetIndex()] = &points;
  }
  std::vector<Arc> run;
  auto close_run = [&]() {
    pieces.emplace_back(k_Open, run);
    run.clear();
  };
  std::int32_t index = 0;
  for (const Arc& edge : GetEdges()) {
    const auto found = by_position.find(index++);
    if (found == by_position.end()) {
      run.push_back(edge);
      continue;
    }
    const std::vector<Point>& points = *found->second;
    // A cut at either end of the edge ends the run there, wherever the
    // point stands in the list.
    auto has = [&](const Point& p) { return std::find(points.begin(), points.end(), p) != points.end(); };
    if (has(edge.GetStart())) close_run();
    const std::vector<Arc> parts = edge.Split(points);
    for (size_t k = 0; k < parts.size(); ++k) {
      if (k > 0) close_run();
      run.push_back(parts[k]);
    }
    if (has(edge.GetEnd())) close_run();
  }
  if (!run.empty()) close_run();
}

bool PolyArc::SplitAtSelfCrossings(const Unit& accuracy, std::vector<PolyArc>& pieces) const {
  const std::vector<PolyArcIntersection> records = GetSelfIntersections(accuracy);
  if (records.empty()) {
    pieces.push_back(*this);
    return false;
  }
  SplitPointMap map, unused;
  MakeSplitPointMaps_G(records, true, map, unused, true);
  SplitIntoPieces(map, pieces);
  return true;
}

namespace {

// Whether the pieces are more than the contour itself: two pieces longer
// than the tolerance, or an open piece of a closed contour. A contour cut
// only at its own ends, or so near them that the slivers are points within
// the tolerance, is left whole; otherwise piece lists split against piece
// lists would keep cutting slivers off at rounding noise.
bool IsReallyCut(const PolyArc& contour, const std::vector<PolyArc>& pieces, const Unit& tolerance) {
  int long_pieces = 0;
  for (const PolyArc& p : pieces) {
    if (!p.empty() && !p.IsPoint(tolerance)) ++long_pieces;
  }
  return long_pieces > 1 || (long_pieces == 1 && contour.GetOpenClosed() == k_Closed);
}

}  // namespace

bool SplitPolyArcsMutually_G(const PolyArc& c1, const PolyArc& c2, const Unit& accuracy, std::vector<PolyArc>& out1,
                             std::vector<PolyArc>& out2) {
  if (!c1.empty() && !c2.empty() && c1.GetBBox().GetExpanded(accuracy).OverlapsWith(c2.GetBBox())) {
    SplitPointMap m1, m2;
    {
      const std::vector<PolyArcIntersection> records = c1.GetIntersections(c2, accuracy);
      MakeSplitPointMaps_G(records, false, m1, m2, true);
    }
    std::vector<PolyArc> p1, p2;
    c1.SplitIntoPieces(m1, p1);
    c2.SplitIntoPieces(m2, p2);
    // Pieces that only meet at their ends are not cut again, so repeated
    // splitting of piece lists comes to an end.
    const Unit eps = c1.GetBBox().GetUnion(c2.GetBBox()).GetEpsilon();
    const Unit tolerance = accuracy > eps ? accuracy : eps;
    if (IsReallyCut(c1, p1, tolerance) || IsReallyCut(c2, p2, tolerance)) {
      AppendTo_T(out1, p1);
      AppendTo_T(out2, p2);
      return true;
    }
  }
  out1.push_back(c1);
  out2.push_back(c2);
  return false;
}

namespace {

using PieceList = std::optional<std::vector<PolyArc>>;

bool BoxesMeet(const PolyArc& a, const PolyArc& b, const Unit& accuracy) {
  return !a.empty() && !b.empty() && a.GetBBox().GetExpanded(accuracy).OverlapsWith(b.GetBBox());
}

// A contour's current pieces, or the contour itself when it was never cut.
std::vector<PolyArc> CurrentPieces(const PieceList& pieces, const PolyArc& contour) {
  return pieces ? *pieces : std::vector<PolyArc>{contour};
}

// A bound on the work of one top-level mutual split: piece lists split
// against piece lists recurse, and an accuracy far beyond the contours' size
// makes every new piece "cross" every other one. Past the bound nothing more
// is cut; real contours stay far below it.
struct SplitBudget {
  int pairs_left = 100000;
  bool Take() { return --pairs_left >= 0; }
};

bool SplitListsMutually(const std::vector<PolyArc>& list1, const std::vector<PolyArc>& list2, const Unit& accuracy,
                        std::vector<PolyArc>& out1, std::vector<PolyArc>& out2, SplitBudget& budget);

// Splits contours a and b (or their current pieces) mutually; on a change
// the new piece lists replace the old ones.
bool SplitPair(const PolyArc& a, PieceList& pa, const PolyArc& b, PieceList& pb, const Unit& accuracy,
               SplitBudget& budget) {
  if (!budget.Take()) return false;
  std::vector<PolyArc> out_a, out_b;
  bool changed;
  if (!pa && !pb) changed = SplitPolyArcsMutually_G(a, b, accuracy, out_a, out_b);
  else changed = SplitListsMutually(CurrentPieces(pa, a), CurrentPieces(pb, b), accuracy, out_a, out_b, budget);
  if (!changed) return false;
  pa = std::move(out_a);
  pb = std::move(out_b);
  return true;
}

bool SplitListsMutually(const std::vector<PolyArc>& list1, const std::vector<PolyArc>& list2, const Unit& accuracy,
                        std::vector<PolyArc>& out1, std::vector<PolyArc>& out2, SplitBudget& budget) {
  if (list1.empty() || list2.empty()) {
    out1 = list1;
    out2 = list2;
    return false;
  }
  std::vector<PieceList> p1(list1.size()), p2(list2.size());
  bool changed = false;
  for (size_t i = 0; i < list1.size(); ++i) {
    for (size_t j = 0; j < list2.size(); ++j) {
      if (!BoxesMeet(list1[i], list2[j], accuracy)) continue;
      if (SplitPair(list1[i], p1[i], list2[j], p2[j], accuracy, budget)) changed = true;
    }
  }
  if (!changed) {
    out1 = list1;
    out2 = list2;
    return false;
  }
  auto collect = [](const std::vector<PolyArc>& list, const std::vector<PieceList>& pieces) {
    std::vector<PolyArc> out;
    for (size_t i = 0; i < list.size(); ++i) {
      if (pieces[i]) AppendTo_T(out, *pieces[i]);
      else out.push_back(list[i]);
    }
    return out;
  };
  std::vector<PolyArc> o1 = collect(list1, p1), o2 = collect(list2, p2);
  out1 = std::move(o1);
  out2 = std::move(o2);
  return true;
}

}  // namespace

bool SplitPolyArcListsMutually_G(const std::vector<PolyArc>& list1, const std::vector<PolyArc>& list2,
                                 const Unit& accuracy, std::vector<PolyArc>& out1, std::vector<PolyArc>& out2) {
  SplitBudget budget;
  return SplitListsMutually(list1, list2, accuracy, out1, out2, budget);
}

bool SplitPolyArcList_G(const std::vector<PolyArc>& input, const Unit& accuracy, std::vector<PolyArc>& out) {
  if (input.empty()) return false;
  const std::vector<PolyArc> contours = input;  // the output may be the input
  RTree tree(RTreeParams(accuracy, Angle(), 0));
  for (size_t i = 0; i < contours.size(); ++i) {
    if (!contours[i].empty()) tree.Insert(RTGeometryAttrib<Box, int>(contours[i].GetBBox(), static_cast<int>(i)));
  }
  std::vector<PieceList> pieces(contours.size());
  std::vector<size_t> cut_order;
  auto note_cut = [&](size_t i, bool was_cut) {
    if (!was_cut) cut_order.push_back(i);
  };
  for (size_t i = 0; i < contours.size(); ++i) {
    std::vector<PolyArc> own;
    if (contours[i].SplitAtSelfCrossings(accuracy, own) && own.size() > 1) {
      pieces[i] = std::move(own);
      cut_order.push_back(i);
    }
  }
  std::vector<IRTGeometry*> hits;
  for (size_t i = 0; i < contours.size(); ++i) {
    if (contours[i].empty()) continue;
    hits.clear();
    tree.Search(contours[i].GetBBox(), true, &hits);
    for (IRTGeometry* hit : hits) {
      const size_t j = static_cast<size_t>(static_cast<RTGeometryAttrib<Box, int>*>(hit)->GetAttrib());
      if (j <= i) continue;
      const bool i_cut = pieces[i].has_value(), j_cut = pieces[j].has_value();
      SplitBudget budget;
      if (SplitPair(contours[i], pieces[i], contours[j], pieces[j], accuracy, budget)) {
        note_cut(i, i_cut);
        note_cut(j, j_cut);
      }
    }
  }
  std::vector<PolyArc> result;
  result.reserve(contours.size());
  for (size_t i = 0; i < contours.size(); ++i) result.push_back(pieces[i] ? PolyArc(k_Closed) : contours[i]);
  for (size_t i : cut_order) AppendTo_T(result, *pieces[i]);
  out = std::move(result);
  return !cut_order.empty();
}

bool JoinPolyArcs_G(const std::vector<PolyArc>& contours, const Unit& accuracy, std::vector<PolyArc>& out) {
  if (contours.empty()) return false;
  bool changed = SplitPolyArcList_G(contours, accuracy, out);
  if (out.size() == 1) {
    const PolyArc only = out.front();
    if (only.empty() || only.GetOpenClosed() == k_Closed) return changed;
    if (!only.GetFirstVertex().IsEqualTo(only.GetLastVertex(), accuracy)) return changed;
    out.front() = only.Close();
    return true;
  }
  bool closed_some = false;
  PolyArcGraph graph(out, accuracy.GetValue(), true, closed_some);
  const bool joined_pairs = graph.BuildNodes(true);
  const bool closed_loops = graph.CloseLoops();
  const bool joined_chains = graph.JoinChains();
  return changed || closed_some || joined_pairs || closed_loops || joined_chains;
}

// In-place splitting: each contour stays one contour.

namespace {

// The cuts of each edge that leave no piece shorter than the accuracy: a
// point within the accuracy of the edge's end, or of a cut kept before it,
// is left out (the snap to the other contour's vertices that follows moves
// the vertex there instead). Where two contours touch along a stretch, or a
// crossing is found twice a rounding apart, the records hold such points;
// cut there, the contour would carry edges of no length, which no later
// step can tell from a crossing.
void DropNearCuts(SplitPointMap& map, const Unit& accuracy) {
  for (auto it = map.begin(); it != map.end();) {
    const Arc& edge = *it->first;
    std::vector<Point>& points = it->second;
    std::vector<Point> kept;
    kept.reserve(points.size());
    for (const Point& p : points) {
      if (p.IsEqualTo(edge.GetStart(), accuracy) || p.IsEqualTo(edge.GetEnd(), accuracy)) continue;
      bool near = false;
      for (const Point& k : kept) near = near || p.IsEqualTo(k, accuracy);
      if (!near) kept.push_back(p);
    }
    if (kept.empty()) {
      it = map.erase(it);
      continue;
    }
    points = std::move(kept);
    ++it;
  }
}

}  // namespace

bool PolyArc::SplitAtSelfIntersections(const Unit& accuracy) {
  SplitPointMap map, unused;
  {
    const std::vector<PolyArcIntersection> records = GetSelfIntersections(accuracy);
    if (records.empty()) return false;
    MakeSplitPointMaps_G(records, true, map, unused, false);
  }
  DropNearCuts(map, accuracy);
  const bool split = !map.empty();
  const PolyArc cut = SplitEdges(map);
  map.clear();  // its iterators walk this contour's old store
  // The snap's own flag is set by any vertex that matches, also one that
  // stays where it is (every vertex matches its own edges): only a contour
  // that really differs counts as changed, so that callers repeating until
  // nothing changes come to an end.
  const PolyArc snapped = cut.SnapToArcs(cut.GetEdges(), accuracy);
  const bool moved = snapped != cut;
  *this = snapped;
  return split || moved;
}

bool SplitAtMutualIntersections_G(PolyArc& c1, PolyArc& c2, const Unit& accuracy) {
  bool changed = c1.SplitAtSelfIntersections(accuracy);
  if (c2.SplitAtSelfIntersections(accuracy)) changed = true;
  const PolyArc snapped = c2.SnapToArcs(c1.GetEdges(), accuracy);
  if (snapped != c2) changed = true;  // moved, not merely matched
  c2 = snapped;
  SplitPointMap m1, m2;
  {
    const std::vector<PolyArcIntersection> records = c1.GetIntersections(c2, accuracy);
    if (records.empty()) return changed;
    MakeSplitPointMaps_G(records, false, m1, m2, false);
  }
  DropNearCuts(m1, accuracy);
  DropNearCuts(m2, accuracy);
  if (m1.empty() && m2.empty()) return changed;
  const PolyArc n1 = c1.SplitEdges(m1);
  const PolyArc n2 = c2.SplitEdges(m2);
  m1.clear();
  m2.clear();
  c1 = n1;
  c2 = n2.SnapToArcs(n1.GetEdges(), accuracy);
  return true;
}


bool SplitPolygonsAtCrossings_G(Polygon& c1, Polygon& c2, const Unit& accuracy) {
  PolyArc p1 = c1.ToPolyArc(), p2 = c2.ToPolyArc();
  p1.DebugDump(L"\n\nbefore split c1");
  p2.DebugDump(L"\n\nbefore split c2");
  if (!SplitAtMutualIntersections_G(p1, p2, accuracy)) return false;
  p1.DebugDump(L"\n\nafter split c1");
  p2.DebugDump(L"\n\nafter split c2");
  for (const PolyArc* p : {&p1, &p2}) {
    if (!IsGoodPolygonContour_G(*p, accuracy)) QUO_ASSERT(!"This should never happen!");
  }
  c1 = Polygon(p1, false);
  c2 = Polygon(p2, false);
  return true;
}

}  // namespace geom
