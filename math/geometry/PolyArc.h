// PolyArc: a contour of Arc edges, each starting exactly where the previous
// one ends; open (k_Open) or closed (k_Closed, the last edge ends at the first
// start). Every polygon, hole and outline of the geometry library is one.
//
//   PolyArc square(k_Closed, std::vector<Point>{{0, 0}, {1, 0}, {1, 1}, {0, 1}});
//   square.GetSignedArea();                 // 1 (counter-clockwise)
//   for (auto e = square.GetEdgesInBox(box); e != square.GetEdgesEnd(); ++e) Use(*e);
//
// A PolyArc is a value: copies share one immutable edge store (the edges in
// sequence, plus a range AVL tree of them as a box index, built on first
// use), and every operation that yields a different contour builds a new
// store. Edge
// iterators share their state between copies and copy it before they move;
// they point at the PolyArc they came from, which must outlive them.
//
// Box filters of the edge walk: mode 0 every edge; mode 1 the edges that meet
// the box (touching counts); mode 2 (base::k_SkipInside) the edges whose exact
// box does not lie strictly inside the box.
//
// Stored form: a bool "closed" and a block "edges" holding one "edge" block
// (the Arc form) per edge. The readers answer 0, -1 (damaged: missing items,
// edges that do not join, non-finite numbers) or 2 (named block missing), and
// change nothing unless they answer 0.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "containers/RangeAvlTree.h"
#include "math/geometry/Arc.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/Box.h"
#include "math/geometry/DistanceSegment.h"
#include "math/geometry/OptionalValue.h"
#include "plinthutils/RefCounter_T.h"

namespace geom {

class ContourProbe;
class PolyArc;
struct PolyArcIntersection;
class Circle;
class CircleSlice;
class Line;
class Transformation;
class Triangle;

// The edge store behind a PolyArc: the mode and the edges in sequence order
// in one flat vector, which the sequence questions (area, length, vertices,
// copies) read straight through. The box index over them, a range AVL tree
// whose every node also holds the union of its subtree's exact edge boxes, is
// built on the first question that needs it (an edge walk, the box) and then
// kept: a contour that is only built, measured and copied never pays for it.
class AvlPolyArcImplementation {
public:
  using EdgeTree = ::RangeAvlTree<Arc>;

  // An edge walk: a tree position with its box filter, and the contour it
  // belongs to (not owned).
  class Iterator {
  public:
    Iterator() = default;
    Iterator(const PolyArc* container, const EdgeTree::Iterator& it) : m_Iterator(it), m_ContainerPtr(container) {}

    // The state has a contour with a store and is not at the end.
    bool IsDereferenceable() const;
    // The exact per-edge test of the filter mode.
    bool PassesEdgeTest() const;
    // The per-edge test of mode 1: the edge meets the box.
    static bool MeetsBox(const Arc& edge, const Box& box);
    // Moves on until the end or an edge that passes the exact test.
    void SkipFailingEdges();
    const Arc& GetArc() const { return *m_Iterator; }
    AvlNode* GetNode() const { return m_Iterator.m_CurrentNode; }
    // The edge's position in the sequence; the edge count at the end.
    std::int32_t GetIndex() const;

    EdgeTree::Iterator m_Iterator;
    const PolyArc* m_ContainerPtr = nullptr;
  };

  // The edges in sequence: a vector handed over, or a block the store fills
  // itself (a copy, the edges of vertices). A block of k_LargeStoreBytes or
  // more is taken from the chunk shelf (plinth::GetShelfMemoryResource):
  // mapped with huge pages and, when the contour goes, kept mapped for the
  // next one of its size. From the heap, every such block would be a fresh
  // mapping faulted in small page by small page (glibc maps every block above
  // 32 MiB apart and unmaps it when freed), which on a virtual machine costs
  // some 50 us a page: far more than filling it.
  class EdgeStore {
  public:
    static constexpr std::size_t k_LargeStoreBytes = std::size_t{32} << 20;

    EdgeStore() = default;
    explicit EdgeStore(std::vector<Arc>&& edges)
        : m_Vector(std::move(edges)), m_Data(m_Vector.data()), m_Size(m_Vector.size()) {}
    explicit EdgeStore(std::span<const Arc> edges);
    // n edges: fill(put) calls put(edge) for exactly n edges, in sequence.
    // (Defined beside its one use, in PolyArc.cpp.)
    template <class Fill>
    EdgeStore(std::size_t n, const Fill& fill);
    EdgeStore(const EdgeStore& o) : EdgeStore(o.GetSpan()) {}
    EdgeStore& operator=(const EdgeStore&) = delete;
    ~EdgeStore();

    std::span<const Arc> GetSpan() const { return {m_Data, m_Size}; }

  private:
    // Room for n edges in m_Data (from the heap, or the shelf when large).
    void Allocate(std::size_t n);
    // Whether the block is filled with streaming stores (see PolyArc.cpp).
    bool IsStreamed() const;

    std::vector<Arc> m_Vector;  // edges handed over
    Arc* m_Data = nullptr;      // m_Vector's, or the block filled here
    std::size_t m_Size = 0;
    std::size_t m_BlockBytes = 0;  // of a block filled here, else 0
  };

  explicit AvlPolyArcImplementation(int mode) : m_Mode(mode) {}
  // Checks "IsPolyArcSequence_G (edges, mode)" for a non-empty vector.
  AvlPolyArcImplementation(int mode, const std::vector<Arc>& edges);
  AvlPolyArcImplementation(int mode, std::vector<Arc>&& edges);
  // Edges that join by construction (each made from the previous one's end
  // point): not checked again.
  struct JoinedEdges {};
  AvlPolyArcImplementation(int mode, std::vector<Arc>&& edges, JoinedEdges)
      : m_Mode(mode), m_Edges(std::move(edges)) {}
  // Joined edges that are all straight (a contour of vertices).
  struct StraightEdges {};
  template <class Fill>
  AvlPolyArcImplementation(int mode, std::size_t n, const Fill& fill, StraightEdges)
      : m_Mode(mode), m_Edges(n, fill), m_CurvedCount(0) {}
  // A copy gets the edges; its index is built again when first needed.
  AvlPolyArcImplementation(const AvlPolyArcImplementation& o)
      : m_Mode(o.m_Mode), m_Edges(o.m_Edges), m_CurvedCount(o.GetCurvedCount()) {}
  AvlPolyArcImplementation& operator=(const AvlPolyArcImplementation&) = delete;
  ~AvlPolyArcImplementation();

  int GetMode() const { return m_Mode; }
  // The box index, built on first use (safe from several readers at once).
  const EdgeTree& GetTree() const {
    if (const EdgeTree* t = m_Tree.load(std::memory_order_acquire)) return *t;
    return BuildTree();
  }
  bool IsTreeBuilt() const { return m_Tree.load(std::memory_order_acquire) != nullptr; }
  // The box of all edges (the index's root box), kept beside the index
  // pointer so that a box question reads no index node. A contour of at most
  // k_ScanEdges edges unites its edge boxes without building the index.
  const Box& GetBox() const {
    if (m_BoxKnown.load(std::memory_order_acquire)) return m_Box;
    return FindBox();
  }
  // The union of the edges' exact boxes, as the index's root holds it.
  static Box UniteEdgeBoxes(std::span<const Arc> edges);
  // Contours of at most this many edges, all straight, and contours of one
  // edge are walked (modes 0 and 1) by a scan of the flat edges with the
  // per-edge test: for a straight edge that test implies that its box, and
  // so every subtree box above it, meets the filter box, so the index would
  // give the same edges in the same order; the index of one curved edge
  // gives it when its box meets the filter box, which the scan asks too. A
  // hole of a few edges, or a circle, asked a few dozen distance questions
  // then never builds its index.
  static constexpr std::int32_t k_ScanEdges = 16;
  bool IsScanned() const;
  std::int32_t GetCount() const { return static_cast<std::int32_t>(GetEdgeSpan().size()); }
  bool IsEmpty() const { return GetEdgeSpan().empty(); }
  std::span<const Arc> GetEdgeSpan() const { return m_Edges.GetSpan(); }
  bool operator==(const AvlPolyArcImplementation& o) const {
    const std::span<const Arc> a = GetEdgeSpan(), b = o.GetEdgeSpan();
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  // The flat point probe of a closed contour (ContourProbe), for questions
  // up to the accuracy it was built for: built on the store's
  // k_ProbeAfterQuestions-th point question, at that question's accuracy,
  // so a contour asked once or twice never pays for it. Null when there is
  // none (yet) or it cannot serve the accuracy.
  static constexpr std::int32_t k_ProbeAfterQuestions = 4;
  const ContourProbe* GetPointProbe(const Unit& accuracy) const;
  // How many edges are curved: known from the start for a contour of
  // vertices, otherwise counted by the first walk that looks (-1 before), so
  // that later sums over a contour of straight edges skip the curved terms.
  std::int32_t GetCurvedCount() const { return m_CurvedCount.load(std::memory_order_relaxed); }
  void SetCurvedCount(std::int32_t n) const { m_CurvedCount.store(n, std::memory_order_relaxed); }
  // Every edge in sequence order (no filter).
  template <class F>
  void ForEachEdge(F f) const {
    for (const Arc& a : GetEdgeSpan()) f(a);
  }

private:
  const EdgeTree& BuildTree() const;
  const Box& FindBox() const;
  const ContourProbe* BuildPointProbe(const Unit& accuracy) const;

  std::int32_t m_Mode = 0;
  // The index once built (owned; published after it and m_Box are complete).
  mutable std::atomic<EdgeTree*> m_Tree{nullptr};
  mutable Box m_Box;
  mutable std::atomic<bool> m_BoxKnown{false};  // published after m_Box
  EdgeStore m_Edges;
  // The point probe once built (owned), and the point questions so far.
  mutable std::atomic<ContourProbe*> m_Probe{nullptr};
  mutable std::atomic<std::int32_t> m_PointQuestions{0};
  mutable std::atomic<std::int32_t> m_CurvedCount{-1};
  mutable std::mutex m_TreeMutex;
};

class PolyArc {
public:
  // Shared, box-filtered iterator over the edges.
  class EdgeIterator {
  public:
    EdgeIterator() = default;
    explicit EdgeIterator(AvlPolyArcImplementation::Iterator* state) : m_ImplRefCounter(state) {}

    const Arc& operator*() const;
    const Arc* operator->() const { return &**this; }
    EdgeIterator& operator++();
    // Replaces the filter box from the next step on (the mode stays).
    void SetFilterBox(const Box& box);
    // The following edge; after the last edge of a closed contour the first
    // (unfiltered), of an open one the end.
    EdgeIterator GetNext() const;
    // The preceding edge; before the first edge of a closed contour the last
    // (unfiltered). From the end: the last edge.
    EdgeIterator GetPrevious() const;
    void swap(EdgeIterator& o) { std::swap(m_ImplRefCounter, o.m_ImplRefCounter); }
    bool IsDereferenceable() const { return !m_ImplRefCounter.IsNull() && m_ImplRefCounter->IsDereferenceable(); }
    // Sequence position (the edge count at the end).
    std::int32_t GetIndex() const;

    friend bool operator==(const EdgeIterator& a, const EdgeIterator& b);
    friend bool operator!=(const EdgeIterator& a, const EdgeIterator& b) { return !(a == b); }
    // Sequence order; an iterator without a state comes first.
    friend bool operator<(const EdgeIterator& a, const EdgeIterator& b);

    RefCounter_T<AvlPolyArcImplementation::Iterator> m_ImplRefCounter;
  };

  // The empty closed contour.
  PolyArc() : PolyArc(k_Closed) {}
  explicit PolyArc(int mode);
  // The arcs in order; they must form a sequence of the mode.
  PolyArc(int mode, const std::vector<Arc>& edges);
  PolyArc(int mode, std::vector<Arc>&& edges);
  // Closed and not closing by itself: the arc there and back (two edges).
  PolyArc(int mode, const Arc& edge);
  // Straight edges between consecutive vertices, closed back to the first when
  // closed; one vertex gives one zero-length edge. Checks "vertices.size() > 0".
  PolyArc(int mode, const std::vector<Point>& vertices);
  PolyArc(int mode, const std::vector<Segment>& segments);
  PolyArc(int mode, const Segment& segment);
  PolyArc(int mode, const Point& point);
  // Closed: the full circle from the start azimuth in the direction (the
  // one-point contour for radius 0).
  PolyArc(const Circumference& circle, int cw_ccw, const Azimuth& start);
  PolyArc(const PolyArc& other);
  PolyArc& operator=(const PolyArc& other);
  ~PolyArc();

  // Accessors.
  int GetOpenClosed() const;
  int size() const;
  bool empty() const;
  int GetVertexCount() const;
  Point GetFirstVertex() const;
  Point GetLastVertex() const;
  Point GetReferenceVertex() const { return GetFirstVertex(); }
  Box GetBBox() const;
  Unit GetEpsilon() const { return GetBBox().GetEpsilon(); }
  bool IsPoint(const Unit& accuracy, Point* out = nullptr) const { return GetBBox().IsPoint(accuracy, out); }
  std::vector<Arc> GetEdges() const;
  Unit GetLength() const;
  // The same edges (the mode is not compared).
  bool operator==(const PolyArc& o) const;
  bool operator!=(const PolyArc& o) const { return !(*this == o); }
  // The same edges within the accuracy, in the same order and direction:
  // the start vertex counts, so a contour started at another vertex differs.
  bool IsEqualTo(const PolyArc& o, const Unit& accuracy) const;

  // Edge walks.
  EdgeIterator GetEdgesBegin(int filter_mode, const Box& filter_box) const;
  // Mode 1: the edges that meet the box.
  EdgeIterator GetEdgesBegin(const Box& filter_box) const { return GetEdgesBegin(1, filter_box); }
  EdgeIterator GetEdgesInBox(const Box& box) const { return GetEdgesBegin(1, box); }
  // Built once per handle; the common loop test does not allocate.
  EdgeIterator GetEdgesEnd() const;
  // The same filtered walk with its state on the stack, for loops that
  // neither keep nor copy their position (the contour's own point and
  // distance questions, asked millions of times):
  //   for (PolyArc::EdgeWalk w(pa, 1, box); !w.AtEnd(); w.Next()) Use(*w);
  class EdgeWalk {
  public:
    EdgeWalk(const PolyArc& pa, int filter_mode, const Box& filter_box);
    bool AtEnd() const { return m_Scan ? m_At == m_End : !m_State.m_Iterator.m_CurrentNode; }
    const Arc& operator*() const { return m_Scan ? *m_At : m_State.GetArc(); }
    const Arc* operator->() const { return &**this; }
    void Next();
    // Replaces the filter box from the next step on (the mode stays).
    void SetFilterBox(const Box& box) { m_State.m_Iterator.SetQueryBox(box); }

  private:
    // A scanned contour (AvlPolyArcImplementation::IsScanned): on to the
    // first edge from m_At that passes the filter.
    void ScanOn();

    AvlPolyArcImplementation::Iterator m_State;  // the filter also when scanning
    bool m_Scan = false;
    const Arc* m_At = nullptr;
    const Arc* m_End = nullptr;
  };
  EdgeIterator GetLastEdge() const;
  EdgeIterator GetNearestEdge(const Point& p) const;
  // The open contour of the edges from first up to, not including, last.
  PolyArc GetSubPolyArc(const EdgeIterator& first, const EdgeIterator& last) const;
  void DebugDump(const std::wstring& title) const;

  // Changed copies (the operand is never changed).
  PolyArc GetReversed() const;
  PolyArc GetTranslated(const Vector& v) const;
  PolyArc operator-(const Vector& v) const { return GetTranslated(-v); }
  PolyArc GetRotated(const Rotation& r) const;
  PolyArc GetRotatedInverse(const Rotation& r) const { return GetRotated(Rotation{r.m_Center, -r.m_Angle}); }
  // Edge order kept, also for factor < 0 (a point reflection keeps the turn).
  PolyArc GetScaled(const Scaling& s) const;
  // Factors equal (within 1e-12 when neither is 0): GetScaled. Otherwise each
  // edge's image (Arc::GetScaledNonUniform: curved edges become elliptic
  // pieces within the tolerance) joined into one contour of straight edges
  // with this contour's mode. Empty: a copy.
  PolyArc GetScaledNonUniform(const Point& centre, double x_scale, double y_scale, double tolerance) const;
  PolyArc GetTransformed(const Transformation& t) const;
  PolyArc GetMirrored(const Line& line) const;
  // Every edge on the grid; checks "c >= k_NullUnit".
  PolyArc GetRounded(const Unit& c) const;
  // Consecutive edges that form one arc within the accuracy merged
  // (SimplifyArcSequence_G). Success only when something merged and the
  // result joins up; otherwise {false, a copy of this contour}. GetUnited also
  // reports a merge that was expected but did not happen ("united.m_Success").
  OptionalValue_T<PolyArc> GetMergedArcs(const Unit& accuracy) const;
  OptionalValue_T<PolyArc> GetUnited(const Unit& accuracy) const;
  // Open result: the last edge stretched to the other's first vertex, then the
  // other's edges. Checks "!\"Cannot append to closed polyarc!\"".
  PolyArc Append(const PolyArc& other) const;
  // Closed result: the last edge stretched to the first vertex (kept when it
  // already ends there).
  PolyArc Close() const;

  // Measures (closed contours): positive area for counter-clockwise.
  Area GetSignedArea() const;
  // k_CCW 0 for a positive area, k_CW 1 for a negative one, 2 for zero.
  int GetOrientation() const;
  bool IsCircumference(const Unit& accuracy, Circumference* out = nullptr) const;
  int GetArcEdgeCount() const;
  bool HasArcEdges() const;

  // Edge queries (the contour as a set of edges, not a region).
  bool IsPointOnContour(const Point& p, const Unit& accuracy) const;
  bool IntersectsWith(const Segment& o, const Unit& accuracy) const;
  bool IntersectsWith(const Line& o, const Unit& accuracy) const;
  bool IntersectsWith(const Box& o, const Unit& accuracy) const;
  bool IntersectsWith(const Triangle& o, const Unit& accuracy) const;
  bool IntersectsWith(const Circle& o, const Unit& accuracy) const;
  bool IntersectsWith(const Circumference& o, const Unit& accuracy) const;
  bool IntersectsWith(const Arc& o, const Unit& accuracy) const;
  bool IntersectsWith(const CircleSlice& o, const Unit& accuracy) const;
  bool IntersectsWith(const PolyArc& o, const Unit& accuracy) const;
  Unit GetDistanceTo(const Point& o, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Segment& o, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Line& o, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Box& o, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Triangle& o, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Circle& o, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Circumference& o, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Arc& o, const Unit& cur_distance) const;
  Unit GetDistanceTo(const CircleSlice& o, const Unit& cur_distance) const;
  Unit GetDistanceTo(const PolyArc& o, const Unit& cur_distance) const;
  // From the contour to the point.
  DistanceSegment GetDistanceSegmentTo(const Point& p, const DistanceSegment& cur_distance) const;
  // Shortest connections from the contour to other shapes (PolyArcSplit.cpp),
  // walking only the edges near the other shape's box.
  DistanceSegment GetDistanceSegmentTo(const Segment& o, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Line& o, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Box& o, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Triangle& o, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Circle& o, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Circumference& o, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Arc& o, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const CircleSlice& o, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const PolyArc& o, const DistanceSegment& cur_distance) const;
  // The contour with the mapped edges cut at their points (Arc::Split); the
  // other edges as they are.
  PolyArc SplitEdges(const std::map<EdgeIterator, std::vector<Point>>& splits) const;
  Point GetNearestPointTo(const Point& p) const;
  std::vector<Point> GetVertices() const;
  // Points along the edges (start and inner points of each edge; for a closed
  // contour with `close` the first point again at the end). Throw
  // geom::Exception 2 for a negative max_count or when the next point would
  // exceed it.
  std::vector<Point> DiscretizeByError(const Unit& error, bool close, int max_count) const;
  std::vector<Point> DiscretizeByAngle(const Angle& angle_step, bool close, int max_count) const;

  // Winding count around p in quarter turns (4 x the winding number); fails
  // when it cannot be decided at the accuracy (p on or level with the contour).
  OptionalValue_T<int> GetQuadrantCount(const Point& p, const Unit& accuracy) const;

  // Crossings and validity (PolyArcIntersection.h has the record type and
  // the free functions). Records name the edges of this contour and of the
  // other one, whose iterators point at the contours given: both must
  // outlive the records.
  std::vector<PolyArcIntersection> GetIntersections(const Point& o, const Unit& accuracy) const;
  std::vector<PolyArcIntersection> GetIntersections(const Segment& o, const Unit& accuracy) const;
  std::vector<PolyArcIntersection> GetIntersections(const Line& o, const Unit& accuracy) const;
  std::vector<PolyArcIntersection> GetIntersections(const Circle& o, const Unit& accuracy) const;
  std::vector<PolyArcIntersection> GetIntersections(const Triangle& o, const Unit& accuracy) const;
  std::vector<PolyArcIntersection> GetIntersections(const Arc& o, const Unit& accuracy) const;
  std::vector<PolyArcIntersection> GetIntersections(const Circumference& o, const Unit& accuracy) const;
  // No records: the common parts of an edge with a slice are not computed.
  std::vector<PolyArcIntersection> GetIntersections(const CircleSlice& o, const Unit& accuracy) const;
  std::vector<PolyArcIntersection> GetIntersections(const PolyArc& o, const Unit& accuracy) const;
  // Between distinct edges, each pair once (m_Edge before m_OtherEdge), the
  // plain joints of neighbouring edges left out.
  std::vector<PolyArcIntersection> GetSelfIntersections(const Unit& accuracy) const;
  // Sorted distinct ends of the common parts with the other contour.
  std::vector<Point> GetIntersectionPoints(const PolyArc& o, const Unit& accuracy) const;
  // Empty unless IsSelfIntersecting; points closer than the accuracy merged.
  std::vector<Point> GetSelfIntersectionPoints(const Unit& accuracy) const;
  // Two edges meet other than at the joint of neighbours (an overlap, a
  // crossing, a touch, or a vertex of one on the other).
  bool IsSelfIntersecting(const Unit& accuracy) const;
  // Cut into open pieces at the map's points (the contour itself when the
  // map is empty); the pieces are appended.
  void SplitIntoPieces(const std::map<EdgeIterator, std::vector<Point>>& split_points,
                       std::vector<PolyArc>& pieces) const;
  // Cut into open pieces at its own crossings (appended); false, appending
  // the contour, when it has none.
  bool SplitAtSelfCrossings(const Unit& accuracy, std::vector<PolyArc>& pieces) const;
  // Stays one contour: gains vertices where it meets itself, then is
  // snapped to its own edges. True when anything changed.
  bool SplitAtSelfIntersections(const Unit& accuracy);

  // Clean-up (PolyArcCleanUp.cpp). Each answers whether the result differs;
  // unchanged results share this contour's store and keep its mode.
  // Whether some edge meets a point (an arc) of the tree within the accuracy.
  bool IntersectsAnyPointOf(const PointTree& tree, const Unit& accuracy) const;
  bool IntersectsAnyArcOf(const ::RangeAvlTree<Arc>& tree, const Unit& accuracy) const;
  // Edge ends moved onto the nearest tree point (tree arc end) within the
  // accuracy, edge by edge.
  OptionalValue_T<PolyArc> SnapToPoints(const PointTree& tree, const Unit& accuracy) const;
  OptionalValue_T<PolyArc> SnapToArcTree(const ::RangeAvlTree<Arc>& tree, const Unit& accuracy) const;
  // Edges replaced by a tree arc over exactly the same chord (either way
  // round) that equals them within the accuracy.
  OptionalValue_T<PolyArc> ReplaceEdgesFromArcTree(const ::RangeAvlTree<Arc>& tree, const Unit& accuracy) const;
  // Edges cut at the tree points that lie on them (`straighten`: as
  // Arc::SplitAtPoints).
  OptionalValue_T<PolyArc> SplitAtPoints(const PointTree& tree, const Unit& accuracy, bool straighten = true) const;
  // Snapped to the point when a vertex lies within the accuracy of it;
  // `changed` tells whether one did (also when nothing had to move).
  PolyArc SnapToPoint(const Point& p, const Unit& accuracy, bool* changed = nullptr) const;
  // Snapped to the arc's start, else to its end.
  PolyArc SnapToArc(const Arc& arc, const Unit& accuracy, bool* changed = nullptr) const;
  // Snapped to each arc in turn, both ways round.
  PolyArc SnapToArcs(const std::vector<Arc>& arcs, const Unit& accuracy, bool* changed = nullptr) const;
  // Edges equal within the accuracy to an earlier one (either way round)
  // replaced by it, and their neighbours stretched to meet them exactly.
  OptionalValue_T<PolyArc> CleanUpEdges(const Unit& accuracy) const;
  // Runs of edges that are straight within the accuracy merged into chords
  // and spikes removed; curved edges and the listed ones (equal within the
  // listing accuracy, either way round) stay. Without listed edges a contour
  // within the accuracy of one point becomes the closed one-point contour.
  OptionalValue_T<PolyArc> MergeAdjacentEdges(const Unit& accuracy, const std::vector<Arc>* listed = nullptr,
                                              const Unit& listing_accuracy = k_NullUnit) const;
  OptionalValue_T<PolyArc> MergeAdjacentEdges(const Unit& accuracy, const std::vector<Arc>& listed,
                                              const Unit& listing_accuracy) const {
    return MergeAdjacentEdges(accuracy, &listed, listing_accuracy);
  }

  // Stored form.
  bool WriteToBlock(io::CBlock& block) const;
  io::ReadError ReadFromBlock(const io::CBlock& block);
  io::ReadError ReadFromBlock(const io::CBlock& parent, const AString& name);

  const RefCounter_T<AvlPolyArcImplementation>& GetImplementation() const { return m_ImplRefCounter; }

private:
  friend class AvlPolyArcImplementation::Iterator;

  RefCounter_T<AvlPolyArcImplementation> m_ImplRefCounter;
  mutable RefCounter_T<AvlPolyArcImplementation::Iterator> m_EndRefCounter;
};

inline Box GetBox_G(const PolyArc& p) { return p.GetBBox(); }

}  // namespace geom

// Intersection records, splitting at crossings and validity of contours.
#include "math/geometry/PolyArcIntersection.h"

