// Single contours: holes (or other polygons) joined to a contour through
// cuts, pairs of coincident straight edges from the nearest point of the
// contour built so far to the nearest point of the joined contour and back.
//
// The contour grows only by the cuts and the joined contours, so the nearest
// pair of each waiting contour is kept and updated against what each join
// adds, instead of being searched again over the whole contour; the edges
// are kept in a vector and the polygon is built once at the end.
#include <algorithm>
#include <cmath>
#include <map>
#include <queue>

#include "host/plinth/Assert.h"
#include "math/geometry/PolygonJoinDetail.h"
#include "math/geometry/PolygonWithHolesCollection.h"

namespace geom {

using detail::Improve;
using detail::RunFrom;
using detail::SplitAt;
using Waiting = detail::JoinWaiting;

namespace {

// The waiting contours in a k-d tree over their boxes; every node keeps the
// union of its contours' boxes and the largest best distance among the
// contours still waiting below it. A join asks only the contours whose box
// lies nearer to what it added than their best so far: the others cannot
// improve, so the answers equal those of asking every contour, while a join
// costs about the contours it really brings nearer.
class WaitingTree {
public:
  explicit WaitingTree(const std::vector<Waiting>& waiting) : m_Waiting(waiting) {
    m_Order.resize(waiting.size());
    for (size_t i = 0; i < waiting.size(); ++i) m_Order[i] = static_cast<int>(i);
    m_Boxes.reserve(waiting.size());
    for (const Waiting& w : waiting) m_Boxes.push_back(w.m_Contour.GetBBox());
    m_Nodes.reserve(2 * waiting.size() / k_Leaf + 2);
    if (!waiting.empty()) Build(0, static_cast<int>(waiting.size()));
    m_LeafOf.assign(waiting.size(), -1);
    for (size_t n = 0; n < m_Nodes.size(); ++n) {
      if (m_Nodes[n].m_Left >= 0) continue;
      for (int k = m_Nodes[n].m_Begin; k < m_Nodes[n].m_End; ++k) m_LeafOf[static_cast<size_t>(m_Order[static_cast<size_t>(k)])] = static_cast<int>(n);
    }
    for (size_t n = m_Nodes.size(); n-- > 0;) Refresh(static_cast<int>(n));
  }

  // The best of contour i changed, or it was joined (gone).
  void Update(size_t i) {
    for (int n = m_LeafOf[i]; n >= 0; n = m_Nodes[static_cast<size_t>(n)].m_Parent) Refresh(n);
  }
  void Remove(size_t i) {
    m_Gone.resize(m_Waiting.size(), false);
    m_Gone[i] = true;
    Update(i);
  }

  // Calls f(i) for every waiting contour whose box, grown by the margin, lies
  // nearer to `box` than its best.
  template <class F>
  void ForEachNear(const Box& box, double margin, F&& f) const {
    if (!m_Nodes.empty()) Visit(0, box, margin, f);
  }

private:
  static constexpr int k_Leaf = 4;
  struct Node {
    Box m_Box;
    double m_MaxBest = 0;  // the largest best below (negative when nothing waits)
    int m_Begin = 0, m_End = 0, m_Left = -1, m_Right = -1, m_Parent = -1;
  };

  static double Gap(const Box& a, const Box& b) {
    const double dx = std::max({0.0, a.GetMinX() - b.GetMaxX(), b.GetMinX() - a.GetMaxX()});
    const double dy = std::max({0.0, a.GetMinY() - b.GetMaxY(), b.GetMinY() - a.GetMaxY()});
    return std::sqrt(dx * dx + dy * dy);
  }

  static double RoundGap(const Box& a, const Box& b) {
    const double ra = std::hypot(a.GetWidth(), a.GetHeight()) / 2, rb = std::hypot(b.GetWidth(), b.GetHeight()) / 2;
    const Point ca = a.GetCenter(), cb = b.GetCenter();
    return std::hypot(ca.m_X - cb.m_X, ca.m_Y - cb.m_Y) - ra - rb;
  }

  int Build(int begin, int end) {
    const int n = static_cast<int>(m_Nodes.size());
    m_Nodes.push_back(Node{});
    m_Nodes.back().m_Begin = begin;
    m_Nodes.back().m_End = end;
    Box box = m_Boxes[static_cast<size_t>(m_Order[static_cast<size_t>(begin)])];
    for (int k = begin + 1; k < end; ++k) box.Unite(m_Boxes[static_cast<size_t>(m_Order[static_cast<size_t>(k)])]);
    m_Nodes.back().m_Box = box;
    if (end - begin > k_Leaf) {
      const bool by_x = box.GetWidth() >= box.GetHeight();
      const int mid = begin + (end - begin) / 2;
      auto key = [&](int i) {
        const Point c = m_Boxes[static_cast<size_t>(i)].GetCenter();
        return by_x ? c.m_X : c.m_Y;
      };
      std::nth_element(m_Order.begin() + begin, m_Order.begin() + mid, m_Order.begin() + end,
                       [&](int a, int b) { return key(a) < key(b); });
      const int left = Build(begin, mid);
      const int right = Build(mid, end);
      m_Nodes[static_cast<size_t>(n)].m_Left = left;
      m_Nodes[static_cast<size_t>(n)].m_Right = right;
      m_Nodes[static_cast<size_t>(left)].m_Parent = n;
      m_Nodes[static_cast<size_t>(right)].m_Parent = n;
    }
    return n;
  }

  bool IsGone(size_t i) const { return i < m_Gone.size() && m_Gone[i]; }

  void Refresh(int n) {
    Node& node = m_Nodes[static_cast<size_t>(n)];
    double most = -1;
    if (node.m_Left >= 0) {
      most = std::max(m_Nodes[static_cast<size_t>(node.m_Left)].m_MaxBest, m_Nodes[static_cast<size_t>(node.m_Right)].m_MaxBest);
    } else {
      for (int k = node.m_Begin; k < node.m_End; ++k) {
        const size_t i = static_cast<size_t>(m_Order[static_cast<size_t>(k)]);
        if (!IsGone(i)) most = std::max(most, m_Waiting[i].m_Best.GetLength().GetValue());
      }
    }
    node.m_MaxBest = most;
  }

  template <class F>
  void Visit(int n, const Box& box, double margin, F& f) const {
    const Node& node = m_Nodes[static_cast<size_t>(n)];
    if (node.m_MaxBest < 0 || Gap(node.m_Box, box) - margin >= node.m_MaxBest) return;
    if (node.m_Left >= 0) {
      Visit(node.m_Left, box, margin, f);
      Visit(node.m_Right, box, margin, f);
      return;
    }
    for (int k = node.m_Begin; k < node.m_End; ++k) {
      const size_t i = static_cast<size_t>(m_Order[static_cast<size_t>(k)]);
      if (IsGone(i)) continue;
      const double best = m_Waiting[i].m_Best.GetLength().GetValue();
      // The boxes' gap, then the gap of their enclosing circles (nearer to
      // the truth across a diagonal).
      if (Gap(m_Boxes[i], box) - margin < best && RoundGap(m_Boxes[i], box) - margin < best) f(i);
    }
  }

  const std::vector<Waiting>& m_Waiting;
  std::vector<int> m_Order;
  std::vector<Box> m_Boxes;
  std::vector<Node> m_Nodes;
  std::vector<int> m_LeafOf;
  std::vector<bool> m_Gone;
};

// The contour built so far as a linked list of edges, each tagged with the
// piece it came from (the first contour, a joined one, or a cut), so that a
// cut point is looked for only among the edges of the piece that gave it.
struct EdgeList {
  struct Node {
    Arc m_Arc;
    int m_Prev = -1, m_Next = -1;
  };
  std::vector<Node> m_Nodes;
  std::vector<std::vector<int>> m_Pieces;  // node indices of every piece, in contour order
  int m_Head = -1;
  std::multimap<double, int> m_Junctions;  // nodes starting at a cut end, by the x of their start

  void AddJunction(int n) { m_Junctions.emplace(m_Nodes[static_cast<size_t>(n)].m_Arc.GetStart().m_X, n); }

  int NewPiece() {
    m_Pieces.emplace_back();
    return static_cast<int>(m_Pieces.size()) - 1;
  }
  int NewNode(const Arc& a) {
    m_Nodes.push_back(Node{a, -1, -1});
    return static_cast<int>(m_Nodes.size()) - 1;
  }
  // Links node n right before node `at`.
  void LinkBefore(int at, int n) {
    Node& a = m_Nodes[static_cast<size_t>(at)];
    const int prev = a.m_Prev;
    m_Nodes[static_cast<size_t>(n)].m_Prev = prev;
    m_Nodes[static_cast<size_t>(n)].m_Next = at;
    a.m_Prev = n;
    if (prev >= 0) m_Nodes[static_cast<size_t>(prev)].m_Next = n;
    if (m_Head == at) m_Head = n;
  }
  std::vector<Arc> GetEdges() const {
    std::vector<Arc> out;
    out.reserve(m_Nodes.size());
    for (int n = m_Head; n >= 0; n = m_Nodes[static_cast<size_t>(n)].m_Next) out.push_back(m_Nodes[static_cast<size_t>(n)].m_Arc);
    return out;
  }
};

// Joins the waiting contours one by one, nearest first.
Polygon JoinAll(const Polygon& contour, std::vector<Polygon>& others, bool reversed) {
  EdgeList list;
  {
    const int piece = list.NewPiece();
    int prev = -1;
    for (const Arc& e : contour.GetEdges()) {
      const int n = list.NewNode(e);
      list.m_Nodes[static_cast<size_t>(n)].m_Prev = prev;
      if (prev >= 0) list.m_Nodes[static_cast<size_t>(prev)].m_Next = n;
      else list.m_Head = n;
      list.m_Pieces[static_cast<size_t>(piece)].push_back(n);
      prev = n;
    }
  }
  Box box = contour.GetBBox();
  std::vector<Waiting> waiting;
  waiting.reserve(others.size());
  for (const Polygon& o : others) {
    Waiting w{o.GetEdges(), o.GetPolyArc(), DistanceSegment(k_InfiniteUnit)};
    Improve(w, contour.GetPolyArc());
    waiting.push_back(std::move(w));
  }
  std::vector<int> source(waiting.size(), 0);  // the piece that gave each best
  // The nearest first; on equal distances the first in vector order.
  using Entry = std::pair<DistanceSegment, size_t>;
  auto later = [](const Entry& a, const Entry& b) { return b.first < a.first || (!(a.first < b.first) && b.second < a.second); };
  std::priority_queue<Entry, std::vector<Entry>, decltype(later)> queue(later);
  for (size_t i = 0; i < waiting.size(); ++i) queue.emplace(waiting[i].m_Best, i);
  WaitingTree tree(waiting);
  std::vector<bool> joined_already(waiting.size(), false);
  auto give_back = [&] {  // the vector keeps the contours not joined
    std::vector<Polygon> rest;
    for (size_t i = 0; i < others.size(); ++i)
      if (!joined_already[i]) rest.push_back(others[i]);
    others.swap(rest);
  };

  for (size_t left = waiting.size(); left > 0; --left) {
    size_t best = 0;
    for (;;) {
      const Entry top = queue.top();
      queue.pop();
      if (!joined_already[top.second] && top.first == waiting[top.second].m_Best) {
        best = top.second;
        break;
      }
    }
    const Unit eps = box.GetEpsilon();
    const Point p = waiting[best].m_Best.GetSegment().GetStart();
    const Point v = waiting[best].m_Best.GetSegment().GetEnd();
    // Where P lies on the piece that gave it: the first of its edges that
    // starts at P or runs through it.
    std::vector<int>& piece_nodes = list.m_Pieces[static_cast<size_t>(source[best])];
    size_t at = piece_nodes.size();
    Arc head, tail;
    bool split = false;
    for (size_t i = 0; i < piece_nodes.size(); ++i) {
      const Arc& e = list.m_Nodes[static_cast<size_t>(piece_nodes[i])].m_Arc;
      if (e.GetStart().IsEqualTo(p, eps)) {
        at = i;
        break;
      }
      if (!e.GetEnd().IsEqualTo(p, eps) && e.IntersectsWith(p, eps)) {
        if (!SplitAt(e, p, head, tail)) {
          give_back();
          return contour;
        }
        at = i;
        split = true;
        break;
      }
    }
    // A cut end is shared: edges of other pieces may start at P too. The
    // first of them along the contour takes the cut, as a walk of the whole
    // contour from its start would find.
    int at_node = at < piece_nodes.size() ? piece_nodes[at] : -1;
    std::vector<int> rivals;
    for (auto it = list.m_Junctions.lower_bound(p.m_X - eps.GetValue()); it != list.m_Junctions.end() && it->first <= p.m_X + eps.GetValue(); ++it) {
      const int n = it->second;
      if (n != at_node && std::find(rivals.begin(), rivals.end(), n) == rivals.end() &&
          list.m_Nodes[static_cast<size_t>(n)].m_Arc.GetStart().IsEqualTo(p, eps))
        rivals.push_back(n);
    }
    if (!rivals.empty()) {
      if (at_node >= 0) rivals.push_back(at_node);
      int first = list.m_Head;
      while (first >= 0 && std::find(rivals.begin(), rivals.end(), first) == rivals.end()) first = list.m_Nodes[static_cast<size_t>(first)].m_Next;
      if (first >= 0 && first != at_node) {
        at_node = first;
        split = false;
      }
    }
    if (!QUO_ASSERT_TEXT(at_node >= 0, reversed ? "aItr != poly_arc_vector.end()" : "aItr != poly1_arc_vector.end()")) {
      give_back();
      return contour;
    }
    const Point p_at = split ? head.GetEnd() : list.m_Nodes[static_cast<size_t>(at_node)].m_Arc.GetStart();
    Point v_at;
    const std::vector<Arc> run = RunFrom(waiting[best].m_Edges, v, eps, reversed, v_at);
    if (run.empty()) {
      give_back();
      return contour;
    }

    // head, cut out, the run, cut back, then the edge at P (or the tail of its split)
    int before = at_node;
    if (split) {
      list.m_Nodes[static_cast<size_t>(at_node)].m_Arc = tail;
      const int h = list.NewNode(head);
      list.LinkBefore(at_node, h);
      piece_nodes.insert(piece_nodes.begin() + static_cast<std::ptrdiff_t>(at), h);
      list.AddJunction(h);
    }
    const int cut_piece = list.NewPiece();
    const int run_piece = list.NewPiece();
    const int out = list.NewNode(Arc(p_at, v_at));
    list.LinkBefore(before, out);
    for (const Arc& e : run) {
      const int n = list.NewNode(e);
      list.LinkBefore(before, n);
      list.m_Pieces[static_cast<size_t>(run_piece)].push_back(n);
    }
    const int back = list.NewNode(Arc(v_at, p_at));
    list.LinkBefore(before, back);
    list.m_Pieces[static_cast<size_t>(cut_piece)] = {out, back};
    for (int n : {out, back, at_node, list.m_Nodes[static_cast<size_t>(out)].m_Next}) list.AddJunction(n);
    box.Unite(waiting[best].m_Contour.GetBBox());

    joined_already[best] = true;
    tree.Remove(best);
    const Segment cut(p_at, v_at);
    const double margin = std::max(box.GetEpsilon().GetValue(), 1e-300);
    const Box chosen_box = waiting[best].m_Contour.GetBBox();
    const Box cut_box = p_at.GetBBox().GetUnion(v_at);
    // The contours this join may bring nearer: near the joined contour or the cut.
    std::vector<size_t> near;
    tree.ForEachNear(chosen_box.GetUnion(cut_box), margin, [&](size_t i) { near.push_back(i); });
    for (size_t i : near) {
      Waiting& w = waiting[i];
      const DistanceSegment was = w.m_Best;
      Improve(w, waiting[best].m_Contour);
      if (w.m_Best != was) source[i] = run_piece;
      const DistanceSegment mid = w.m_Best;
      Improve(w, cut);
      if (w.m_Best != mid) source[i] = cut_piece;
      if (w.m_Best != was) {
        queue.emplace(w.m_Best, i);
        tree.Update(i);
      }
    }
  }
  others.clear();
  return Polygon(list.GetEdges(), true);
}

}  // namespace

Polygon JoinVoids_G(const Polygon& contour, std::vector<Polygon>& voids) {
  if (!QUO_ASSERT_TEXT(!voids.empty(), "!voidsvector.empty()")) return contour;
  return JoinAll(contour, voids, true);
}

Polygon JoinPolygons_G(const Polygon& contour, std::vector<Polygon>& polygons) {
  if (!QUO_ASSERT_TEXT(!polygons.empty(), "!polyvector.empty()")) return contour;
  return JoinAll(contour, polygons, false);
}

Polygon PolygonWithHoles::ToPolygon() const {
  if (!HasHoles()) return m_Polygon;
  std::vector<Polygon> holes = m_Holes.GetPolygons();
  return JoinVoids_G(m_Polygon, holes);
}

Polygon PolygonWithHolesCollection::ToPolygon() const {
  if (empty()) return Polygon();
  Iterator it = begin();
  const Polygon first = it->ToPolygon();
  std::vector<Polygon> rest;
  for (++it; it != end(); ++it) rest.push_back(it->ToPolygon());
  if (rest.empty()) return first;
  return JoinPolygons_G(first, rest);
}

OptionalValue_T<PolygonCollection> PolygonWithHolesCollection::GetHolelessOutlines() const {
  std::vector<Polygon> outlines;
  for (const PolygonWithHoles& e : *this) {
    if (e.HasHoles()) return OptionalValue_T<PolygonCollection>(false, PolygonCollection());
    outlines.push_back(e.GetPolygon());
  }
  return OptionalValue_T<PolygonCollection>(true, PolygonCollection(outlines));
}

namespace detail {

// The nearest pair from the arcs (a straight cut or a joined contour) to a
// waiting contour, when strictly shorter than its best.
void Improve(JoinWaiting& w, const PolyArc& added) {
  const DistanceSegment d = added.GetDistanceSegmentTo(w.m_Contour, w.m_Best);
  if (d < w.m_Best) w.m_Best = d;
}
void Improve(JoinWaiting& w, const Segment& cut) {
  const DistanceSegment d = w.m_Contour.GetDistanceSegmentTo(cut, w.m_Best.GetReversed()).GetReversed();
  if (d < w.m_Best) w.m_Best = d;
}

// Splits `e` at `p` into two arcs; false (reported) when that fails.
bool SplitAt(const Arc& e, const Point& p, Arc& first, Arc& second) {
  const std::vector<Arc> pieces = e.Split(std::vector<Point>{p});
  if (!QUO_ASSERT_TEXT(pieces.size() == 2, "arc_vec.size() == 2")) return false;
  first = pieces[0];
  second = pieces[1];
  return true;
}

// The joined contour run from V round to V: reversed for a hole, in its own
// direction for a polygon. Empty (reported) when V is on no edge.
std::vector<Arc> RunFrom(const std::vector<Arc>& w, const Point& v, const Unit& eps, bool reversed, Point& v_at) {
  const size_t m = w.size();
  std::vector<Arc> run;
  if (reversed) {
    for (size_t k = m; k-- > 0;) {
      const Arc& e = w[k];
      Arc head, tail;  // for a split: head from the start to V, tail from V on
      bool split = false;
      if (!e.GetStart().IsEqualTo(v, eps)) {
        if (e.GetEnd().IsEqualTo(v, eps) || !e.IntersectsWith(v, eps)) continue;
        if (!SplitAt(e, v, head, tail)) return {};
        split = true;
      }
      v_at = split ? head.GetEnd() : e.GetStart();
      if (split) run.push_back(head.GetReversed());
      if (m > 1) {
        for (size_t i = k; i-- > 0;) run.push_back(w[i].GetReversed());
        for (size_t i = m; --i > k;) run.push_back(w[i].GetReversed());
      }
      run.push_back(split ? tail.GetReversed() : e.GetReversed());
      return run;
    }
    QUO_ASSERT_TEXT(false, "vItr != poly_arc_vector.rend()");
    return {};
  }
  for (size_t k = 0; k < m; ++k) {
    const Arc& e = w[k];
    Arc head, tail;
    bool split = false;
    if (!e.GetEnd().IsEqualTo(v, eps)) {
      if (e.GetStart().IsEqualTo(v, eps) || !e.IntersectsWith(v, eps)) continue;
      if (!SplitAt(e, v, head, tail)) return {};
      split = true;
    }
    v_at = split ? tail.GetStart() : e.GetEnd();
    if (split) run.push_back(tail);
    for (size_t i = k + 1; i < m; ++i) run.push_back(w[i]);
    for (size_t i = 0; i < k; ++i) run.push_back(w[i]);
    run.push_back(split ? head : e);
    return run;
  }
  QUO_ASSERT_TEXT(false, "vItr != poly1_arc_vector.end()");
  return {};
}

}  // namespace detail

}  // namespace geom
