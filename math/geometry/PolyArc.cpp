// PolyArc: handle, edge store, edge iteration, construction, changed copies,
// area, orientation and stored form.
#include "math/geometry/PolyArc.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "host/plinth/ChunkCache.h"
#include "host/plinth/QuoDebug.h"
#include "math/geometry/CircleSlice.h"
#include "math/geometry/ContourProbe.h"
#include "math/geometry/GeomDump.h"
#include "math/geometry/Line.h"
#include "math/geometry/Transformation.h"
#include "math/geometry/Triangle.h"

namespace geom {

using Impl = AvlPolyArcImplementation;
using State = AvlPolyArcImplementation::Iterator;

// Edge store

namespace {

// Puts edges one after another into a block.
struct EdgeWriter {
  // The next free slot of raw memory. Nothing here checks the room left, so a fill must not put
  // more edges than the block was allocated for.
  Arc* out;
  void operator()(const Arc& edge) { new (out++) Arc(edge); }
  // Nothing to wait for; it is here so that this type can also stand in for the streaming writer
  // where there is no SSE2.
  static void Finish() {}
};

// Puts edges into a block far larger than the caches with streaming stores,
// which write whole lines to memory without reading them first: a plain
// store reads every line of the block before writing it, and that read is
// what a fill of such a block waits for (a fifth of the time of a million
// straight edges). The edges are not left in the caches, where a block of
// that size would not stay anyway. Other machines write plainly.
#if defined(__SSE2__)
struct StreamingEdgeWriter {
  // Three copies of 16 bytes move a whole edge only at this size, and raw bytes may replace its
  // constructor only for a trivially copyable type.
  static_assert(sizeof(Arc) == 48 && std::is_trivially_copyable_v<Arc>, "an edge is three 16-byte parts");
  Arc* out;  // 16-byte aligned (a large block is aligned to a huge page)
  void operator()(const Arc& edge) {
    const auto* from = reinterpret_cast<const __m128i*>(&edge);
    auto* to = reinterpret_cast<__m128i*>(out++);
    // The streaming store demands an aligned target, while the edge being read may lie anywhere,
    // hence the unaligned load. As an edge takes 48 bytes, a multiple of 16, every later slot is
    // aligned if the first one is.
    _mm_stream_si128(to, _mm_loadu_si128(from));
    _mm_stream_si128(to + 1, _mm_loadu_si128(from + 1));
    _mm_stream_si128(to + 2, _mm_loadu_si128(from + 2));
  }
  // Streaming stores are ordered only by a fence: the store is read after it.
  static void Finish() { _mm_sfence(); }
};
#else
using StreamingEdgeWriter = EdgeWriter;
#endif

}  // namespace

// A block far larger than the caches, up to the largest the chunk shelf keeps
// among others (plinth::k_ChunkShelfBytes). Measured here, streaming stores
// filled a million edges (48 MB) 25% faster than plain ones and three
// million 15% faster, while ten million (480 MB, the one chunk the shelf
// keeps beyond that) filled 10 to 25% faster with plain ones. The block is
// aligned to a huge page; the check of alignment only keeps the streaming
// stores safe.
bool AvlPolyArcImplementation::EdgeStore::IsStreamed() const {
  return m_BlockBytes >= k_LargeStoreBytes && m_BlockBytes <= plinth::k_ChunkShelfBytes &&
         reinterpret_cast<std::uintptr_t>(m_Data) % 16 == 0;
}

// Allocates room for n edges and lets the fill put them there. The fill is compiled for both
// writers, so it has to take the writer by a generic reference. The writer advances its own copy
// of the pointer, and m_Data stays at the start of the block.
template <class Fill>
AvlPolyArcImplementation::EdgeStore::EdgeStore(std::size_t n, const Fill& fill) {
  Allocate(n);
  if (IsStreamed()) {
    StreamingEdgeWriter put{m_Data};
    fill(put);
    put.Finish();
  } else {
    EdgeWriter put{m_Data};
    fill(put);
  }
}

AvlPolyArcImplementation::EdgeStore::EdgeStore(std::span<const Arc> edges)
    : EdgeStore(edges.size(), [&](auto& put) {
        for (const Arc& e : edges) put(e);
      }) {}

void AvlPolyArcImplementation::EdgeStore::Allocate(std::size_t n) {
  static_assert(std::is_trivially_destructible_v<Arc>, "a store's block is freed without destroying its edges");
  m_Size = n;
  if (n == 0) return;
  // The size is kept because the destructor picks the way to free the block by the same
  // comparison.
  m_BlockBytes = n * sizeof(Arc);
  // Either way the memory comes back raw; the writers build the edges in it afterwards.
  void* block = m_BlockBytes >= k_LargeStoreBytes
                    ? plinth::GetShelfMemoryResource()->allocate(m_BlockBytes, alignof(Arc))
                    : ::operator new(m_BlockBytes);
  m_Data = static_cast<Arc*>(block);
}

// The choice has to mirror Allocate: a shelf block goes back to the shelf with the same size and
// alignment, a smaller one to operator delete. A store without edges holds no block.
AvlPolyArcImplementation::EdgeStore::~EdgeStore() {
  if (m_BlockBytes == 0) return;
  if (m_BlockBytes >= k_LargeStoreBytes) plinth::GetShelfMemoryResource()->deallocate(m_Data, m_BlockBytes, alignof(Arc));
  else ::operator delete(m_Data);
}

namespace {

// Shared by both checks, so that a broken join found while copying is reported in the same words
// as one found by IsPolyArcSequence_G.
constexpr const char* k_SequenceCheck = "IsPolyArcSequence_G (edges, mode)";

// Hands its argument back so that the check can run inside a member initialiser. An empty list
// passes without a check.
const std::vector<Arc>& CheckSequence(const std::vector<Arc>& edges, int mode) {
  if (!edges.empty()) QUO_ASSERT_TEXT(IsPolyArcSequence_G(edges, mode), k_SequenceCheck);
  return edges;
}

}  // namespace

// The joins are checked in the pass that copies the edges: a separate check
// would read a vector of millions of edges from memory twice.
AvlPolyArcImplementation::AvlPolyArcImplementation(int mode, const std::vector<Arc>& edges)
    : m_Mode(mode), m_Edges(edges.size(), [&](auto& put) {
        bool joined = true;
        const Point* end = nullptr;
        for (const Arc& e : edges) {
          // The comparison is exact: an edge ending at (1, 0) does not join one that starts at (1,
          // 1e-12). The first edge has nothing before it to meet.
          joined &= !end || *end == e.GetStart();
          put(e);
          // This points into the caller's vector and not into the new block, so the check does not
          // read back memory that is being streamed out.
          end = &e.GetEnd();
        }
        // A closed contour must also come back to its first start. Without edges the pointer is
        // still null, and there is nothing to check.
        if (mode == k_Closed && end) joined &= *end == edges.front().GetStart();
        QUO_ASSERT_TEXT(joined, k_SequenceCheck);
      }) {}

// The comma makes the check run before the vector is handed on to the store, while its edges are
// still there to read.
AvlPolyArcImplementation::AvlPolyArcImplementation(int mode, std::vector<Arc>&& edges)
    : m_Mode(mode), m_Edges((CheckSequence(edges, mode), std::move(edges))) {}

// The tree and the probe are built on demand and owned here; either may still be null, which
// delete accepts. The edge store is a member and so is destroyed after this body, later than both.
AvlPolyArcImplementation::~AvlPolyArcImplementation() {
  delete m_Tree.load(std::memory_order_acquire);
  delete m_Probe.load(std::memory_order_acquire);
}

// Returns the probe, or null when the caller has to answer by its own means. A closed contour gets
// a probe only after a number of questions, so that a few of them do not pay for building one. The
// call that brings the count to k_ProbeAfterQuestions builds it: with a limit of 8, seven calls
// would return null and the eighth would build. Open and empty contours get none and are not
// counted.
const ContourProbe* AvlPolyArcImplementation::GetPointProbe(const Unit& accuracy) const {
  const ContourProbe* probe = m_Probe.load(std::memory_order_acquire);
  if (!probe) {
    if (m_Mode != k_Closed || IsEmpty()) return nullptr;
    if (m_PointQuestions.fetch_add(1, std::memory_order_relaxed) + 1 < k_ProbeAfterQuestions) return nullptr;
    probe = BuildPointProbe(accuracy);
  }
  // The probe is built once, for the accuracy of the question that triggered it, and is not
  // replaced later. A question with an accuracy it does not serve gets null.
  return probe->Serves(accuracy) ? probe : nullptr;
}

const ContourProbe* AvlPolyArcImplementation::BuildPointProbe(const Unit& accuracy) const {
  std::lock_guard<std::mutex> lock(m_TreeMutex);
  // Two threads may both find no probe and come here; the second one to get the lock must take the
  // first one's probe, or that would be overwritten and leak.
  if (const ContourProbe* p = m_Probe.load(std::memory_order_acquire)) return p;
  const std::span<const Arc> edges = GetEdgeSpan();
  std::vector<Box> boxes;
  boxes.reserve(edges.size());
  for (const Arc& e : edges) boxes.push_back(e.GetBBox());
  auto* built = new ContourProbe(edges, boxes, accuracy);
  // The release store pairs with the acquire load in GetPointProbe, so a thread that sees the
  // pointer without the lock also sees the finished probe.
  m_Probe.store(built, std::memory_order_release);
  return built;
}

const AvlPolyArcImplementation::EdgeTree& AvlPolyArcImplementation::BuildTree() const {
  std::lock_guard<std::mutex> lock(m_TreeMutex);
  // Looked up again under the lock, since another thread may have built the tree while this one
  // waited.
  if (const EdgeTree* t = m_Tree.load(std::memory_order_acquire)) return *t;
  // Balanced from the sequence, boxes bottom-up; its nodes lie in sequence
  // order in one chunk.
  auto tree = std::make_unique<EdgeTree>(GetEdgeSpan());
  EdgeTree* built = tree.release();
  // The tree's root box is the box of the contour, so it is taken along unless FindBox has found
  // it by a scan. The box is written before its flag, and not again once the flag is set, because
  // the release store of the flag is what publishes it.
  if (!m_BoxKnown.load(std::memory_order_relaxed)) {
    m_Box = built->GetBBox();
    m_BoxKnown.store(true, std::memory_order_release);
  }
  // Stored last: whoever finds the tree can then count on the box being known as well, which
  // FindBox does after calling BuildTree.
  m_Tree.store(built, std::memory_order_release);
  return *built;
}

Box AvlPolyArcImplementation::UniteEdgeBoxes(std::span<const Arc> edges) {
  Box box;
  for (const Arc& e : edges) box = box.GetUnion(e.GetBBox());
  return box;
}

// A long contour gets its box from the tree, which is built for it and kept for later walks; a
// short one unites its edges' boxes and needs no tree. BuildTree takes m_TreeMutex itself, so the
// first branch has to return before the lock below, as the mutex cannot be locked twice by one
// thread.
const Box& AvlPolyArcImplementation::FindBox() const {
  if (GetCount() > k_ScanEdges) {
    BuildTree();
    return m_Box;
  }
  std::lock_guard<std::mutex> lock(m_TreeMutex);
  if (!m_BoxKnown.load(std::memory_order_relaxed)) {
    m_Box = UniteEdgeBoxes(GetEdgeSpan());
    m_BoxKnown.store(true, std::memory_order_release);
  }
  return m_Box;
}

// Tells whether a walk may run along the flat edges without building the tree: there must be few
// of them, and they must be all straight or just one. A negative curved count means not counted
// yet; the edges are then counted here once and the result is kept with the contour.
bool AvlPolyArcImplementation::IsScanned() const {
  const std::span<const Arc> edges = GetEdgeSpan();
  if (edges.size() > static_cast<std::size_t>(k_ScanEdges)) return false;
  std::int32_t curved = GetCurvedCount();
  if (curved < 0) {
    curved = 0;
    for (const Arc& e : edges) curved += e.GetHeight() == k_NullUnit ? 0 : 1;
    SetCurvedCount(curved);
  }
  return curved == 0 || edges.size() == 1;
}

// An end position has a contour and a tree but no current node, so it fails only the last of these
// tests.
bool State::IsDereferenceable() const {
  return m_ContainerPtr && !m_ContainerPtr->m_ImplRefCounter.IsNull() && m_Iterator.m_CurrentNode != nullptr;
}

namespace {

// Whether the box lies inside the other by more than any rounding of either.
bool IsWellInside(const Box& inner, const Box& outer) {
  // An empty box on either side settles nothing, so the caller goes on to the exact test.
  if (inner.IsEmpty() || outer.IsEmpty()) return false;
  const double x0 = inner.GetXRange().GetRawMin(), x1 = inner.GetXRange().GetRawMax();
  const double y0 = inner.GetYRange().GetRawMin(), y1 = inner.GetYRange().GetRawMax();
  // The margin grows with the coordinates and stays far above the rounding of doubles: for a box
  // from 0 to 100 on both axes it is 200 * 1e-9 = 2e-7. The tiny constant keeps it above zero for
  // a box that is just the origin.
  const double m = (std::fabs(x0) + std::fabs(x1) + std::fabs(y0) + std::fabs(y1)) * 1e-9 + 1e-290;
  return outer.GetXRange().GetRawMin() < x0 - m && outer.GetYRange().GetRawMin() < y0 - m &&
         outer.GetXRange().GetRawMax() > x1 + m && outer.GetYRange().GetRawMax() > y1 + m;
}

}  // namespace

// The exact test behind the tree's pruning by boxes. Mode 0 passes every edge, mode 1 the edges
// that meet the query box, and the remaining mode drops the edges that lie inside it.
bool State::PassesEdgeTest() const {
  if (!QUO_ASSERT(IsDereferenceable())) return false;
  const RangeFilter& f = m_Iterator.m_Filter;
  const Arc& edge = GetArc();
  switch (f.m_Mode) {
    case 0:
      return true;
    case 1:
      return MeetsBox(edge, f.m_QueryBox);
    default: {
      QUO_ASSERT_TEXT(f.m_Mode == base::k_SkipInside, "filter_mode == base::k_SkipInside");
      // The quick box (the chord's grown by the height) holds the exact box:
      // one well inside the query box settles it without the exact box.
      const Box quick = edge.GetBoundingBox();
      if (IsWellInside(quick, f.m_QueryBox)) return false;
      return edge.GetBBox().GetRelationTo(f.m_QueryBox, k_NullUnit) != k_ThisInsideOther;
    }
  }
}

bool State::MeetsBox(const Arc& edge, const Box& box) {
  // The quick box rules out distant edges at little cost, but an overlap alone does not prove a
  // meeting: the box of an edge from (0, 0) to (10, 10) holds the point (9, 1), which the edge
  // misses by far. The exact test follows for that reason.
  if (!edge.GetBoundingBox().OverlapsWith(box)) return false;
  return edge.IntersectsWith(box, k_NullUnit);
}

// Moves on until an edge passes or the end is reached, and stays put on an edge that passes
// already. GetEdgesBegin, EdgeWalk and operator++ call it because the tree's own step judges only
// by boxes.
void State::SkipFailingEdges() {
  while (m_Iterator.m_CurrentNode && !PassesEdgeTest()) ++m_Iterator;
}

// The end has the number of edges as its index, one past the last edge, which is what puts it
// after them in operator<. Without a tree the answer is 0.
std::int32_t State::GetIndex() const {
  if (m_Iterator.m_CurrentNode) return m_Iterator.m_CurrentNode->GetIndex();
  return m_Iterator.m_TreePtr ? m_Iterator.m_TreePtr->GetCount() : 0;
}

// Edge iterator

const Arc& PolyArc::EdgeIterator::operator*() const {
  // The operator returns a reference, so even a reported misuse needs something lasting to refer
  // to; this blank edge serves for that.
  static const Arc s_none;
  if (!QUO_ASSERT(!m_ImplRefCounter.IsNull())) return s_none;
  if (!QUO_ASSERT_TEXT(m_ImplRefCounter->IsDereferenceable(), "IsDereferenceable()")) return s_none;
  return m_ImplRefCounter->GetArc();
}

PolyArc::EdgeIterator& PolyArc::EdgeIterator::operator++() {
  if (!QUO_ASSERT(!m_ImplRefCounter.IsNull())) return *this;
  // At the end there is nowhere to go; returning here also avoids parting a shared state for
  // nothing.
  if (!m_ImplRefCounter->m_Iterator.m_CurrentNode) return *this;
  // Copies of an iterator share one state. It has to be parted before the step, or every copy
  // would move along, such as the result that GetNearestEdge keeps while its walk goes on.
  m_ImplRefCounter.MakeUnique();
  ++m_ImplRefCounter->m_Iterator;
  m_ImplRefCounter->SkipFailingEdges();
  return *this;
}

// Changes the box for the steps to come and does not test the edge the iterator stands on. Copies
// that share the state keep their old box.
void PolyArc::EdgeIterator::SetFilterBox(const Box& box) {
  if (!QUO_ASSERT(!m_ImplRefCounter.IsNull())) return;
  m_ImplRefCounter.MakeUnique();
  m_ImplRefCounter->m_Iterator.SetQueryBox(box);
}

// Leaves this iterator where it is and returns a new one at the following edge. On a closed
// contour the last edge is followed by the first, so in a square the edge after index 3 is index
// 0; on an open one the end follows.
PolyArc::EdgeIterator PolyArc::EdgeIterator::GetNext() const {
  if (!QUO_ASSERT(!m_ImplRefCounter.IsNull())) return EdgeIterator();
  const State& s = *m_ImplRefCounter;
  if (!QUO_ASSERT_TEXT(s.IsDereferenceable(), "IsDereferenceable()")) return *this;
  auto* next = new State(s);
  AvlNode* n = Impl::EdgeTree::FindNext(s.m_Iterator.m_Filter, s.m_Iterator.m_CurrentNode);
  // The wrap goes to Begin(), the first edge of the whole sequence, and does not look for the
  // first one that suits the filter.
  if (!n && s.m_ContainerPtr->GetOpenClosed() == k_Closed) {
    next->m_Iterator = s.m_Iterator.m_TreePtr ? static_cast<const Impl::EdgeTree*>(s.m_Iterator.m_TreePtr)->Begin()
                                              : Impl::EdgeTree::Iterator();
  } else {
    next->m_Iterator.m_CurrentNode = n;
  }
  return EdgeIterator(next);
}

PolyArc::EdgeIterator PolyArc::EdgeIterator::GetPrevious() const {
  if (!QUO_ASSERT(!m_ImplRefCounter.IsNull())) return EdgeIterator();
  const State& s = *m_ImplRefCounter;
  if (!QUO_ASSERT_TEXT(s.m_ContainerPtr && !s.m_ContainerPtr->m_ImplRefCounter.IsNull(),
                       "m_ContainerPtr && !m_ContainerPtr->m_ImplRefCounter.IsNull()"))
    return *this;
  const Impl& data = *s.m_ContainerPtr->m_ImplRefCounter;
  const Impl::EdgeTree& tree = data.GetTree();
  const bool closed = data.GetMode() == k_Closed;
  auto* prev = new State(s);
  // The returned iterator takes the new state over at once, so the branches below need only set
  // the position and return.
  EdgeIterator ret(prev);
  AvlNode* cur = s.m_Iterator.m_CurrentNode;
  if (!cur) {
    // From the end: the last edge that passes the filter.
    prev->m_Iterator.m_CurrentNode = Impl::EdgeTree::FindLastInSubTree(s.m_Iterator.m_Filter, tree.GetRootNode());
    return ret;
  }
  // An open contour has nothing before its first edge: the misuse is reported and the end is
  // returned.
  if (!QUO_ASSERT_TEXT(closed || cur != tree.GetFirstNode(), "mode == k_Closed || m_Iterator != data.begin()")) {
    prev->m_Iterator.m_CurrentNode = nullptr;
    return ret;
  }
  AvlNode* p = Impl::EdgeTree::FindPrev(s.m_Iterator.m_Filter, cur);
  if (!p && closed) {
    // Backwards over the start of a closed contour comes the last edge of the whole sequence,
    // taken with a blank filter.
    prev->m_Iterator = Impl::EdgeTree::Iterator(&tree, tree.GetLastNode(), RangeFilter{});
  } else {
    prev->m_Iterator.m_CurrentNode = p;
  }
  return ret;
}

// A blank iterator gives -1, which sets it apart from an end, whose index is the number of edges.
std::int32_t PolyArc::EdgeIterator::GetIndex() const {
  if (m_ImplRefCounter.IsNull()) return -1;
  return m_ImplRefCounter->GetIndex();
}

bool operator==(const PolyArc::EdgeIterator& a, const PolyArc::EdgeIterator& b) {
  if (a.m_ImplRefCounter.m_DataPtr == b.m_ImplRefCounter.m_DataPtr) return true;
  if (a.m_ImplRefCounter.IsNull() || b.m_ImplRefCounter.IsNull()) return false;
  // Only the position counts, not the filter. A filtered walk can therefore be compared with the
  // unfiltered end: both have no node once the walk has run out.
  return a.m_ImplRefCounter->GetNode() == b.m_ImplRefCounter->GetNode();
}

bool operator<(const PolyArc::EdgeIterator& a, const PolyArc::EdgeIterator& b) {
  if (a == b) return false;
  // Blank iterators come before all others. Two blank ones have been found equal above, so here
  // only the first one is blank.
  if (a.m_ImplRefCounter.IsNull()) return true;
  if (b.m_ImplRefCounter.IsNull()) return false;
  // Indices can be compared only within one tree; two iterators of different contours are
  // reported.
  QUO_ASSERT_TEXT(a.m_ImplRefCounter->m_Iterator.m_TreePtr == b.m_ImplRefCounter->m_Iterator.m_TreePtr,
                  "m_TreePtr == to.m_TreePtr");
  return a.GetIndex() < b.GetIndex();
}

// Handle

PolyArc::PolyArc(int mode) : m_ImplRefCounter(new Impl(mode)) {}

PolyArc::PolyArc(int mode, const std::vector<Arc>& edges) : m_ImplRefCounter(new Impl(mode, edges)) {}

PolyArc::PolyArc(int mode, std::vector<Arc>&& edges) : m_ImplRefCounter(new Impl(mode, std::move(edges))) {}

// A closed contour of one edge needs a way back when the ends differ, so (0, 0) to (5, 0) gets its
// own reverse as a second edge. An edge that ends where it starts, such as a full circle, closes
// by itself.
static std::vector<Arc> OneArcEdges(int mode, const Arc& edge) {
  if (mode != k_Closed || edge.GetStart() == edge.GetEnd()) return {edge};
  return {edge, edge.GetReversed()};
}

PolyArc::PolyArc(int mode, const Arc& edge) : PolyArc(mode, OneArcEdges(mode, edge)) {}

// The edges of the vertices: one from each to the next, and back to the
// first when closed (unless the last vertex is the first) or a single one.
static Impl* VertexStore(int mode, const std::vector<Point>& vertices) {
  const std::size_t n = vertices.size();
  if (!QUO_ASSERT_TEXT(n > 0, "vertices.size() > 0")) return new Impl(mode);
  // A closed triangle given by 3 vertices gets 2 + 1 = 3 edges. With its first vertex repeated at
  // the end it has 4 vertices and no edge back, again 3 edges. A single vertex gets one edge from
  // the point to itself, in either mode.
  const bool back = (mode == k_Closed && vertices.back() != vertices.front()) || n == 1;
  // The edges share their end points by construction.
  return new Impl(mode, n - 1 + (back ? 1 : 0), [&](auto& put) {
    // The number of puts must match the count given above, because the block has room for just
    // that many.
    for (std::size_t i = 1; i < n; ++i) put(Arc(vertices[i - 1], vertices[i]));
    if (back) put(Arc(vertices.back(), vertices.front()));
  }, Impl::StraightEdges{});
}

PolyArc::PolyArc(int mode, const std::vector<Point>& vertices) : m_ImplRefCounter(VertexStore(mode, vertices)) {}

PolyArc::PolyArc(int mode, const std::vector<Segment>& segments) : PolyArc(mode, ToArcSequence_G(segments)) {}

PolyArc::PolyArc(int mode, const Segment& segment) : PolyArc(mode, Arc(segment, k_NullUnit)) {}

PolyArc::PolyArc(int mode, const Point& point) : PolyArc(mode, Arc(Segment(point), k_NullUnit)) {}

static PolyArc CircleContour(const Circumference& circle, int cw_ccw, const Azimuth& start) {
  Point centre;
  // A circle that is only a point has no arc to go round, so the contour becomes one edge at its
  // centre.
  if (circle.IsPoint(k_NullUnit, &centre)) return PolyArc(k_Closed, centre);
  return PolyArc(k_Closed, Arc(circle, start, cw_ccw));
}

PolyArc::PolyArc(const Circumference& circle, int cw_ccw, const Azimuth& start)
    : PolyArc(CircleContour(circle, cw_ccw, start)) {}

// Shares the store but not the cached end state, because that state points back to the handle it
// was made for.
PolyArc::PolyArc(const PolyArc& other) : m_ImplRefCounter(other.m_ImplRefCounter) {}

PolyArc& PolyArc::operator=(const PolyArc& other) {
  // Covers self-assignment and two handles on one store; the cached end is still right then and is
  // kept.
  if (this == &other || m_ImplRefCounter.m_DataPtr == other.m_ImplRefCounter.m_DataPtr) return *this;
  // The cached end state walks the old store, which may go away with it.
  m_EndRefCounter = RefCounter_T<State>();
  m_ImplRefCounter = other.m_ImplRefCounter;
  return *this;
}

PolyArc::~PolyArc() {
  // The end state goes first, since it points into the tree that the store owns and may be about
  // to delete.
  m_EndRefCounter = RefCounter_T<State>();
  m_ImplRefCounter = RefCounter_T<Impl>();
}

int PolyArc::GetOpenClosed() const {
  if (!QUO_ASSERT(!m_ImplRefCounter.IsNull())) return k_Open;
  return m_ImplRefCounter->GetMode();
}

int PolyArc::size() const { return m_ImplRefCounter.IsNull() ? 0 : m_ImplRefCounter->GetCount(); }

bool PolyArc::empty() const { return m_ImplRefCounter.IsNull() || m_ImplRefCounter->IsEmpty(); }

int PolyArc::GetVertexCount() const {
  if (empty()) return 0;
  // An open contour of 3 edges has 4 vertices; a closed one has 3, as its last edge ends at the
  // first vertex.
  return size() + (GetOpenClosed() == k_Open ? 1 : 0);
}

Point PolyArc::GetFirstVertex() const {
  if (!QUO_ASSERT(!empty())) return Point();
  return m_ImplRefCounter->GetEdgeSpan().front().GetStart();
}

Point PolyArc::GetLastVertex() const {
  if (!QUO_ASSERT(!empty())) return Point();
  return m_ImplRefCounter->GetEdgeSpan().back().GetEnd();
}

Box PolyArc::GetBBox() const { return m_ImplRefCounter.IsNull() ? Box() : m_ImplRefCounter->GetBox(); }

std::vector<Arc> PolyArc::GetEdges() const {
  if (empty()) return {};
  const std::span<const Arc> edges = m_ImplRefCounter->GetEdgeSpan();
  return std::vector<Arc>(edges.begin(), edges.end());
}

Unit PolyArc::GetLength() const {
  Unit len;
  if (empty()) return len;
  m_ImplRefCounter->ForEachEdge([&](const Arc& a) { len += a.GetLength(); });
  return len;
}

bool PolyArc::operator==(const PolyArc& o) const {
  if (m_ImplRefCounter.m_DataPtr == o.m_ImplRefCounter.m_DataPtr) return true;
  if (m_ImplRefCounter.IsNull() || o.m_ImplRefCounter.IsNull()) return false;
  return *m_ImplRefCounter == *o.m_ImplRefCounter;
}

bool PolyArc::IsEqualTo(const PolyArc& o, const Unit& accuracy) const {
  if (*this == o) return true;
  if (!GetBBox().IsEqualTo(o.GetBBox(), accuracy)) return false;
  if (size() != o.size()) return false;
  const std::vector<Arc> a = GetEdges(), b = o.GetEdges();
  // Edges are compared place by place, so the same closed contour started at another vertex does
  // not count as equal.
  for (size_t i = 0; i < a.size(); ++i) {
    if (!a[i].IsEqualTo(b[i], accuracy)) return false;
  }
  return true;
}

// Edge walks

PolyArc::EdgeIterator PolyArc::GetEdgesBegin(int filter_mode, const Box& filter_box) const {
  auto* state = new State();
  EdgeIterator ret(state);
  state->m_ContainerPtr = this;
  state->m_Iterator.m_Filter = RangeFilter{filter_box, filter_mode};
  // Without a store the iterator keeps its contour and filter but has no node, so it compares
  // equal to the end.
  if (m_ImplRefCounter.IsNull()) return ret;
  const Impl::EdgeTree& tree = m_ImplRefCounter->GetTree();
  state->m_Iterator = tree.BeginInBox(filter_box, filter_mode);
  // The tree stops at the first edge its boxes admit, which may still fail the exact test.
  state->SkipFailingEdges();
  return ret;
}

PolyArc::EdgeWalk::EdgeWalk(const PolyArc& pa, int filter_mode, const Box& filter_box) {
  // As GetEdgesBegin, without the shared heap state.
  m_State.m_ContainerPtr = &pa;
  m_State.m_Iterator.m_Filter = RangeFilter{filter_box, filter_mode};
  if (pa.m_ImplRefCounter.IsNull()) return;
  const Impl& impl = *pa.m_ImplRefCounter;
  // The scan spares short straight contours the building of a tree. It is limited to modes 0 and 1
  // because ScanOn tests nothing but the meeting with the box. The walk holds plain pointers to
  // the contour and its edges, so both must outlive it.
  if ((filter_mode == 0 || filter_mode == 1) && impl.IsScanned()) {
    const std::span<const Arc> edges = impl.GetEdgeSpan();
    m_Scan = true;
    m_At = edges.data();
    m_End = edges.data() + edges.size();
    ScanOn();
    return;
  }
  m_State.m_Iterator = impl.GetTree().BeginInBox(filter_box, filter_mode);
  m_State.SkipFailingEdges();
}

void PolyArc::EdgeWalk::Next() {
  if (m_Scan) {
    // At the end a further step does nothing, in the scan as in the tree walk below.
    if (m_At == m_End) return;
    ++m_At;
    ScanOn();
    return;
  }
  if (!m_State.m_Iterator.m_CurrentNode) return;
  ++m_State.m_Iterator;
  m_State.SkipFailingEdges();
}

void PolyArc::EdgeWalk::ScanOn() {
  const RangeFilter& f = m_State.m_Iterator.m_Filter;
  // Mode 0 takes every edge, so the one just reached will do.
  if (f.m_Mode == 0) return;
  // A curved edge (the only one of its contour) also by its box, as its
  // index node is reached.
  while (m_At != m_End && !(State::MeetsBox(*m_At, f.m_QueryBox) &&
                            (m_At->GetHeight() == k_NullUnit || m_At->GetBBox().OverlapsWith(f.m_QueryBox))))
    ++m_At;
}

PolyArc::EdgeIterator PolyArc::GetEdgesEnd() const {
  // Built on the stack for the comparison, so that a loop which asks for the end at every turn
  // allocates a shared state only when the cached one no longer fits.
  State fresh;
  if (!m_ImplRefCounter.IsNull()) fresh = State(this, m_ImplRefCounter->GetTree().End());
  // A cached state stays valid while it walks this handle's current store.
  if (!m_EndRefCounter.IsNull() && m_EndRefCounter->GetNode() == fresh.GetNode() &&
      m_EndRefCounter->m_Iterator.m_TreePtr == fresh.m_Iterator.m_TreePtr &&
      m_EndRefCounter->m_ContainerPtr == fresh.m_ContainerPtr) {
    EdgeIterator ret;
    ret.m_ImplRefCounter = m_EndRefCounter;
    return ret;
  }
  // Iterators handed out earlier hold their own share of the old state, so replacing it here does
  // not disturb them.
  m_EndRefCounter = RefCounter_T<State>(new State(fresh));
  EdgeIterator ret;
  ret.m_ImplRefCounter = m_EndRefCounter;
  return ret;
}

PolyArc::EdgeIterator PolyArc::GetLastEdge() const {
  if (m_ImplRefCounter.IsNull()) return EdgeIterator(new State());
  const Impl::EdgeTree& tree = m_ImplRefCounter->GetTree();
  QUO_ASSERT(!empty());
  return EdgeIterator(new State(this, Impl::EdgeTree::Iterator(&tree, tree.GetLastNode(), RangeFilter{})));
}

PolyArc::EdgeIterator PolyArc::GetNearestEdge(const Point& p) const {
  Unit best = k_InfiniteUnit;
  // This stays the answer if no edge comes nearer than infinity; for a contour without edges it
  // equals the end.
  EdgeIterator result = GetEdgesBegin(0, k_BigBox);
  EdgeIterator end = GetEdgesEnd();
  for (EdgeIterator it = GetEdgesBegin(1, Box(p, best * 2.0, best * 2.0)); it != end; ++it) {
    const Unit d = it->GetDistanceTo(p, best);
    // The test is strict, so of several equally near edges the first one met is kept.
    if (d < best) {
      result = it;
      if (d == k_NullUnit) break;
      best = d;
      // An edge nearer than the best so far has to enter this box: with a best of 3 about (10, 10)
      // it runs from 7 to 13 on both axes. Later edges outside it are passed over.
      it.SetFilterBox(Box(p, best * 2.0, best * 2.0));
    }
  }
  return result;
}

PolyArc PolyArc::GetSubPolyArc(const EdgeIterator& first, const EdgeIterator& last) const {
  if (!QUO_ASSERT(!empty())) return PolyArc(k_Open);
  // The whole of an open contour is asked for, so the store is shared and no edge is copied.
  if (GetOpenClosed() == k_Open && first == GetEdgesBegin(0, k_BigBox) && last == GetEdgesEnd()) return *this;
  std::vector<Arc> edges;
  if (first.m_ImplRefCounter.IsNull()) return PolyArc(k_Open);
  const Impl::EdgeTree& tree = m_ImplRefCounter->GetTree();
  AvlNode* stop = last.m_ImplRefCounter.IsNull() ? nullptr : last.m_ImplRefCounter->GetNode();
  // Takes the edges from the first up to but not including the last, with a blank filter, so a
  // filter in either iterator leaves no gaps. The walk does not wrap: if the last lies before the
  // first, it runs to the end of the sequence.
  for (Impl::EdgeTree::Iterator it(&tree, first.m_ImplRefCounter->GetNode(), RangeFilter{});
       it.m_CurrentNode && it.m_CurrentNode != stop; ++it)
    edges.push_back(*it);
  return PolyArc(k_Open, edges);
}

void PolyArc::DebugDump(const std::wstring& title) const {
  if (!IsGeomDumpOn_G()) return;
  if (!title.empty()) QuoDebug(0, L"%s", AString(title));
  int i = 1;
  for (const Arc& a : GetEdges()) {
    DebugDump_G(AString::Formatted(L"      Arc Edge%d:\n", i++).str(), a);
  }
}

// Changed copies

template <class Map>
static PolyArc MapEdges_T(const PolyArc& pa, Map map) {
  std::vector<Arc> edges = pa.GetEdges();
  // An edge's end and the next one's start are mapped separately, so the mapping must send equal
  // points to exactly equal points. Otherwise the edges no longer join, and the constructor below
  // reports it.
  for (Arc& a : edges) a = map(a);
  return PolyArc(pa.GetOpenClosed(), std::move(edges));
}

PolyArc PolyArc::GetReversed() const {
  if (empty()) return *this;
  return PolyArc(GetOpenClosed(), ReversePolyArcSequence_G(GetEdges()));
}

PolyArc PolyArc::GetTranslated(const Vector& v) const {
  // With nothing to move, the returned contour shares this store.
  if (empty() || v.IsNull()) return *this;
  return MapEdges_T(*this, [&](const Arc& a) { return a + v; });
}

PolyArc PolyArc::GetRotated(const Rotation& r) const {
  if (empty() || r.m_Angle == k_Angle_0) return *this;
  return MapEdges_T(*this, [&](const Arc& a) { return a.GetRotated(r); });
}

PolyArc PolyArc::GetScaled(const Scaling& s) const {
  if (empty() || s.m_Factor == 1.0) return *this;
  return MapEdges_T(*this, [&](const Arc& a) { return a.GetScaled(s); });
}

PolyArc PolyArc::GetTransformed(const Transformation& t) const {
  if (empty() || t.IsIdentity()) return *this;
  return MapEdges_T(*this, [&](const Arc& a) { return a.GetTransformed(t); });
}

PolyArc PolyArc::GetMirrored(const Line& line) const {
  if (m_ImplRefCounter.IsNull()) return *this;
  return MapEdges_T(*this, [&](const Arc& a) { return a.GetMirrored(line); });
}

PolyArc PolyArc::GetRounded(const Unit& c) const {
  // A negative step is reported and, like a step of zero, leaves the contour unchanged.
  if (!QUO_ASSERT(c >= k_NullUnit) || c == k_NullUnit || empty()) return *this;
  return MapEdges_T(*this, [&](const Arc& a) { return a.RoundTo(c); });
}

// The edge moved to end at `to`, keeping its start and its height; an edge
// that already ends there stays as it is, and one whose new chord closes on
// itself becomes the full circle of its old circle (a straight one a point).
static Arc StretchEdgeTo(const Arc& edge, const Point& to) {
  if (edge.GetEnd() == to) return edge;
  const Point& start = edge.GetStart();
  if (start == to && edge.GetHeight() != k_NullUnit) {
    const Circumference c = edge.GetCircumference();
    const Unit d = c.GetRadius() * 2.0;
    // The chord is a single point, so the height is the whole diameter and its sign gives the
    // sense: a counterclockwise circle of radius 5 gets -10. Such a chord has no direction of its
    // own, and the azimuth towards the centre supplies one.
    return Arc(Segment(start), edge.IsCCW() ? -d : d, (c.GetCenter() - start).GetAzimuth());
  }
  // Keeping the height while the chord changes alters the radius: a chord of 8 with height 2 has
  // radius 5, a chord of 6 with the same height 3.25.
  return Arc(Segment(start, to), edge.GetHeight());
}

PolyArc PolyArc::Append(const PolyArc& other) const {
  if (!QUO_ASSERT_TEXT(GetOpenClosed() != k_Closed && other.GetOpenClosed() != k_Closed,
                       "!\"Cannot append to closed polyarc!\""))
    return *this;
  // Both empty cases have to leave before back() and GetFirstVertex() are used, which need an
  // edge.
  if (empty()) return other;
  if (other.empty()) return *this;
  std::vector<Arc> edges = GetEdges();
  // A gap is closed by moving the end of the last edge, not by adding one: (0, 0) to (5, 0),
  // followed by a contour that starts at (6, 1), becomes (0, 0) to (6, 1). The edge counts simply
  // add up.
  edges.back() = StretchEdgeTo(edges.back(), other.GetFirstVertex());
  const std::vector<Arc> more = other.GetEdges();
  edges.insert(edges.end(), more.begin(), more.end());
  return PolyArc(k_Open, std::move(edges));
}

PolyArc PolyArc::Close() const {
  if (GetOpenClosed() == k_Closed) return *this;
  if (empty()) return PolyArc(k_Closed);
  std::vector<Arc> edges = GetEdges();
  // The last edge is moved here too, and its old end is lost: the open path (0, 0), (4, 0), (4, 3)
  // closes into (0, 0) to (4, 0) and back. To keep the last vertex, a caller has to add the
  // closing edge first.
  edges.back() = StretchEdgeTo(edges.back(), edges.front().GetStart());
  return PolyArc(k_Closed, std::move(edges));
}

// Measures

Area PolyArc::GetSignedArea() const {
  QUO_ASSERT(GetOpenClosed() == k_Closed);
  if (!QUO_ASSERT(!empty())) return k_Area_0;
  // The triangles (p0, start, end) summed over the flat edge vector in four
  // independent sums, so that the additions do not wait on one another, plus
  // the circle slices of the curved edges. A contour known to be straight
  // skips the look at each edge's height.
  const Impl& impl = *m_ImplRefCounter;
  const std::span<const Arc> edges = impl.GetEdgeSpan();
  const Arc* a = edges.data();
  const std::size_t n = edges.size();
  // Coordinates are taken from the first vertex, which keeps the products small and spares digits
  // for a contour far from the origin.
  const double x0 = a[0].GetStart().m_X, y0 = a[0].GetStart().m_Y;
  const auto cross = [x0, y0](const Arc& e) {
    const Point& s = e.GetStart();
    const Point& t = e.GetEnd();
    // Twice the signed area of one triangle. For the square (0, 0), (2, 0), (2, 2), (0, 2) the
    // four edges give 0, 4, 4 and 0; half of 8 is the area 4, positive because the square runs
    // counterclockwise.
    return (s.m_X - x0) * (t.m_Y - y0) - (s.m_Y - y0) * (t.m_X - x0);
  };
  double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  std::size_t i = 0;
  // A count not yet known is negative, so it goes to the loops below, which look at every height.
  if (impl.GetCurvedCount() == 0) {
    for (; i + 4 <= n; i += 4) {
      s0 += cross(a[i]);
      s1 += cross(a[i + 1]);
      s2 += cross(a[i + 2]);
      s3 += cross(a[i + 3]);
    }
    // The up to three edges left over from the steps of four.
    for (; i < n; ++i) s0 += cross(a[i]);
    return Area(((s0 + s1) + (s2 + s3)) * 0.5);
  }
  double slices = 0;
  std::int32_t curved = 0;
  const auto slice = [&slices, &curved](const Arc& e) {
    if (e.GetHeight() == k_NullUnit) return;
    slices += CircleSlice(e).GetArea().GetValue();
    ++curved;
  };
  for (; i + 4 <= n; i += 4) {
    s0 += cross(a[i]);
    s1 += cross(a[i + 1]);
    s2 += cross(a[i + 2]);
    s3 += cross(a[i + 3]);
    slice(a[i]);
    slice(a[i + 1]);
    slice(a[i + 2]);
    slice(a[i + 3]);
  }
  for (; i < n; ++i) {
    s0 += cross(a[i]);
    slice(a[i]);
  }
  // Kept for later: if no curved edge was found, the next call takes the short loop, and IsScanned
  // need not count.
  impl.SetCurvedCount(curved);
  return Area(((s0 + s1) + (s2 + s3)) * 0.5 + slices);
}

int PolyArc::GetOrientation() const {
  QUO_ASSERT(GetOpenClosed() == k_Closed);
  if (!QUO_ASSERT(!empty())) return 2;
  const Area a = GetSignedArea();
  if (a > k_Area_0) return k_CCW;
  if (a < k_Area_0) return k_CW;
  // Neither sense: the area is exactly zero, as for a straight edge and its reverse.
  return 2;
}

bool PolyArc::IsCircumference(const Unit& accuracy, Circumference* out) const {
  if (empty()) return false;
  const std::vector<Arc> edges = GetEdges();
  // A single edge answers for itself, and the accuracy plays no part.
  if (edges.size() == 1) return edges.front().IsCircumference(out);
  // An open contour may still be a circle, provided it comes back to its start within the
  // accuracy.
  if (GetOpenClosed() == k_Open && !GetFirstVertex().IsEqualTo(GetLastVertex(), accuracy)) return false;
  const Arc& first = edges.front();
  if (first.GetHeight() == k_NullUnit) return false;
  const bool ccw = first.IsCCW();
  const Circumference c = first.GetCircumference();
  // The first edge sets the circle, and the others must have its sense and, within the accuracy,
  // its centre and radius. Comparing with the first edge and not with the neighbour keeps small
  // differences from adding up along the contour.
  for (size_t i = 1; i < edges.size(); ++i) {
    const Arc& e = edges[i];
    if (e.GetHeight() == k_NullUnit || e.IsCCW() != ccw) return false;
    const Circumference ci = e.GetCircumference();
    if (!ci.GetCenter().IsEqualTo(c.GetCenter(), accuracy)) return false;
    if (!ci.GetRadius().IsEqualTo(c.GetRadius(), accuracy)) return false;
  }
  if (out) *out = c;
  return true;
}

int PolyArc::GetArcEdgeCount() const {
  int n = 0;
  if (empty()) return n;
  m_ImplRefCounter->ForEachEdge([&](const Arc& e) { n += e.IsSegment(k_NullUnit) ? 0 : 1; });
  return n;
}

bool PolyArc::HasArcEdges() const {
  if (empty()) return false;
  // Walks the edges directly so that it can return at the first curved one.
  for (const Arc& e : m_ImplRefCounter->GetEdgeSpan()) {
    if (!e.IsSegment(k_NullUnit)) return true;
  }
  return false;
}

// Stored form

bool PolyArc::WriteToBlock(io::CBlock& block) const {
  // The form is the flag followed by a block "edges" with one "edge" in it for each edge;
  // ReadFromBlock looks for these same names.
  block << io::CNamed_value_manip<bool>(L"closed", GetOpenClosed() != k_Open);
  io::CBlock edges(L"edges");
  for (const Arc& e : GetEdges()) e.WriteToBlock(edges, L"edge");
  block << std::move(edges);
  return true;
}

// Everything is read into locals and checked first, and the contour is assigned only at the end,
// so a failed read leaves it as it was.
io::ReadError PolyArc::ReadFromBlock(const io::CBlock& block) {
  bool closed = false;
  io::CNamed_value_manip<bool> closed_value(L"closed", &closed);
  block >> closed_value;
  // The flag is required: without it there would be no telling whether the last edge has to meet
  // the first.
  if (closed_value.GetStatus() != io::k_Read) return io::k_BadValue;
  const io::CBlock* edges = io::FindBlockInBlock_G(block, L"edges");
  if (!edges) return io::k_BadValue;
  std::vector<Arc> arcs;
  arcs.reserve(edges->size());
  for (const auto& item : *edges) {
    const io::CBlock* sub = item->AsBlock();
    // One item that is not an edge block refuses the whole contour, since leaving it out would
    // break the chain. Case does not matter in the name.
    if (!sub || item->GetName().CompareNoCase(L"edge") != 0) return io::k_BadValue;
    Arc a;
    if (a.Read(*sub) != io::k_Read) return io::k_BadValue;  // also refuses non-finite numbers
    arcs.push_back(a);
  }
  const int mode = closed ? k_Closed : k_Open;
  // Edges that do not join would break the store's invariant and every walk
  // that relies on it.
  if (!IsPolyArcSequence_G(arcs, mode)) return io::k_BadValue;
  try {
    *this = PolyArc(mode, arcs);
  } catch (Exception e) {
    // Data the constructor rejects is answered like any other bad value; other exceptions go on to
    // the caller.
    if (e == k_InvalidData) return io::k_BadValue;
    throw;
  }
  return io::k_Read;
}

io::ReadError PolyArc::ReadFromBlock(const io::CBlock& parent, const AString& name) {
  const io::CBlock* sub = io::FindBlockInBlock_G(parent, name);
  // A block that is not there is told apart from one that is there but cannot be read.
  if (!sub) return io::k_Missing;
  return ReadFromBlock(*sub);
}

}  // namespace geom
