// PolyArc: cutting contours into open pieces where they meet themselves or
// each other, and joining the pieces again.
#include <algorithm>
#include <optional>

#include "host/plinth/Assert.h"
#include "math/geometry/PolyArcGraph.h"
#include "math/geometry/PolyArcIntersection.h"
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

bool SplitPolyArcsMutually_G(const PolyArc& c1, const PolyArc& c2, const Unit& accuracy, std::vector<PolyArc>& out1,
                             std::vector<PolyArc>& out2) {
  if (!c1.empty() && !c2.empty() && c1.GetBBox().GetExpanded(accuracy).OverlapsWith(c2.GetBBox())) {
    const std::vector<PolyArcIntersection> records = c1.GetIntersections(c2, accuracy);
    if (!records.empty()) {
      SplitPointMap m1, m2;
      MakeSplitPointMaps_G(records, false, m1, m2, true);
      c1.SplitIntoPieces(m1, out1);
      c2.SplitIntoPieces(m2, out2);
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

// Splits contours a and b (or their current pieces) mutually; on a change
// the new piece lists replace the old ones.
bool SplitPair(const PolyArc& a, PieceList& pa, const PolyArc& b, PieceList& pb, const Unit& accuracy) {
  std::vector<PolyArc> out_a, out_b;
  bool changed;
  if (!pa && !pb) changed = SplitPolyArcsMutually_G(a, b, accuracy, out_a, out_b);
  else changed = SplitPolyArcListsMutually_G(CurrentPieces(pa, a), CurrentPieces(pb, b), accuracy, out_a, out_b);
  if (!changed) return false;
  pa = std::move(out_a);
  pb = std::move(out_b);
  return true;
}

}  // namespace

bool SplitPolyArcListsMutually_G(const std::vector<PolyArc>& list1, const std::vector<PolyArc>& list2,
                                 const Unit& accuracy, std::vector<PolyArc>& out1, std::vector<PolyArc>& out2) {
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
      if (SplitPair(list1[i], p1[i], list2[j], p2[j], accuracy)) changed = true;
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
      if (SplitPair(contours[i], pieces[i], contours[j], pieces[j], accuracy)) {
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

}  // namespace geom
