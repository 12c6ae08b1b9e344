// Single contours: holes (or other polygons) joined to a contour through
// cuts, pairs of coincident straight edges from the nearest point of the
// contour built so far to the nearest point of the joined contour and back.
//
// The contour grows only by the cuts and the joined contours (its pieces).
// Each piece keeps the waiting contour nearest to it, found in a k-d tree of
// the waiting contours; the nearest waiting contour overall is the least of
// those, and a join asks again only for the pieces whose nearest it took and
// for the two pieces it adds. The edges are kept in a linked list and the
// polygon is built once at the end.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <queue>

#include "host/plinth/Assert.h"
#include "math/geometry/PolygonJoinDetail.h"
#include "math/geometry/PolygonWithHolesCollection.h"

namespace geom {

using detail::NearestPair;
using detail::RunFrom;
using detail::SplitAt;
using Waiting = detail::JoinWaiting;

namespace {

// The waiting contours in a k-d tree over their boxes, each node keeping the
// union of its contours' boxes and how many of them still wait. It answers
// which waiting contour lies nearest to a piece of the contour built so far.
class WaitingTree {
public:
  explicit WaitingTree(const std::vector<Waiting>& waiting) {
    m_Order.resize(waiting.size());
    for (size_t i = 0; i < waiting.size(); ++i) m_Order[i] = static_cast<int>(i);
    m_Boxes.reserve(waiting.size());
    m_Rects.reserve(waiting.size());
    for (const Waiting& w : waiting) {
      m_Boxes.push_back(w.m_Contour.GetBBox());
      m_Rects.push_back(Rect(m_Boxes.back()));
    }
    m_Nodes.reserve(2 * waiting.size() / k_Leaf + 2);
    if (!waiting.empty()) Build(0, static_cast<int>(waiting.size()));
    m_LeafOf.assign(waiting.size(), -1);
    m_Gone.assign(waiting.size(), false);
    for (size_t n = 0; n < m_Nodes.size(); ++n) {
      if (m_Nodes[n].m_Left >= 0) continue;
      for (int k = m_Nodes[n].m_Begin; k < m_Nodes[n].m_End; ++k)
        m_LeafOf[static_cast<size_t>(m_Order[static_cast<size_t>(k)])] = static_cast<int>(n);
    }
  }

  void Remove(size_t i) {
    if (m_Gone[i]) return;
    m_Gone[i] = true;
    for (int n = m_LeafOf[i]; n >= 0; n = m_Nodes[static_cast<size_t>(n)].m_Parent)
      --m_Nodes[static_cast<size_t>(n)].m_Alive;
  }

  // The waiting contour nearest to a piece of box `box`: distance(i, bound)
  // gives the piece's nearest pair to contour i when it is shorter than the
  // bound, else the bound. Nodes are opened nearest first and those farther
  // (by their box, less the margin) than the best so far are left. The
  // index is npos when nothing waits.
  template <class F>
  std::pair<DistanceSegment, size_t> Nearest(const Box& box, double margin, F&& distance) const {
    std::pair<DistanceSegment, size_t> best{DistanceSegment(k_InfiniteUnit), k_None};
    if (m_Nodes.empty() || m_Nodes.front().m_Alive == 0) return best;
    // A heap of the open nodes, nearest on top; its storage is kept from one
    // search to the next.
    std::vector<Open>& open = m_Open;
    open.clear();
    const Rect piece(box);
    auto push = [&](const Open& n) {
      open.push_back(n);
      std::push_heap(open.begin(), open.end(), std::greater<Open>());
    };
    // The node opened next; a child that would come off the heap next is
    // opened at once without going through it.
    Open o(Gap(m_Nodes.front().m_Rect, piece), 0);
    bool next = true;
    for (;;) {
      if (!next) {
        if (open.empty()) break;
        std::pop_heap(open.begin(), open.end(), std::greater<Open>());
        o = open.back();
        open.pop_back();
      }
      next = false;
      if (o.first - margin > best.first.GetLength().GetValue()) break;
      const Node& node = m_Nodes[static_cast<size_t>(o.second)];
      if (node.m_Left >= 0) {
        Open children[2];
        int count = 0;
        for (const int c : {node.m_Left, node.m_Right}) {
          const Node& child = m_Nodes[static_cast<size_t>(c)];
          if (child.m_Alive > 0) children[count++] = Open(Gap(child.m_Rect, piece), c);
        }
        if (count == 2 && children[1] < children[0]) std::swap(children[0], children[1]);
        if (count > 0 && (open.empty() || children[0] < open.front())) {
          o = children[0];
          next = true;
        } else if (count > 0) {
          push(children[0]);
        }
        if (count == 2) push(children[1]);
        continue;
      }
      for (int k = node.m_Begin; k < node.m_End; ++k) {
        const size_t i = static_cast<size_t>(m_Order[static_cast<size_t>(k)]);
        if (m_Gone[i]) continue;
        const double bound = best.first.GetLength().GetValue();
        if (Gap(m_Rects[i], piece) - margin > bound || RoundGap(m_Rects[i], piece) - margin > bound) continue;
        const DistanceSegment d = distance(i, best.first);
        if (d < best.first) best = {d, i};
      }
    }
    return best;
  }

  static constexpr size_t k_None = static_cast<size_t>(-1);

private:
  static constexpr int k_Leaf = 4;
  using Open = std::pair<double, int>;
  // A box's bounds with its centre and half diagonal, for the gaps between
  // boxes asked at every step of a search.
  struct Rect {
    Rect() = default;
    explicit Rect(const Box& b)
        : m_MinX(b.GetMinX()), m_MinY(b.GetMinY()), m_MaxX(b.GetMaxX()), m_MaxY(b.GetMaxY()),
          m_Center(b.GetCenter()), m_Radius(std::hypot(b.GetWidth(), b.GetHeight()) / 2) {}
    double m_MinX = 0, m_MinY = 0, m_MaxX = 0, m_MaxY = 0;
    Point m_Center;
    double m_Radius = 0;
  };
  struct Node {
    Rect m_Rect;
    int m_Alive = 0;  // contours still waiting below
    int m_Begin = 0, m_End = 0, m_Left = -1, m_Right = -1, m_Parent = -1;
  };

  static double Gap(const Rect& a, const Rect& b) {
    const double dx = std::max(0.0, std::max(a.m_MinX - b.m_MaxX, b.m_MinX - a.m_MaxX));
    const double dy = std::max(0.0, std::max(a.m_MinY - b.m_MaxY, b.m_MinY - a.m_MaxY));
    return std::sqrt(dx * dx + dy * dy);
  }

  static double RoundGap(const Rect& a, const Rect& b) {
    return std::hypot(a.m_Center.m_X - b.m_Center.m_X, a.m_Center.m_Y - b.m_Center.m_Y) - a.m_Radius - b.m_Radius;
  }

  int Build(int begin, int end) {
    const int n = static_cast<int>(m_Nodes.size());
    m_Nodes.push_back(Node{});
    m_Nodes.back().m_Begin = begin;
    m_Nodes.back().m_End = end;
    m_Nodes.back().m_Alive = end - begin;
    Box box = m_Boxes[static_cast<size_t>(m_Order[static_cast<size_t>(begin)])];
    for (int k = begin + 1; k < end; ++k) box.Unite(m_Boxes[static_cast<size_t>(m_Order[static_cast<size_t>(k)])]);
    m_Nodes.back().m_Rect = Rect(box);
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

  std::vector<int> m_Order;
  std::vector<Box> m_Boxes;
  std::vector<Rect> m_Rects;
  mutable std::vector<Open> m_Open;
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
    // Every edge once, and per join two cuts and at most two splits.
    size_t edges = static_cast<size_t>(contour.GetVertexCount());
    for (const Polygon& o : others) edges += static_cast<size_t>(o.GetVertexCount()) + 4;
    list.m_Nodes.reserve(edges);
    list.m_Pieces.reserve(2 * others.size() + 1);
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
  for (const Polygon& o : others)
    waiting.push_back(Waiting{o.GetEdges(), o.GetPolyArc(), DistanceSegment(k_InfiniteUnit)});
  std::vector<int> source(waiting.size(), 0);  // the piece that gave each best
  WaitingTree tree(waiting);
  std::vector<bool> joined_already(waiting.size(), false);
  auto give_back = [&] {  // the vector keeps the contours not joined
    std::vector<Polygon> rest;
    for (size_t i = 0; i < others.size(); ++i)
      if (!joined_already[i]) rest.push_back(others[i]);
    others.swap(rest);
  };

  // The pieces the contour so far is made of (the edges of the first
  // contour, then the edges of every joined contour and its cut, in the
  // order they came), each with the waiting contour nearest to it. The
  // nearest waiting contour overall is the nearest of some piece: the least
  // (distance, contour, piece) of the pieces' answers, so that on equal
  // distances the first contour in vector order goes first and its pair
  // comes from the first part of the contour that gave it, as asking every
  // contour against every part in turn would give. A join asks again only
  // for the pieces whose nearest it took and for the pieces it adds, so each
  // costs about a few nearest-neighbour searches.
  struct Piece {
    Arc m_Edge;  // an edge of a contour, or the cut as a straight arc
    Box m_Box;
    int m_ListPiece = 0;
    bool m_Cut = false;
    DistanceSegment m_Key{k_InfiniteUnit};
    size_t m_Nearest = WaitingTree::k_None;
  };
  std::vector<Piece> pieces;
  pieces.reserve(3 * waiting.size() + static_cast<size_t>(contour.GetVertexCount()) + 1);
  std::vector<std::vector<size_t>> watchers(waiting.size());  // the pieces whose nearest each contour is
  // A piece whose nearest was joined waits in the queue by its old distance,
  // which its next nearest cannot beat, and searches again only when that
  // comes first: pieces left behind by the joins are not asked over and
  // over. On equal distances it goes before the answers, which it might
  // still beat on the contour's place in the vector.
  struct Entry {
    DistanceSegment m_Distance;
    size_t m_Waiting, m_Piece;
    bool m_Again = false;
  };
  auto later = [](const Entry& a, const Entry& b) {
    if (b.m_Distance < a.m_Distance) return true;
    if (a.m_Distance < b.m_Distance) return false;
    if (a.m_Again != b.m_Again) return b.m_Again;
    return b.m_Waiting < a.m_Waiting || (b.m_Waiting == a.m_Waiting && b.m_Piece < a.m_Piece);
  };
  std::priority_queue<Entry, std::vector<Entry>, decltype(later)> queue(later);
  // The contour's epsilon, kept as the box grows.
  Unit eps = box.GetEpsilon();
  double margin = std::max(eps.GetValue(), 1e-300);
  auto find_nearest = [&](size_t k) {
    Piece& piece = pieces[k];
    const std::pair<DistanceSegment, size_t> n =
        tree.Nearest(piece.m_Box, margin, [&](size_t i, const DistanceSegment& bound) {
          return piece.m_Cut ? NearestPair(piece.m_Edge.GetStartEndSegment(), waiting[i].m_Contour, bound)
                             : NearestPair(piece.m_Edge, waiting[i].m_Contour, bound);
        });
    piece.m_Key = n.first;
    piece.m_Nearest = n.second;
    if (n.second == WaitingTree::k_None) return;
    watchers[n.second].push_back(k);
    queue.push(Entry{n.first, n.second, k});
  };
  auto add_piece = [&](const Arc& edge, bool cut, int list_piece) {
    Piece piece;
    piece.m_Edge = edge;
    piece.m_Box = edge.GetBBox();
    piece.m_ListPiece = list_piece;
    piece.m_Cut = cut;
    pieces.push_back(piece);
    find_nearest(pieces.size() - 1);
  };
  for (const Arc& e : contour.GetEdges()) add_piece(e, false, 0);

  for (size_t left = waiting.size(); left > 0; --left) {
    size_t best = WaitingTree::k_None;
    while (!queue.empty()) {
      const Entry top = queue.top();
      queue.pop();
      const Piece& piece = pieces[top.m_Piece];
      if (top.m_Again) {
        find_nearest(top.m_Piece);
        continue;
      }
      if (joined_already[top.m_Waiting] || piece.m_Nearest != top.m_Waiting || piece.m_Key != top.m_Distance) continue;
      best = top.m_Waiting;
      waiting[best].m_Best = top.m_Distance;
      source[best] = piece.m_ListPiece;
      break;
    }
    if (!QUO_ASSERT(best != WaitingTree::k_None)) {
      give_back();
      return contour;
    }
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
    // P lies on the piece by its own edges, but the arcs a cut split them
    // into rebuild their centres from their chords, and two kinds are
    // known only to many epsilons: a nearly full circle over a short chord
    // (its direction known to the rounding of its ends over its length,
    // times the radius), and a nearly half circle (its centre off the chord
    // by the root of r^2 - c^2/4, whose rounding grows as c/4 over that
    // distance). Then P is on the edge nearest to it, within that rounding.
    if (at == piece_nodes.size() && !piece_nodes.empty()) {
      size_t nearest = 0;
      Unit gap = k_InfiniteUnit;
      for (size_t i = 0; i < piece_nodes.size(); ++i) {
        const Unit d = list.m_Nodes[static_cast<size_t>(piece_nodes[i])].m_Arc.GetDistanceTo(p, gap);
        if (d < gap) {
          gap = d;
          nearest = i;
        }
      }
      const Arc& e = list.m_Nodes[static_cast<size_t>(piece_nodes[nearest])].m_Arc;
      const double chord = e.GetStartEndSegment().GetLength().GetValue();
      double rounding = 1.0;
      if (e.GetHeight() != k_NullUnit && chord > 0) {
        const double radius = e.GetRadius().GetValue();
        const double off_chord = std::max(std::fabs(radius - std::fabs(e.GetHeight().GetValue())), std::sqrt(chord * eps.GetValue()));
        rounding = std::max({1.0, radius / chord, chord / (4 * off_chord)});
      }
      if (gap.GetValue() <= eps.GetValue() * rounding && !e.GetStart().IsEqualTo(p, eps) && !e.GetEnd().IsEqualTo(p, eps)) {
        if (!SplitAt(e, p, head, tail)) {
          give_back();
          return contour;
        }
        at = nearest;
        split = true;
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
    eps = box.GetEpsilon();
    margin = std::max(eps.GetValue(), 1e-300);

    joined_already[best] = true;
    tree.Remove(best);
    // The joined contour before its cut: on equal distances the contour gave
    // the pair.
    for (const Arc& e : waiting[best].m_Edges) add_piece(e, false, run_piece);
    add_piece(Arc(Segment(p_at, v_at)), true, cut_piece);
    std::vector<size_t> orphans;
    orphans.swap(watchers[best]);
    for (const size_t k : orphans) {
      if (pieces[k].m_Nearest != best) continue;
      pieces[k].m_Nearest = WaitingTree::k_None;
      queue.push(Entry{pieces[k].m_Key, 0, k, true});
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
DistanceSegment NearestPair(const PolyArc& added, const PolyArc& waiting, const DistanceSegment& bound) {
  return added.GetDistanceSegmentTo(waiting, bound);
}
DistanceSegment NearestPair(const Segment& cut, const PolyArc& waiting, const DistanceSegment& bound) {
  return waiting.GetDistanceSegmentTo(cut, bound.GetReversed()).GetReversed();
}
// One edge of a joined contour: as the contour's own search asks each edge.
DistanceSegment NearestPair(const Arc& edge, const PolyArc& waiting, const DistanceSegment& bound) {
  return waiting.GetDistanceSegmentTo(edge, bound.GetReversed()).GetReversed();
}
void Improve(JoinWaiting& w, const PolyArc& added) {
  const DistanceSegment d = NearestPair(added, w.m_Contour, w.m_Best);
  if (d < w.m_Best) w.m_Best = d;
}
void Improve(JoinWaiting& w, const Segment& cut) {
  const DistanceSegment d = NearestPair(cut, w.m_Contour, w.m_Best);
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
