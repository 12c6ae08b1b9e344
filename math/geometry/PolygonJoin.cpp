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
#include <cstdint>
#include <queue>

#include "host/plinth/Assert.h"
#include "math/geometry/BoxGrid.h"
#include "math/geometry/PolygonJoinDetail.h"
#include "math/geometry/PolygonWithHolesCollection.h"

namespace geom {

using detail::NearestPair;
using detail::RunFrom;
using detail::SplitAt;
// The work arrays of a join live in memory kept mapped between operations
// (the chunk shelf): a join of many contours would otherwise fault in and
// zero fresh pages for every one of them, each time.
using box_grid::WorkMemory;
using box_grid::WorkVector;

namespace {

// A contour waiting to be joined: its edges and box read in place from its
// polygon (a join of many contours copies neither, nor allocates per
// contour), and its nearest pair so far.
struct Waiting {
  const PolyArc* m_Contour = nullptr;
  std::span<const Arc> m_Edges;
  Box m_Box;
  DistanceSegment m_Best{k_InfiniteUnit};
};

// Boxes as their bare bounds, for the gaps between boxes asked at every step
// of a search.
using box_grid::Bounds;
using box_grid::GetBounds;

// The gap between two boxes: no pair of their shapes lies nearer.
double Gap(const Bounds& a, const Bounds& b) {
  const double dx = std::max(0.0, std::max(a.m_MinX - b.m_MaxX, b.m_MinX - a.m_MaxX));
  const double dy = std::max(0.0, std::max(a.m_MinY - b.m_MaxY, b.m_MinY - a.m_MaxY));
  // Boxes overlapping in x or y are common near the piece: the root of a
  // square is the number itself, exactly, unless the square leaves the
  // normal range.
  constexpr double k_Low = 1e-150, k_High = 1e150;
  if (dy == 0 && (dx == 0 || (dx > k_Low && dx < k_High))) return dx;
  if (dx == 0 && dy > k_Low && dy < k_High) return dy;
  return std::sqrt(dx * dx + dy * dy);
}

// No point of the edge lies nearer the box than this: the gap of their
// boxes, and for a straight edge also the gap across it, between its line
// and the box's corners on the side away from it.
double LeastGap(const Arc& edge, const Bounds& box) {
  const double boxes = Gap(GetBounds(edge.GetBBox()), box);
  if (edge.GetHeight() != k_NullUnit) return boxes;
  const Point& a = edge.GetStart();
  const double dx = edge.GetEnd().m_X - a.m_X, dy = edge.GetEnd().m_Y - a.m_Y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (!(length > 0) || !std::isfinite(length)) return boxes;
  const double nx = -dy / length, ny = dx / length;
  const double at = nx * a.m_X + ny * a.m_Y;
  const double low = nx * (nx > 0 ? box.m_MinX : box.m_MaxX) + ny * (ny > 0 ? box.m_MinY : box.m_MaxY);
  const double high = nx * (nx > 0 ? box.m_MaxX : box.m_MinX) + ny * (ny > 0 ? box.m_MaxY : box.m_MinY);
  return std::max({boxes, low - at, at - high});
}

// The waiting contours in a k-d tree over their boxes, each node keeping the
// union of its contours' boxes and how many of them still wait. It answers
// which waiting contour lies nearest to a piece of the contour built so far.
class WaitingTree {
public:
  explicit WaitingTree(std::span<const Waiting> waiting) {
    m_Order.resize(waiting.size());
    for (size_t i = 0; i < waiting.size(); ++i) m_Order[i] = static_cast<int>(i);
    m_Boxes.reserve(waiting.size());
    m_Centers.reserve(waiting.size());
    for (const Waiting& w : waiting) {
      m_Boxes.push_back(w.m_Box);
      m_Centers.push_back(w.m_Box.GetCenter());
    }
    m_Nodes.reserve(2 * waiting.size() / k_Leaf + 2);
    if (!waiting.empty()) Build(0, static_cast<int>(waiting.size()));
    // The leaves' contours in tree order, so that a leaf reads one run of
    // memory.
    m_LeafOf.assign(waiting.size(), -1);
    m_SlotOf.assign(waiting.size(), 0);
    m_Slots.resize(waiting.size());
    for (size_t n = 0; n < m_Nodes.size(); ++n) {
      if (m_Nodes[n].m_Left >= 0) continue;
      for (int k = m_Nodes[n].m_Begin; k < m_Nodes[n].m_End; ++k) {
        const size_t i = static_cast<size_t>(m_Order[static_cast<size_t>(k)]);
        m_LeafOf[i] = static_cast<int>(n);
        m_SlotOf[i] = k;
        m_Slots[static_cast<size_t>(k)] = Slot{Rect(m_Boxes[i]), static_cast<int>(i), false};
      }
    }
    m_Boxes.clear();
    m_Boxes.shrink_to_fit();
    m_Centers.clear();
    m_Centers.shrink_to_fit();
  }

  void Remove(size_t i) {
    Slot& slot = m_Slots[static_cast<size_t>(m_SlotOf[i])];
    if (slot.m_Gone) return;
    slot.m_Gone = true;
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
      std::push_heap(open.begin(), open.end(), Later());
    };
    // The node opened next; a child that would come off the heap next is
    // opened at once without going through it.
    Open o(Gap(m_Nodes.front().m_Rect, piece), 0);
    bool next = true;
    for (;;) {
      if (!next) {
        if (open.empty()) break;
        std::pop_heap(open.begin(), open.end(), Later());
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
        if (count == 2 && Earlier(children[1], children[0])) std::swap(children[0], children[1]);
        if (count > 0 && (open.empty() || Earlier(children[0], open.front()))) {
          o = children[0];
          next = true;
        } else if (count > 0) {
          push(children[0]);
        }
        if (count == 2) push(children[1]);
        continue;
      }
      for (int k = node.m_Begin; k < node.m_End; ++k) {
        const Slot& slot = m_Slots[static_cast<size_t>(k)];
        if (slot.m_Gone) continue;
        const size_t i = static_cast<size_t>(slot.m_Index);
        const double bound = best.first.GetLength().GetValue();
        if (Gap(slot.m_Rect, piece) - margin > bound || RoundGap(slot.m_Rect, piece) - margin > bound) continue;
        const DistanceSegment d = distance(i, best.first);
        if (d < best.first) best = {d, i};
      }
    }
    return best;
  }

  static constexpr size_t k_None = static_cast<size_t>(-1);

private:
  static constexpr int k_Leaf = 4;
  using Open = std::pair<double, int>;  // a node's gap to the piece, and the node
  // Nearer first, then the node first built: the pair's own order, spelled
  // out for the heap's many comparisons.
  static bool Earlier(const Open& a, const Open& b) {
    return a.first < b.first || (a.first == b.first && a.second < b.second);
  }
  struct Later {
    bool operator()(const Open& a, const Open& b) const { return Earlier(b, a); }
  };
  // For a contour or a piece also its box's centre and half diagonal.
  struct Rect : Bounds {
    Rect() : Bounds{} {}
    explicit Rect(const Box& b) : Bounds(GetBounds(b)), m_Center(b.GetCenter()), m_Radius(std::hypot(b.GetWidth(), b.GetHeight()) / 2) {}
    Point m_Center;
    double m_Radius = 0;
  };
  struct Slot {
    Rect m_Rect;
    int m_Index = 0;
    bool m_Gone = false;
  };
  struct Node {
    Bounds m_Rect{};
    int m_Alive = 0;  // contours still waiting below
    int m_Begin = 0, m_End = 0, m_Left = -1, m_Right = -1, m_Parent = -1;
  };

  // The gap between the boxes' enclosing circles. Far below the margin a
  // search allows, the rounding of the root is no matter.
  static double RoundGap(const Rect& a, const Rect& b) {
    const double dx = a.m_Center.m_X - b.m_Center.m_X, dy = a.m_Center.m_Y - b.m_Center.m_Y;
    return std::sqrt(dx * dx + dy * dy) - a.m_Radius - b.m_Radius;
  }

  int Build(int begin, int end) {
    const int n = static_cast<int>(m_Nodes.size());
    m_Nodes.push_back(Node{});
    m_Nodes.back().m_Begin = begin;
    m_Nodes.back().m_End = end;
    m_Nodes.back().m_Alive = end - begin;
    Box box = m_Boxes[static_cast<size_t>(m_Order[static_cast<size_t>(begin)])];
    for (int k = begin + 1; k < end; ++k) box.Unite(m_Boxes[static_cast<size_t>(m_Order[static_cast<size_t>(k)])]);
    m_Nodes.back().m_Rect = GetBounds(box);
    if (end - begin > k_Leaf) {
      const bool by_x = box.GetWidth() >= box.GetHeight();
      const int mid = begin + (end - begin) / 2;
      auto key = [&](int i) {
        const Point& c = m_Centers[static_cast<size_t>(i)];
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

  WorkVector<int> m_Order = WorkVector<int>(WorkMemory());
  WorkVector<Box> m_Boxes = WorkVector<Box>(WorkMemory());  // while building
  WorkVector<Point> m_Centers = WorkVector<Point>(WorkMemory());  // the boxes' centres, while building
  mutable std::vector<Open> m_Open;
  WorkVector<Node> m_Nodes = WorkVector<Node>(WorkMemory());
  WorkVector<int> m_LeafOf = WorkVector<int>(WorkMemory()), m_SlotOf = WorkVector<int>(WorkMemory());
  WorkVector<Slot> m_Slots = WorkVector<Slot>(WorkMemory());  // by place in m_Order
};

// Nodes by the x of their start, asked for those within an epsilon of a
// cut point's x: a hash of buckets of x at least twice the largest epsilon
// wide, so that a question reads two buckets, whatever the count of nodes
// (a tree of them costs a miss of the cache per level as the contour
// grows). Entries of a bucket are chained from the newest.
class JunctionIndex {
public:
  JunctionIndex(double width, size_t expected) : m_Width(width > 0 && std::isfinite(width) ? width : 1.0) {
    size_t capacity = 16;
    while (capacity < 2 * expected) capacity *= 2;
    m_Table.assign(capacity, Slot{});
    m_Entries.reserve(expected);
  }

  void Add(double x, int node) {
    const int64_t bucket = BucketOf(x);
    Slot& slot = Find(bucket);
    if (slot.m_Head < 0) {
      if (2 * (m_Used + 1) > m_Table.size()) {
        Grow();
        Add(x, node);
        return;
      }
      ++m_Used;
      slot.m_Bucket = bucket;
    }
    m_Entries.push_back(Entry{x, node, slot.m_Head});
    slot.m_Head = static_cast<int>(m_Entries.size()) - 1;
  }

  // Calls f(node) for every entry whose x lies in [lo, hi].
  template <class F>
  void ForEachIn(double lo, double hi, F&& f) const {
    if (!(lo <= hi)) return;
    const int64_t last = BucketOf(hi);
    for (int64_t b = BucketOf(lo);; ++b) {
      for (int e = Find(b).m_Head; e >= 0; e = m_Entries[static_cast<size_t>(e)].m_Next) {
        const Entry& entry = m_Entries[static_cast<size_t>(e)];
        if (entry.m_X >= lo && entry.m_X <= hi) f(entry.m_Node);
      }
      if (b >= last) break;
    }
  }

private:
  struct Slot {
    int64_t m_Bucket = 0;
    int m_Head = -1;
  };
  struct Entry {
    double m_X;
    int m_Node, m_Next;
  };

  int64_t BucketOf(double x) const {
    const double b = std::floor(x / m_Width);
    constexpr double k_Limit = 4.0e18;  // within int64 either way; beyond, one bucket
    if (!(b > -k_Limit)) return -static_cast<int64_t>(k_Limit);
    if (!(b < k_Limit)) return static_cast<int64_t>(k_Limit);
    return static_cast<int64_t>(b);
  }
  size_t Hash(int64_t bucket) const {
    return static_cast<size_t>((static_cast<uint64_t>(bucket) * 0x9E3779B97F4A7C15ull) >> 17) & (m_Table.size() - 1);
  }
  Slot& Find(int64_t bucket) {
    size_t h = Hash(bucket);
    while (m_Table[h].m_Head >= 0 && m_Table[h].m_Bucket != bucket) h = (h + 1) & (m_Table.size() - 1);
    return m_Table[h];
  }
  const Slot& Find(int64_t bucket) const { return const_cast<JunctionIndex*>(this)->Find(bucket); }
  void Grow() {
    WorkVector<Slot> old(2 * m_Table.size(), Slot{}, WorkMemory());
    old.swap(m_Table);
    for (const Slot& s : old)
      if (s.m_Head >= 0) Find(s.m_Bucket) = s;
  }

  double m_Width;
  WorkVector<Slot> m_Table = WorkVector<Slot>(WorkMemory());
  WorkVector<Entry> m_Entries = WorkVector<Entry>(WorkMemory());
  size_t m_Used = 0;
};

// The contour built so far as a linked list of edges, each also chained to
// the other edges of the piece it came from (the first contour, a joined
// one, or a cut), in contour order, so that a cut point is looked for only
// among the edges of the piece that gave it.
struct EdgeList {
  EdgeList(double junction_width, size_t junctions) : m_Junctions(junction_width, junctions) {}

  struct Node {
    Arc m_Arc;
    int m_Prev = -1, m_Next = -1;
    int m_PieceNext = -1;  // the next edge of its piece
  };
  WorkVector<Node> m_Nodes = WorkVector<Node>(WorkMemory());
  WorkVector<int> m_PieceHeads = WorkVector<int>(WorkMemory());  // the first edge of every piece
  int m_Head = -1;
  JunctionIndex m_Junctions;  // nodes starting at a cut end, by the x of their start

  void AddJunction(int n) { m_Junctions.Add(m_Nodes[static_cast<size_t>(n)].m_Arc.GetStart().m_X, n); }

  int NewPiece() {
    m_PieceHeads.push_back(-1);
    return static_cast<int>(m_PieceHeads.size()) - 1;
  }
  int NewNode(const Arc& a) {
    m_Nodes.push_back(Node{a, -1, -1, -1});
    return static_cast<int>(m_Nodes.size()) - 1;
  }
  // Chains node n into its piece after node `after` of it (first when -1).
  void ChainAfter(int piece, int after, int n) {
    int& next = after < 0 ? m_PieceHeads[static_cast<size_t>(piece)] : m_Nodes[static_cast<size_t>(after)].m_PieceNext;
    m_Nodes[static_cast<size_t>(n)].m_PieceNext = next;
    next = n;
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

// Up to this many holes are joined by asking the pieces of the contour built
// so far against every hole, without the waiting tree and the pieces' queue
// (which pay for themselves only for more).
constexpr size_t k_FewContours = 8;

// Joins the waiting contours one by one, nearest first; a few holes are
// reached without the queue unless `queued`.
Polygon JoinAll(const Polygon& contour, std::vector<Polygon>& others, bool reversed, bool queued) {
  // The largest epsilon the contour can reach: that of all the contours'
  // box. The contour's own box from its edges: asked of the contour, a long
  // one would build its edge index, which the join never walks.
  const PolyArc& contour_edges = contour.GetPolyArc();
  const Box contour_box =
      contour_edges.empty() ? Box() : AvlPolyArcImplementation::UniteEdgeBoxes(contour_edges.GetImplementation()->GetEdgeSpan());
  Box whole = contour_box;
  WorkVector<Waiting> waiting(WorkMemory());
  waiting.reserve(others.size());
  for (const Polygon& o : others) {
    const PolyArc& edges = o.GetPolyArc();
    // Its box from its edges too, without the contour's lock and cache.
    const std::span<const Arc> span = edges.GetImplementation()->GetEdgeSpan();
    waiting.push_back(Waiting{&edges, span, AvlPolyArcImplementation::UniteEdgeBoxes(span), DistanceSegment(k_InfiniteUnit)});
    whole.Unite(waiting.back().m_Box);
  }
  EdgeList list(2 * whole.GetEpsilon().GetValue(), 4 * others.size() + 4);
  size_t piece_count = 0;
  {
    // Every edge once, and per join two cuts and at most two splits.
    size_t edges = static_cast<size_t>(contour.GetVertexCount());
    for (const Polygon& o : others) edges += static_cast<size_t>(o.GetVertexCount()) + 4;
    // pieces: every edge of the contour and the joined ones, and the cuts
    piece_count = edges - 3 * others.size();
    list.m_Nodes.reserve(edges);
    list.m_PieceHeads.reserve(2 * others.size() + 1);
    const int piece = list.NewPiece();
    int prev = -1;
    for (const Arc& e : contour.GetEdges()) {
      const int n = list.NewNode(e);
      list.m_Nodes[static_cast<size_t>(n)].m_Prev = prev;
      if (prev >= 0) list.m_Nodes[static_cast<size_t>(prev)].m_Next = n;
      else list.m_Head = n;
      list.ChainAfter(piece, prev, n);
      prev = n;
    }
  }
  Box box = contour_box;
  WorkVector<int> source(waiting.size(), 0, WorkMemory());  // the piece that gave each best
  std::vector<bool> joined_already(waiting.size(), false);
  auto give_back = [&] {  // the vector keeps the contours not joined
    std::vector<Polygon> rest;
    for (size_t i = 0; i < others.size(); ++i)
      if (!joined_already[i]) rest.push_back(others[i]);
    others.swap(rest);
  };
  // The contour's epsilon, kept as the box grows.
  Unit eps = box.GetEpsilon();
  double margin = std::max(eps.GetValue(), 1e-300);
  // Joins waiting contour `best` to the contour built so far through its
  // nearest pair (m_Best, found on list piece source[best]): the edge at P
  // split where the cut lands inside it, the cut out, the contour's run from
  // V round to V, the cut back. False when a step fails (reported).
  struct Joined {
    Point m_PAt, m_VAt;  // the cut's ends as they lie on the edges
    int m_CutPiece = 0, m_RunPiece = 0;  // the list pieces of the cut and the run
  };
  // Work of every join, kept from one to the next: the edges a cut end is
  // shared with, and the joined contour's run.
  std::vector<int> rivals;
  std::vector<Arc> run;
  auto join_one = [&](size_t best, Joined& joined) -> bool {
    const Point p = waiting[best].m_Best.GetSegment().GetStart();
    const Point v = waiting[best].m_Best.GetSegment().GetEnd();
    // Where P lies on the piece that gave it: the first of its edges that
    // starts at P or runs through it (and the edge of the piece before it).
    const int first_of_piece = list.m_PieceHeads[static_cast<size_t>(source[best])];
    int at = -1, at_before = -1;
    Arc head, tail;
    bool split = false;
    // Splits edge i (after `before` on its piece) at P; false when it cannot.
    auto split_at = [&](int i, int before) {
      if (!SplitAt(list.m_Nodes[static_cast<size_t>(i)].m_Arc, p, head, tail)) return false;
      at = i;
      at_before = before;
      split = true;
      return true;
    };
    for (int i = first_of_piece, before = -1; i >= 0; before = i, i = list.m_Nodes[static_cast<size_t>(i)].m_PieceNext) {
      const Arc& e = list.m_Nodes[static_cast<size_t>(i)].m_Arc;
      if (e.GetStart().IsEqualTo(p, eps)) {
        at = i;
        at_before = before;
        break;
      }
      if (!e.GetEnd().IsEqualTo(p, eps) && e.IntersectsWith(p, eps)) {
        if (!split_at(i, before)) return false;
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
    if (at < 0 && first_of_piece >= 0) {
      int nearest = first_of_piece, nearest_before = -1;
      Unit gap = k_InfiniteUnit;
      for (int i = first_of_piece, before = -1; i >= 0; before = i, i = list.m_Nodes[static_cast<size_t>(i)].m_PieceNext) {
        const Unit d = list.m_Nodes[static_cast<size_t>(i)].m_Arc.GetDistanceTo(p, gap);
        if (d < gap) {
          gap = d;
          nearest = i;
          nearest_before = before;
        }
      }
      const Arc& e = list.m_Nodes[static_cast<size_t>(nearest)].m_Arc;
      const double chord = e.GetStartEndSegment().GetLength().GetValue();
      double rounding = 1.0;
      if (e.GetHeight() != k_NullUnit && chord > 0) {
        const double radius = e.GetRadius().GetValue();
        const double off_chord = std::max(std::fabs(radius - std::fabs(e.GetHeight().GetValue())), std::sqrt(chord * eps.GetValue()));
        rounding = std::max({1.0, radius / chord, chord / (4 * off_chord)});
      }
      if (gap.GetValue() <= eps.GetValue() * rounding && !e.GetStart().IsEqualTo(p, eps) && !e.GetEnd().IsEqualTo(p, eps) &&
          !split_at(nearest, nearest_before))
        return false;
    }
    // A cut end is shared: edges of other pieces may start at P too. The
    // first of them along the contour takes the cut, as a walk of the whole
    // contour from its start would find.
    int at_node = at;
    rivals.clear();
    list.m_Junctions.ForEachIn(p.m_X - eps.GetValue(), p.m_X + eps.GetValue(), [&](int n) {
      if (n != at_node && std::find(rivals.begin(), rivals.end(), n) == rivals.end() &&
          list.m_Nodes[static_cast<size_t>(n)].m_Arc.GetStart().IsEqualTo(p, eps))
        rivals.push_back(n);
    });
    if (!rivals.empty()) {
      if (at_node >= 0) rivals.push_back(at_node);
      int first = list.m_Head;
      while (first >= 0 && std::find(rivals.begin(), rivals.end(), first) == rivals.end()) first = list.m_Nodes[static_cast<size_t>(first)].m_Next;
      if (first >= 0 && first != at_node) {
        at_node = first;
        split = false;
      }
    }
    if (!QUO_ASSERT_TEXT(at_node >= 0, reversed ? "aItr != poly_arc_vector.end()" : "aItr != poly1_arc_vector.end()"))
      return false;
    joined.m_PAt = split ? head.GetEnd() : list.m_Nodes[static_cast<size_t>(at_node)].m_Arc.GetStart();
    const Point& p_at = joined.m_PAt;
    Point& v_at = joined.m_VAt;
    if (!RunFrom(waiting[best].m_Edges, v, eps, reversed, v_at, run)) return false;

    // head, cut out, the run, cut back, then the edge at P (or the tail of its split)
    int before = at_node;
    if (split) {
      list.m_Nodes[static_cast<size_t>(at_node)].m_Arc = tail;
      const int h = list.NewNode(head);
      list.LinkBefore(at_node, h);
      list.ChainAfter(source[best], at_before, h);
      list.AddJunction(h);
    }
    joined.m_CutPiece = list.NewPiece();
    joined.m_RunPiece = list.NewPiece();
    const int cut_piece = joined.m_CutPiece, run_piece = joined.m_RunPiece;
    const int out = list.NewNode(Arc(p_at, v_at));
    list.LinkBefore(before, out);
    int last = -1;
    for (const Arc& e : run) {
      const int n = list.NewNode(e);
      list.LinkBefore(before, n);
      list.ChainAfter(run_piece, last, n);
      last = n;
    }
    const int back = list.NewNode(Arc(v_at, p_at));
    list.LinkBefore(before, back);
    list.ChainAfter(cut_piece, -1, out);
    list.ChainAfter(cut_piece, out, back);
    for (int n : {out, back, at_node, list.m_Nodes[static_cast<size_t>(out)].m_Next}) list.AddJunction(n);
    box.Unite(waiting[best].m_Box);
    eps = box.GetEpsilon();
    margin = std::max(eps.GetValue(), 1e-300);
    joined_already[best] = true;
    return true;
  };
  // A few contours to join (a polygon with one hole or a few, the common
  // case): the pieces' queue below pops the least (pair, contour, piece)
  // over the pieces of the contour built so far, each piece's nearest pair
  // to each waiting contour found on its own. The same least pair is found
  // here without the waiting tree and the queue: a piece whose least gap to
  // a contour's box (less the margin, as the tree leaves contours) exceeds
  // the best pair so far cannot give a shorter one with that contour and is
  // not asked. The pair of least gap is asked first, for a bound that
  // leaves most others.
  // Several only for holes: polygons joined side by side may touch at a
  // point, where one pair is shared by two contours and the queue's order
  // among them (the tree's) decides; holes of one polygon lie apart.
  const bool few = !queued && !waiting.empty() && waiting.size() <= (reversed ? k_FewContours : 1) &&
                   std::none_of(waiting.begin(), waiting.end(), [](const Waiting& w) { return w.m_Contour->empty(); });
  if (few) {
    const size_t count = waiting.size();
    struct FewPiece {
      Arc m_Edge;  // an edge of a contour, or the cut as a straight arc
      int m_ListPiece = 0;
      bool m_Cut = false;
    };
    WorkVector<FewPiece> parts(WorkMemory());
    parts.reserve(piece_count);
    WorkVector<double> gaps(WorkMemory());  // per piece, its least gap to each contour's box
    gaps.reserve(piece_count * count);
    WorkVector<Bounds> boxes(WorkMemory());
    boxes.reserve(count);
    for (const Waiting& w : waiting) boxes.push_back(GetBounds(w.m_Box));
    auto add_part = [&](const Arc& edge, int list_piece, bool cut) {
      parts.push_back(FewPiece{edge, list_piece, cut});
      for (size_t w = 0; w < count; ++w) gaps.push_back(LeastGap(edge, boxes[w]));
    };
    for (size_t k = 0; k < list.m_Nodes.size(); ++k) add_part(list.m_Nodes[k].m_Arc, 0, false);
    const DistanceSegment none(k_InfiniteUnit);
    for (size_t left = count; left > 0; --left) {
      DistanceSegment nearest = none;
      size_t from_w = WaitingTree::k_None, from_p = 0;
      auto ask = [&](size_t w, size_t p) {
        const bool bounded = from_w != WaitingTree::k_None;
        if (bounded && gaps[p * count + w] - margin > nearest.GetLength().GetValue()) return;
        // Once a pair is known, asked with a bound two margins longer: the
        // edges of the contour farther than that are left, and a pair not
        // longer than the best comes back as asked without a bound (the
        // search keeps its own least of equal pairs below any bound).
        const DistanceSegment bound = bounded ? DistanceSegment(nearest.GetLength() + Unit(2 * margin)) : none;
        const FewPiece& part = parts[p];
        const DistanceSegment d = part.m_Cut ? NearestPair(part.m_Edge.GetStartEndSegment(), *waiting[w].m_Contour, bound)
                                             : NearestPair(part.m_Edge, *waiting[w].m_Contour, bound);
        if (!(d < bound)) return;
        // On equal pairs the contour first in the vector, then the piece
        // first made.
        if (from_w == WaitingTree::k_None || d < nearest ||
            (!(nearest < d) && (w < from_w || (w == from_w && p < from_p)))) {
          nearest = d;
          from_w = w;
          from_p = p;
        }
      };
      size_t first_w = WaitingTree::k_None, first_p = 0;
      for (size_t p = 0; p < parts.size(); ++p)
        for (size_t w = 0; w < count; ++w)
          if (!joined_already[w] &&
              (first_w == WaitingTree::k_None || gaps[p * count + w] < gaps[first_p * count + first_w])) {
            first_w = w;
            first_p = p;
          }
      ask(first_w, first_p);
      for (size_t w = 0; w < count; ++w) {
        if (joined_already[w]) continue;
        for (size_t p = 0; p < parts.size(); ++p)
          if (w != first_w || p != first_p) ask(w, p);
      }
      if (from_w == WaitingTree::k_None) {
        // Nothing to reach (an empty contour): before any join the general
        // way reports it; after one, as it would.
        if (left == count) break;
        QUO_ASSERT_TEXT(false, "best != WaitingTree::k_None");
        give_back();
        return contour;
      }
      waiting[from_w].m_Best = nearest;
      source[from_w] = parts[from_p].m_ListPiece;
      Joined joined;
      if (!join_one(from_w, joined)) {
        give_back();
        return contour;
      }
      // The joined contour's edges before its cut, as the queue numbers them.
      for (const Arc& e : waiting[from_w].m_Edges) add_part(e, joined.m_RunPiece, false);
      add_part(Arc(Segment(joined.m_PAt, joined.m_VAt)), joined.m_CutPiece, true);
      if (left == 1) {
        others.clear();
        return Polygon(PolyArc(k_Closed, list.GetEdges()), true);  // the edges handed over
      }
    }
  }
  WaitingTree tree(waiting);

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
  constexpr uint32_t k_NoNearest = static_cast<uint32_t>(-1);
  // Kept small: a join of many contours walks many of them (their boxes are
  // taken from their edges when asked).
  struct Piece {
    Arc m_Edge;  // an edge of a contour, or the cut as a straight arc
    DistanceSegment m_Key{k_InfiniteUnit};
    uint32_t m_Nearest = k_NoNearest;
    int m_ListPiece = 0;
    bool m_Cut = false;
  };
  WorkVector<Piece> pieces(WorkMemory());
  pieces.reserve(piece_count);
  // The pieces whose nearest each contour is, chained from the newest.
  struct Watcher {
    size_t m_Piece;
    int m_Next;
  };
  WorkVector<int> watchers(waiting.size(), -1, WorkMemory());
  WorkVector<Watcher> watcher_links(WorkMemory());
  watcher_links.reserve(4 * waiting.size() + static_cast<size_t>(contour.GetVertexCount()));
  // A piece whose nearest was joined waits in the queue by its old distance,
  // which its next nearest cannot beat, and searches again only when that
  // comes first: pieces left behind by the joins are not asked over and
  // over. On equal distances it goes before the answers, which it might
  // still beat on the contour's place in the vector.
  struct Entry {
    DistanceSegment m_Distance;
    uint32_t m_Waiting;
    uint32_t m_Piece : 31;
    uint32_t m_Again : 1;
  };
  auto later = [](const Entry& a, const Entry& b) {
    if (b.m_Distance < a.m_Distance) return true;
    if (a.m_Distance < b.m_Distance) return false;
    if (a.m_Again != b.m_Again) return b.m_Again != 0;
    return b.m_Waiting < a.m_Waiting || (b.m_Waiting == a.m_Waiting && b.m_Piece < a.m_Piece);
  };
  WorkVector<Entry> entries(WorkMemory());  // every search adds one, and so does every orphan
  entries.reserve(2 * waiting.size() + static_cast<size_t>(contour.GetVertexCount()));
  std::priority_queue<Entry, WorkVector<Entry>, decltype(later)> queue(later, std::move(entries));
  auto find_nearest = [&](size_t k) {
    Piece& piece = pieces[k];
    const std::pair<DistanceSegment, size_t> n =
        tree.Nearest(piece.m_Edge.GetBBox(), margin, [&](size_t i, const DistanceSegment& bound) {
          return piece.m_Cut ? NearestPair(piece.m_Edge.GetStartEndSegment(), *waiting[i].m_Contour, bound)
                             : NearestPair(piece.m_Edge, *waiting[i].m_Contour, bound);
        });
    piece.m_Key = n.first;
    piece.m_Nearest = n.second == WaitingTree::k_None ? k_NoNearest : static_cast<uint32_t>(n.second);
    if (n.second == WaitingTree::k_None) return;
    watcher_links.push_back(Watcher{k, watchers[n.second]});
    watchers[n.second] = static_cast<int>(watcher_links.size()) - 1;
    queue.push(Entry{n.first, static_cast<uint32_t>(n.second), static_cast<uint32_t>(k), 0});
  };
  auto add_piece = [&](const Arc& edge, bool cut, int list_piece) {
    Piece piece;
    piece.m_Edge = edge;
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
    Joined joined;
    if (!join_one(best, joined)) {
      give_back();
      return contour;
    }
    const Point& p_at = joined.m_PAt;
    const Point& v_at = joined.m_VAt;
    const int cut_piece = joined.m_CutPiece, run_piece = joined.m_RunPiece;
    tree.Remove(best);
    // The joined contour before its cut: on equal distances the contour gave
    // the pair.
    for (const Arc& e : waiting[best].m_Edges) add_piece(e, false, run_piece);
    add_piece(Arc(Segment(p_at, v_at)), true, cut_piece);
    int orphan = watchers[best];
    watchers[best] = -1;
    for (; orphan >= 0; orphan = watcher_links[static_cast<size_t>(orphan)].m_Next) {
      const size_t k = watcher_links[static_cast<size_t>(orphan)].m_Piece;
      if (pieces[k].m_Nearest != best) continue;
      pieces[k].m_Nearest = k_NoNearest;
      queue.push(Entry{pieces[k].m_Key, 0, static_cast<uint32_t>(k), 1});
    }
  }
  others.clear();
  return Polygon(PolyArc(k_Closed, list.GetEdges()), true);  // the edges handed over
}

}  // namespace

Polygon JoinVoids_G(const Polygon& contour, std::vector<Polygon>& voids) {
  if (!QUO_ASSERT_TEXT(!voids.empty(), "!voidsvector.empty()")) return contour;
  return JoinAll(contour, voids, true, false);
}

Polygon JoinPolygons_G(const Polygon& contour, std::vector<Polygon>& polygons) {
  if (!QUO_ASSERT_TEXT(!polygons.empty(), "!polyvector.empty()")) return contour;
  return JoinAll(contour, polygons, false, false);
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

Polygon JoinQueued(const Polygon& contour, std::vector<Polygon>& others, bool reversed) {
  return JoinAll(contour, others, reversed, true);
}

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
  // A straight edge gives two pieces where p projects into it and is
  // neither end, as Split makes them, without its vectors.
  if (e.GetHeight() == k_NullUnit) {
    const Segment& chord = e.GetStartEndSegment();
    if (p != chord.GetStart() && p != chord.GetEnd() && chord.ContainsProjectionOf(p, k_NullUnit)) {
      first = Arc(Segment(chord.GetStart(), p));
      second = Arc(Segment(p, chord.GetEnd()));
      return true;
    }
  }
  const std::vector<Arc> pieces = e.Split(std::vector<Point>{p});
  if (!QUO_ASSERT_TEXT(pieces.size() == 2, "arc_vec.size() == 2")) return false;
  first = pieces[0];
  second = pieces[1];
  return true;
}

// The joined contour run from V round to V: reversed for a hole, in its own
// direction for a polygon. Empty (reported) when V is on no edge.
bool RunFrom(std::span<const Arc> w, const Point& v, const Unit& eps, bool reversed, Point& v_at, std::vector<Arc>& run) {
  const size_t m = w.size();
  run.clear();
  if (reversed) {
    for (size_t k = m; k-- > 0;) {
      const Arc& e = w[k];
      Arc head, tail;  // for a split: head from the start to V, tail from V on
      bool split = false;
      if (!e.GetStart().IsEqualTo(v, eps)) {
        if (e.GetEnd().IsEqualTo(v, eps) || !e.IntersectsWith(v, eps)) continue;
        if (!SplitAt(e, v, head, tail)) return false;
        split = true;
      }
      v_at = split ? head.GetEnd() : e.GetStart();
      if (split) run.push_back(head.GetReversed());
      if (m > 1) {
        for (size_t i = k; i-- > 0;) run.push_back(w[i].GetReversed());
        for (size_t i = m; --i > k;) run.push_back(w[i].GetReversed());
      }
      run.push_back(split ? tail.GetReversed() : e.GetReversed());
      return true;
    }
    QUO_ASSERT_TEXT(false, "vItr != poly_arc_vector.rend()");
    return false;
  }
  for (size_t k = 0; k < m; ++k) {
    const Arc& e = w[k];
    Arc head, tail;
    bool split = false;
    if (!e.GetEnd().IsEqualTo(v, eps)) {
      if (e.GetStart().IsEqualTo(v, eps) || !e.IntersectsWith(v, eps)) continue;
      if (!SplitAt(e, v, head, tail)) return false;
      split = true;
    }
    v_at = split ? tail.GetStart() : e.GetEnd();
    if (split) run.push_back(tail);
    for (size_t i = k + 1; i < m; ++i) run.push_back(w[i]);
    for (size_t i = 0; i < k; ++i) run.push_back(w[i]);
    run.push_back(split ? head : e);
    return true;
  }
  QUO_ASSERT_TEXT(false, "vItr != poly1_arc_vector.end()");
  return false;
}

std::vector<Arc> RunFrom(std::span<const Arc> w, const Point& v, const Unit& eps, bool reversed, Point& v_at) {
  std::vector<Arc> run;
  if (!RunFrom(w, v, eps, reversed, v_at, run)) run.clear();
  return run;
}

}  // namespace detail

}  // namespace geom
