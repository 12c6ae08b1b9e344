/*
 * Joins contours in three passes that share one set of edges and nodes. The constructor records
 * the contours' ends in a point tree, and BuildNodes uses the tree to join ends that meet in pairs
 * or to attach them to nodes. CloseLoops and JoinChains then work from the node links alone, so
 * they find nothing to join until BuildNodes has run. Each successful join goes through JoinEdges,
 * which rewrites one contour, empties the other and moves the node links; only JoinAtPoint also
 * redirects tree entries.
 */
#include "math/geometry/PolyArcGraph.h"

#include <cmath>
#include <map>

#include "host/plinth/Assert.h"
#include "math/geometry/Arc.h"

namespace geom {

namespace {

bool IsLive(const PolyArcGraphEntry* entry) {
  return entry && entry->m_Attrib && entry->m_Attrib->m_PolyArc;
}

// Also false for an absorbed edge, whose contour pointer is null, so the later passes can walk all
// of m_Edges while joins are consuming some of them.
bool IsOpenContour(const PolyArcGraphEdge* e) {
  return e && e->m_PolyArc && !e->m_PolyArc->empty() && e->m_PolyArc->GetOpenClosed() == k_Open;
}

}  // namespace

bool PolyArcGraphEdge::AttachNode(PolyArcGraphNode* node, double tolerance) {
  if (!node || !m_PolyArc || m_PolyArc->empty()) return false;
  bool attached = false;
  // The two ends are tested independently, so a single node can fill both slots.
  if (m_PolyArc->GetFirstVertex().IsEqualTo(node->m_Location, Unit(tolerance))) {
    m_StartNode = node;
    attached = true;
  }
  if (m_PolyArc->GetLastVertex().IsEqualTo(node->m_Location, Unit(tolerance))) {
    m_EndNode = node;
    attached = true;
  }
  return attached;
}

bool PolyArcGraphNode::AddEdge(PolyArcGraphEdge* edge, double tolerance) {
  if (!edge || m_Edges.count(edge)) return false;
  // Attaching comes first: an edge enters the set only after its own start or end slot points back
  // to this node.
  if (!edge->AttachNode(this, tolerance)) return false;
  m_Edges.insert(edge);
  return true;
}

PolyArcGraph::PolyArcGraph(std::vector<PolyArc>& polyarcs, double tolerance, bool join_pairs, bool& closed_some)
    : m_Tolerance(tolerance), m_PointTree(RTreeParams(Unit(tolerance), Angle(), 0)) {
  // The flag is reset here, so a caller that builds several graphs has to combine the results
  // itself.
  closed_some = false;
  // Tree entries and node sets hold addresses of these elements. Each contour adds at most one
  // edge, so this capacity is never exceeded and nothing reallocates.
  m_Edges.reserve(polyarcs.size());
  for (PolyArc& c : polyarcs) {
    if (c.empty() || c.IsPoint(Unit(tolerance))) continue;
    const Point first = c.GetFirstVertex();
    const Point last = c.GetLastVertex();
    const bool ends_meet = IsSame(first, last);
    if (join_pairs) {
      if (c.GetOpenClosed() == k_Closed) continue;
      if (ends_meet) {
        c = c.Close();
        closed_some = true;
        continue;
      }
    }
    m_Edges.emplace_back(&c);
    PolyArcGraphEdge* edge = &m_Edges.back();
    m_PointTree.Insert(PolyArcGraphEntry(first, edge));
    // Without join_pairs, a contour whose ends meet needs only one entry, because AttachNode gives
    // both of its ends the same node.
    if (join_pairs || !ends_meet) m_PointTree.Insert(PolyArcGraphEntry(last, edge));
  }
}

bool PolyArcGraph::IsSame(const Point& a, const Point& b) const { return a.IsEqualTo(b, Unit(m_Tolerance)); }

PolyArcGraphNode* PolyArcGraph::AddNode(const Point& p) {
  m_Nodes.emplace_back(p);
  return &m_Nodes.back();
}

bool PolyArcGraph::FindNearestEntries(const Point& p, std::vector<PolyArcGraphEntry*>& ret) const {
  ret.clear();
  std::vector<IRTGeometry*> hits;
  m_PointTree.Search(p.GetBBox(), true, &hits);
  double best = -1;
  // The margin is compared with squared distances. With tolerance 1, ends at distances 0.4, 0.4
  // and 0.9 give 0.16, 0.16 and 0.81: the first two tie within 0.001 and the third is dropped.
  const double e = m_Tolerance / 1000.0;
  for (IRTGeometry* hit : hits) {
    PolyArcGraphEntry* entry = static_cast<PolyArcGraphEntry*>(hit);
    if (!IsLive(entry)) continue;
    const double d = p.GetDistanceSquareTo(entry->m_Geometry).GetValue();
    if (best < 0 || d < best - e) {
      ret.assign(1, entry);
      best = d;
    } else if (std::fabs(best - d) < e) {
      ret.push_back(entry);
    }
  }
  return best >= 0;
}

bool PolyArcGraph::BuildNodes(bool join_pairs) {
  bool joined = false;
  for (PolyArcGraphEdge& edge : m_Edges) {
    for (int side = 0; side < 2; ++side) {
      auto node_at_side = [&]() { return side == 0 ? edge.m_StartNode : edge.m_EndNode; };
      // The end is read afresh on each turn, since a join moves it or absorbs the edge. For
      // (0,0)-(1,0) and (1,0)-(1,1), side 1 first asks at (1,0) and joins, then asks again at
      // (1,1), finds one entry and gets a node there.
      while (edge.m_PolyArc && !node_at_side()) {
        const Point p = side == 0 ? edge.m_PolyArc->GetFirstVertex() : edge.m_PolyArc->GetLastVertex();
        if (ProcessPoint(p, join_pairs ? &edge : nullptr)) {
          joined = true;
          continue;
        }
        // No join, and the end is still without a node (its entry was not
        // among the nearest): it gets one of its own, so the pass moves on.
        if (!node_at_side()) AddNode(p)->AddEdge(&edge, m_Tolerance);
        if (!node_at_side()) break;  // cannot happen: p is the end itself
      }
    }
  }
  return joined;
}

bool PolyArcGraph::ProcessPoint(const Point& p, PolyArcGraphEdge* edge) {
  std::vector<PolyArcGraphEntry*> found;
  if (!FindNearestEntries(p, found)) return false;
  if (edge && found.size() == 2) {
    // Puts the caller's edge first when it is one of the two, so that it survives the join and the
    // other is absorbed.
    PolyArcGraphEntry* a = found[0]->m_Attrib == edge ? found[0] : found[1];
    PolyArcGraphEntry* b = a == found[0] ? found[1] : found[0];
    if (JoinAtPoint(a, b, p)) return true;
    // A refused join (one of the two is closed) leaves both ends where they
    // are: the point gets a node, or the caller would ask again forever.
  }
  PolyArcGraphNode* node = AddNode(p);
  // AddEdge refuses an edge it already holds, so a contour with both ends among the entries is
  // counted once.
  for (PolyArcGraphEntry* entry : found) node->AddEdge(entry->m_Attrib, m_Tolerance);
  return false;
}

bool PolyArcGraph::JoinAtPoint(PolyArcGraphEntry* a, PolyArcGraphEntry* b, const Point& p) {
  if (!a || !b || !a->m_Attrib || !a->m_Attrib->m_PolyArc) return false;
  PolyArcGraphEdge* ea = a->m_Attrib;
  PolyArcGraphEdge* eb = b->m_Attrib;
  // Must be noted before the join: afterwards a no longer ends at p, and this flag tells which of
  // its ends has moved to b's far end.
  const bool at_end = IsSame(ea->m_PolyArc->GetLastVertex(), p);
  if (!JoinEdges(ea, eb, p)) return false;
  const Point q = at_end ? ea->m_PolyArc->GetLastVertex() : ea->m_PolyArc->GetFirstVertex();
  const bool closed = ea->m_PolyArc->GetOpenClosed() == k_Closed;
  // The far end of what was b now belongs to a (or to nothing once closed).
  // b is absorbed by now, so its entries no longer count as live: look at
  // every entry near q for the nearest one of b's.
  std::vector<IRTGeometry*> hits;
  m_PointTree.Search(q.GetBBox(), true, &hits);
  PolyArcGraphEntry* far = nullptr;
  double far_d = 0;
  for (IRTGeometry* hit : hits) {
    PolyArcGraphEntry* e = static_cast<PolyArcGraphEntry*>(hit);
    // A short b can have both of its entries near q, so the one at p is excluded by address.
    if (e == b || e->m_Attrib != eb) continue;
    const double d = q.GetDistanceSquareTo(e->m_Geometry).GetValue();
    if (!far || d < far_d) {
      far = e;
      far_d = d;
    }
  }
  if (far) far->m_Attrib = closed ? nullptr : ea;
  // Both ends at p are now inside the contour or closed up, so their entries must not be found by
  // later searches.
  a->m_Attrib = nullptr;
  b->m_Attrib = nullptr;
  return true;
}

bool PolyArcGraph::JoinEdges(PolyArcGraphEdge* a, PolyArcGraphEdge* b, const Point& p) {
  if (!a || !b || a == b || !a->m_PolyArc || !b->m_PolyArc) return false;
  if (a->m_PolyArc->GetOpenClosed() == k_Closed || b->m_PolyArc->GetOpenClosed() == k_Closed) return false;
  const bool a_end = IsSame(a->m_PolyArc->GetLastVertex(), p);
  // A reference to a's own slot: it is read as the node at p here and overwritten with b's far
  // node below.
  PolyArcGraphNode*& a_side = a_end ? a->m_EndNode : a->m_StartNode;
  if (a_side) {
    a_side->m_Edges.erase(a);
    a_side->m_Edges.erase(b);
  }
  const bool b_end = IsSame(b->m_PolyArc->GetLastVertex(), p);
  // The end of b away from p. Its node swaps b for a, so its edge count still matches the contours
  // ending there.
  PolyArcGraphNode* far = b_end ? b->m_StartNode : b->m_EndNode;
  if (far) {
    far->m_Edges.erase(b);
    far->m_Edges.insert(a);
  }
  // a's end at p moves to b's far end, and with it the node there.
  a_side = far;
  const PolyArc& ca = *a->m_PolyArc;
  const PolyArc& cb = *b->m_PolyArc;
  PolyArc joined;
  // Only b is ever reversed, and a keeps its direction, so a's other end stays on the same side
  // and its node slot remains right. With a = (0,0)-(1,0), b = (1,1)-(1,0) and p = (1,0), both end
  // at p, and b reversed gives (0,0), (1,0), (1,1).
  if (a_end && b_end) {
    joined = ca.Append(cb.GetReversed());
  } else if (a_end) {
    joined = ca.Append(cb);
  } else if (b_end) {
    joined = cb.Append(ca);
  } else {
    joined = cb.GetReversed().Append(ca);
  }
  if (IsSame(joined.GetFirstVertex(), joined.GetLastVertex())) joined = joined.Close();
  *a->m_PolyArc = joined;
  *b->m_PolyArc = PolyArc(k_Open);
  b->m_PolyArc = nullptr;
  b->m_StartNode = nullptr;
  b->m_EndNode = nullptr;
  return true;
}

Vector PolyArcGraph::GetLeavingDirection(const PolyArc& polyarc, double tolerance, const Point& p) {
  if (polyarc.empty()) return Vector();
  const Unit tol(tolerance);
  const bool equals_start = p.IsEqualTo(polyarc.GetFirstVertex(), tol);
  if (equals_start) {
    const Vector v = polyarc.GetEdgesBegin(0, Box())->GetStartTangent();
    // A null tangent has no direction to scale and is returned as it is; GetJoinCandidates tests
    // for it.
    return v.IsNull() ? v : v.GetWithLength(Unit(1.0));
  }
  QUO_ASSERT(equals_start || p.IsEqualTo(polyarc.GetLastVertex(), tol));
  const Vector v = polyarc.GetLastEdge()->GetEndTangent();
  // The end tangent points along the contour's travel, out past its end, so it is negated to lead
  // back in. A counter-clockwise quarter circle from (1,0) to (0,1) ends with tangent (-1,0) and
  // leaves (0,1) along (1,0).
  return v.IsNull() ? v : -v.GetWithLength(Unit(1.0));
}

bool PolyArcGraph::GetJoinCandidates(PolyArcGraphEdge* e, PolyArcGraphNode* n,
                                     std::vector<PolyArcGraphEdge*>& ret) const {
  ret.clear();
  if (!e || !n) return false;
  // With three edges or fewer at the node, e leaves at most two others, so no choice by angle is
  // needed.
  const bool by_angle = n->m_Edges.size() > 3;
  Vector from;
  if (by_angle && e->m_PolyArc) from = GetLeavingDirection(*e->m_PolyArc, m_Tolerance, n->m_Location);
  std::map<double, PolyArcGraphEdge*> keyed;
  for (PolyArcGraphEdge* d : n->m_Edges) {
    if (d == e || !IsOpenContour(d) || !d->m_StartNode || !d->m_EndNode || d->m_StartNode == d->m_EndNode) continue;
    if (!by_angle) {
      ret.push_back(d);
      continue;
    }
    const Vector to = GetLeavingDirection(*d->m_PolyArc, m_Tolerance, n->m_Location);
    if (from.IsNull() || to.IsNull()) continue;
    double key = from.GetAngleTo(to, k_CCW).GetDegrees();
    // Keeps the key in [0, 360): a turn that comes out as a full circle counts as none.
    if (key < 0 || key >= 360) key = 0;
    keyed[key] = d;
  }
  if (!keyed.empty()) {
    // The map is sorted by turn, so its first and last entries are e's neighbours on either side.
    // If e leaves at 0 degrees and the others at 100, 200 and 300, the candidates are those at 100
    // and 300.
    ret.push_back(keyed.begin()->second);
    if (keyed.size() >= 2) ret.push_back(keyed.rbegin()->second);
  }
  QUO_ASSERT(ret.size() <= 2);
  return !ret.empty();
}

// Depth-first search with backtracking. On entry both paths have the same length, and
// path_nodes[i] is the node from which path_edges[i] is left; each call extends them and restores
// them before returning. A negative best_length means no loop has been found yet.
bool PolyArcGraph::FindShortestLoop(std::vector<PolyArcGraphNode*>& path_nodes,
                                    std::vector<PolyArcGraphEdge*>& path_edges, double path_length,
                                    std::set<PolyArcGraphNode*>& visited, std::vector<PolyArcGraphNode*>& best_nodes,
                                    std::vector<PolyArcGraphEdge*>& best_edges, double& best_length) const {
  if (path_nodes.empty() || path_edges.empty()) return false;
  PolyArcGraphEdge* x = path_edges.back();
  PolyArcGraphNode* n = x->m_EndNode != path_nodes.back() ? x->m_EndNode : x->m_StartNode;
  // Tested before visited, because the caller has already put the start node in that set.
  if (n && n == path_nodes.front()) {
    if (best_length < 0 || path_length < best_length) {
      best_length = path_length;
      best_nodes = path_nodes;
      best_edges = path_edges;
    }
    return true;
  }
  if (!n || n->m_Edges.size() <= 1 || visited.count(n)) return false;
  std::vector<PolyArcGraphEdge*> candidates;
  if (!GetJoinCandidates(x, n, candidates)) return false;
  visited.insert(n);
  path_nodes.push_back(n);
  bool found = false;
  for (PolyArcGraphEdge* c : candidates) {
    const double l = c->m_PolyArc->GetLength().GetValue();
    // Lengths only grow, so a path already longer than the best loop is dropped. One of equal
    // length goes on but cannot replace the best, which needs a strictly shorter loop.
    if (best_length >= 0 && path_length + l > best_length) continue;
    path_edges.push_back(c);
    if (FindShortestLoop(path_nodes, path_edges, path_length + l, visited, best_nodes, best_edges, best_length))
      found = true;
    path_edges.pop_back();
  }
  path_nodes.pop_back();
  visited.erase(n);
  return found;
}

bool PolyArcGraph::CloseLoops() {
  bool joined = false;
  for (PolyArcGraphEdge& p : m_Edges) {
    // A start node with a single edge has no other contour through which a loop could return.
    if (!IsOpenContour(&p) || p.m_StartNode == p.m_EndNode || !p.m_StartNode || p.m_StartNode->m_Edges.size() <= 1)
      continue;
    std::vector<PolyArcGraphNode*> nodes{p.m_StartNode};
    std::vector<PolyArcGraphEdge*> edges{&p};
    std::set<PolyArcGraphNode*> visited{p.m_StartNode};
    std::vector<PolyArcGraphNode*> best_nodes;
    std::vector<PolyArcGraphEdge*> best_edges;
    double best = -1;
    if (!FindShortestLoop(nodes, edges, p.m_PolyArc->GetLength().GetValue(), visited, best_nodes, best_edges, best))
      continue;
    // Index 0 is p itself. Joining in path order keeps p's growing end at best_nodes[i] when edge
    // i is due. For a square cut into a side and the other three, edge 1 joins at (1,0) and brings
    // p's end back to (0,0), which closes it.
    for (size_t i = 1; i < best_edges.size() && i < best_nodes.size(); ++i) {
      if (JoinEdges(&p, best_edges[i], best_nodes[i]->m_Location)) joined = true;
    }
  }
  return joined;
}

bool PolyArcGraph::JoinChains() {
  bool joined = false;
  for (PolyArcGraphEdge& p : m_Edges) {
    if (!IsOpenContour(&p) || p.m_StartNode == p.m_EndNode) continue;
    for (int side = 0; side < 2; ++side) {
      // Every join absorbs a contour, so this ends.
      while (IsOpenContour(&p)) {
        PolyArcGraphNode* n = side == 0 ? p.m_StartNode : p.m_EndNode;
        // Stops at an end without a node, at a node holding both ends of p, or where p is alone.
        if (!n || n == (side == 0 ? p.m_EndNode : p.m_StartNode) || n->m_Edges.size() <= 1) break;
        std::vector<PolyArcGraphEdge*> candidates;
        // The front candidate is the smallest turn at a crowded node; otherwise it is the earliest
        // contour in input order, as the set sorts addresses within one vector.
        if (!GetJoinCandidates(&p, n, candidates) || !JoinEdges(&p, candidates.front(), n->m_Location)) break;
        joined = true;
      }
    }
  }
  return joined;
}

}  // namespace geom
