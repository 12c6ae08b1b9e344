// The shared store of the geometry collections (PolygonCollection,
// PolygonWithHolesCollection): a RangeAvlTree that is both the sequence of
// the elements and their box index, and the handle core that shares it
// copy-on-write.
//
//   PolygonCollection pc(std::vector<Polygon>{a, b, c});     // balanced, in order
//   for (auto it = pc.BeginInBox(1, query); it != pc.end(); ++it) Use(*it);
//
// Filter modes of a walk: 0 every element; 1 the elements that meet the query
// box (subtrees whose box misses it are skipped, and the element itself must
// meet the box: ElementMeetsBox_G); 2 (base::k_SkipInside) the elements whose
// box does not lie inside the query box. GetNext and GetPrevious step by the
// subtree boxes alone, without the element test.
//
// Lifetime: an iterator walks the store that was current when it was made
// and stays valid while that store lives (some copy of the collection holds
// it). It remembers the collection it came from only as an identity, which
// ModifyPolygon checks; it never reads through that pointer. The collections
// have no move operations: an rvalue is copied (the store is shared), so a
// collection returned by value keeps its store and the iterators into it.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "containers/RangeAvlTree.h"
#include "host/plinth/Assert.h"
#include "math/geometry/SettledCells.h"
#include "plinthutils/RefCounter_T.h"

namespace geom {

class Polygon;
class PolygonWithHoles;

// The sources the store's checks report, by element type: the collection
// implementation for the walk's own state, the collection for a caller's use
// of its iterators and positions.
template <class E>
inline constexpr const char* k_AvlImplementationSource = "math/geometry/AvlPolygonCollectionImplementation";
template <>
inline constexpr const char* k_AvlImplementationSource<PolygonWithHoles> =
    "math/geometry/AvlPolygonWithHolesCollectionImplementation";
template <class E>
inline constexpr const char* k_AvlCollectionSource = "math/geometry/PolygonCollection.cpp";
template <>
inline constexpr const char* k_AvlCollectionSource<PolygonWithHoles> = "math/geometry/PolygonWithHolesCollection.cpp";

// An element as the store keeps it: an element type that can keep its own
// box beside it (KeepBox) does so, so that the walks' element tests read no
// contour.
template <class E>
const E& StoredElement_T(const E& e, E& keep) {
  if constexpr (requires { keep.KeepBox(); }) {
    keep = e;
    keep.KeepBox();
    return keep;
  } else {
    return e;
  }
}

template <class E>
std::vector<E> StoredElements_T(const std::vector<E>& elements) {
  if constexpr (requires(E e) { e.KeepBox(); }) {
    std::vector<E> kept(elements);
    for (E& e : kept) e.KeepBox();
    return kept;
  } else {
    return elements;
  }
}

// The store: the elements in sequence order, with subtree boxes.
template <class E>
class AvlCollectionImplementation_T {
public:
  using Tree = RangeAvlTree<E>;

  AvlCollectionImplementation_T() = default;
  explicit AvlCollectionImplementation_T(const std::vector<E>& elements)
      : m_Polygons(StoredElements_T(elements), true) {}
  // Node-by-node copy: same sequence, shape and balance; boxes recomputed.
  // The copy is about to be edited, so it starts without a point grid.
  AvlCollectionImplementation_T(const AvlCollectionImplementation_T& o) : m_Polygons(o.m_Polygons) {}
  AvlCollectionImplementation_T& operator=(const AvlCollectionImplementation_T&) = delete;
  ~AvlCollectionImplementation_T() { delete m_PointGrid.load(std::memory_order_relaxed); }

  // A uniform grid over the set's box: each cell lists, in sequence order,
  // the elements whose box reaches into it. A query box that falls in one
  // cell meets only those elements, so the small-box questions (points)
  // read one short list in place of a tree walk, in the walk's own order.
  struct PointGrid {
    double m_X0 = 0, m_Y0 = 0, m_InvW = 0, m_InvH = 0;
    int m_Nx = 1, m_Ny = 1;
    // The set's box and its epsilon (the store does not change while its
    // grid lives).
    Box m_Bounds;
    Unit m_Epsilon;
    // An element with its box beside it: a point between the elements is
    // answered without touching any of them. Two cache lines, read together.
    struct alignas(64) Item {
      Item(const Box& box, const E* element) : m_Box(box), m_Element(element) {}
      // Copies are made while the grid is built, before anything is kept.
      Item(const Item& o) : m_Box(o.m_Box), m_Element(o.m_Element) {}
      Item& operator=(const Item& o) {
        m_Box = o.m_Box;
        m_Element = o.m_Element;
        return *this;
      }
      Box m_Box;
      const E* m_Element;

      // What the collection's point questions keep of the element between
      // questions (for regions: the settled cells of the probe the element
      // answered through, and the probe), so that a point the cells settle
      // is answered from the item and one cell byte. Valid while the grid
      // lives (no element changes meanwhile; what the element built stays
      // until it changes). Readers may run at once, and a kept record that
      // no longer serves may be replaced meanwhile: the fields are written
      // under a sequence count (odd while written), and a reader that sees
      // the count change treats the item as keeping nothing.
      bool GetKept(SettledCells& cells, const void*& source) const {
        const std::uint32_t version = m_Version.load(std::memory_order_acquire);
        if (version == 0 || (version & 1)) return false;
        cells.m_MinX = m_MinX.load(std::memory_order_relaxed);
        cells.m_MinY = m_MinY.load(std::memory_order_relaxed);
        cells.m_MaxX = m_MaxX.load(std::memory_order_relaxed);
        cells.m_MaxY = m_MaxY.load(std::memory_order_relaxed);
        cells.m_InverseX = m_InverseX.load(std::memory_order_relaxed);
        cells.m_InverseY = m_InverseY.load(std::memory_order_relaxed);
        cells.m_Columns = m_Columns.load(std::memory_order_relaxed);
        cells.m_Rows = m_Rows.load(std::memory_order_relaxed);
        cells.m_Cells = m_Cells.load(std::memory_order_relaxed);
        cells.m_Accuracy = m_Accuracy.load(std::memory_order_relaxed);
        source = m_Source.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        return m_Version.load(std::memory_order_relaxed) == version;
      }
      // Keeps these in place of what was kept, unless another question is
      // writing at the same time (then its record stands).
      void Keep(const SettledCells& cells, const void* source) const {
        std::uint32_t version = m_Version.load(std::memory_order_relaxed);
        if ((version & 1) || !m_Version.compare_exchange_strong(version, version + 1, std::memory_order_relaxed))
          return;
        std::atomic_thread_fence(std::memory_order_release);
        m_MinX.store(cells.m_MinX, std::memory_order_relaxed);
        m_MinY.store(cells.m_MinY, std::memory_order_relaxed);
        m_MaxX.store(cells.m_MaxX, std::memory_order_relaxed);
        m_MaxY.store(cells.m_MaxY, std::memory_order_relaxed);
        m_InverseX.store(cells.m_InverseX, std::memory_order_relaxed);
        m_InverseY.store(cells.m_InverseY, std::memory_order_relaxed);
        m_Columns.store(cells.m_Columns, std::memory_order_relaxed);
        m_Rows.store(cells.m_Rows, std::memory_order_relaxed);
        m_Cells.store(cells.m_Cells, std::memory_order_relaxed);
        m_Accuracy.store(cells.m_Accuracy, std::memory_order_relaxed);
        m_Source.store(source, std::memory_order_relaxed);
        m_Version.store(version + 2, std::memory_order_release);
      }

    private:
      // 0: nothing kept; odd: being written.
      mutable std::atomic<std::uint32_t> m_Version{0};
      mutable std::atomic<std::int32_t> m_Columns{0}, m_Rows{0};
      mutable std::atomic<double> m_MinX{0}, m_MinY{0}, m_MaxX{0}, m_MaxY{0}, m_InverseX{0}, m_InverseY{0};
      mutable std::atomic<const std::uint8_t*> m_Cells{nullptr};
      mutable std::atomic<double> m_Accuracy{0};
      mutable std::atomic<const void*> m_Source{nullptr};
    };
    std::vector<std::uint32_t> m_Start;  // m_Nx * m_Ny + 1 offsets into m_Items
    std::vector<Item> m_Items;

    int CellX(double x) const { return Clamp((x - m_X0) * m_InvW, m_Nx); }
    int CellY(double y) const { return Clamp((y - m_Y0) * m_InvH, m_Ny); }
    // The one cell holding the whole box, or -1 (the caller walks the tree).
    int CellOf(const Box& q) const {
      if (!std::isfinite(q.GetMinX()) || !std::isfinite(q.GetMaxX()) || !std::isfinite(q.GetMinY()) ||
          !std::isfinite(q.GetMaxY()))
        return -1;
      const int x = CellX(q.GetMinX());
      const int y = CellY(q.GetMinY());
      if (x != CellX(q.GetMaxX()) || y != CellY(q.GetMaxY())) return -1;
      return y * m_Nx + x;
    }

  private:
    // Monotonic in t, so an element box that overlaps a query box inside
    // one cell always lists in that cell.
    static int Clamp(double t, int n) {
      if (!(t > 0)) return 0;
      if (t >= n) return n - 1;
      return std::min(static_cast<int>(t), n - 1);
    }
  };

  // The set's point grid, built on the k_PointGridAfter-th question of a set
  // large enough to gain from it; null before that or when it cannot help.
  // Safe to call from several readers at once (one publication wins).
  const PointGrid* GetPointGrid() const {
    if (const PointGrid* g = m_PointGrid.load(std::memory_order_acquire)) return g;
    if (m_Polygons.GetCount() < k_PointGridMinElements) return nullptr;
    if (m_PointQuestions.fetch_add(1, std::memory_order_relaxed) + 1 < k_PointGridAfter) return nullptr;
    PointGrid* built = BuildPointGrid();
    if (!built) return nullptr;
    PointGrid* expected = nullptr;
    if (!m_PointGrid.compare_exchange_strong(expected, built, std::memory_order_acq_rel)) {
      delete built;
      return expected;
    }
    return built;
  }
  // Every edit drops the grid (the store is uniquely owned then).
  void DropPointGrid() {
    delete m_PointGrid.exchange(nullptr, std::memory_order_acq_rel);
    m_PointQuestions.store(0, std::memory_order_relaxed);
  }
  bool HasPointGrid() const { return m_PointGrid.load(std::memory_order_acquire) != nullptr; }
  // The grid if built (counts no question).
  const PointGrid* GetBuiltPointGrid() const { return m_PointGrid.load(std::memory_order_acquire); }

  static constexpr std::int32_t k_PointGridMinElements = 64;
  static constexpr int k_PointGridAfter = 16;

  Tree m_Polygons;

private:
  PointGrid* BuildPointGrid() const {
    const Box all = m_Polygons.GetBBox();
    const double w = all.GetMaxX() - all.GetMinX();
    const double h = all.GetMaxY() - all.GetMinY();
    if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0) || !(h > 0)) return nullptr;
    if (!(all.GetMagnitude() <= 1e300)) return nullptr;  // no grid (nor epsilon) that far out
    // About one cell per element, shaped like the set's box: an element
    // about as large as a cell lists in a few cells (each item is two
    // cache lines), and a point meets the few items of one cell.
    const double n = static_cast<double>(m_Polygons.GetCount());
    const double aspect = w / h;
    auto grid = new PointGrid;
    grid->m_Nx = static_cast<int>(std::clamp(std::sqrt(n * aspect), 1.0, 4096.0));
    grid->m_Ny = static_cast<int>(std::clamp(std::sqrt(n / aspect), 1.0, 4096.0));
    grid->m_Bounds = all;
    grid->m_Epsilon = all.GetEpsilon();
    grid->m_X0 = all.GetMinX();
    grid->m_Y0 = all.GetMinY();
    grid->m_InvW = grid->m_Nx / w;
    grid->m_InvH = grid->m_Ny / h;
    struct Span {
      const E* e;
      Box box;
      int x0, y0, x1, y1;
    };
    std::vector<Span> spans;
    spans.reserve(static_cast<size_t>(m_Polygons.GetCount()));
    const size_t cells = static_cast<size_t>(grid->m_Nx) * static_cast<size_t>(grid->m_Ny);
    std::vector<std::uint32_t> count(cells + 1, 0);
    for (auto it = m_Polygons.Begin(); it != m_Polygons.End(); ++it) {
      const E& e = *it;
      const Box b = e.GetBBox();
      if (b.IsEmpty()) continue;  // meets no query box
      if (!std::isfinite(b.GetMinX()) || !std::isfinite(b.GetMaxX()) || !std::isfinite(b.GetMinY()) ||
          !std::isfinite(b.GetMaxY())) {
        delete grid;
        return nullptr;
      }
      Span s{&e, b, grid->CellX(b.GetMinX()), grid->CellY(b.GetMinY()), grid->CellX(b.GetMaxX()),
             grid->CellY(b.GetMaxY())};
      for (int y = s.y0; y <= s.y1; ++y)
        for (int x = s.x0; x <= s.x1; ++x) ++count[static_cast<size_t>(y) * grid->m_Nx + x + 1];
      spans.push_back(s);
    }
    for (size_t c = 0; c < cells; ++c) count[c + 1] += count[c];
    grid->m_Items.assign(count[cells], typename PointGrid::Item(Box(), nullptr));
    grid->m_Start = count;
    for (const Span& s : spans)  // sequence order within each cell
      for (int y = s.y0; y <= s.y1; ++y)
        for (int x = s.x0; x <= s.x1; ++x) grid->m_Items[count[static_cast<size_t>(y) * grid->m_Nx + x]++] = typename PointGrid::Item(s.box, s.e);
    return grid;
  }

  mutable std::atomic<int> m_PointQuestions{0};
  mutable std::atomic<PointGrid*> m_PointGrid{nullptr};
};

// The element test of filter mode 1 for each element type (defined with the
// element types): the element meets the query box.
bool ElementMeetsBox_G(const class Polygon& p, const Box& query);
bool ElementMeetsBox_G(const class PolygonWithHoles& p, const Box& query);

template <class E>
bool ElementPassesFilter_T(const E& e, const RangeFilter& filter) {
  switch (filter.m_Mode) {
    case 0:
      return true;
    case 1: {
      const Box box = e.GetBBox();
      if (!box.OverlapsWith(filter.m_QueryBox)) return false;
      // An element inside the query box meets it (whole walks over k_BigBox).
      if ((box & filter.m_QueryBox) == box) return true;
      return ElementMeetsBox_G(e, filter.m_QueryBox);
    }
    default:
      QUO_ASSERT_TEXT_AT(k_AvlImplementationSource<E>, filter.m_Mode == base::k_SkipInside, "filter_mode == base::k_SkipInside");
      return e.GetBBox().GetRelationTo(filter.m_QueryBox, k_NullUnit) != k_ThisInsideOther;
  }
}

// The handle core shared by the two collections. Derived is the collection
// class (the iterator's container type).
template <class E, class Derived>
class AvlCollection_T {
public:
  using Implementation = AvlCollectionImplementation_T<E>;
  using Tree = typename Implementation::Tree;

  class Iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = E;
    using difference_type = std::ptrdiff_t;
    using pointer = const E*;
    using reference = const E&;

    Iterator() = default;

    const E& operator*() const {
      QUO_ASSERT_TEXT_AT(k_AvlCollectionSource<E>, m_HasState, "!m_ImplRefCounter.IsNull()");
      QUO_ASSERT_TEXT_AT(k_AvlImplementationSource<E>, IsDereferenceable(), "IsDereferenceable()");
      return *m_Iterator;
    }
    const E* operator->() const { return &**this; }

    // Equal when both have no state, or both stand on the same node (two end
    // positions are equal, whatever their collections).
    friend bool operator==(const Iterator& a, const Iterator& b) {
      if (a.m_HasState != b.m_HasState) return false;
      return !a.m_HasState || a.m_Iterator.m_CurrentNode == b.m_Iterator.m_CurrentNode;
    }
    friend bool operator!=(const Iterator& a, const Iterator& b) { return !(a == b); }
    // By the in-order index; no state before any state.
    friend bool operator<(const Iterator& a, const Iterator& b) {
      if (!a.m_HasState || !b.m_HasState) return !a.m_HasState && b.m_HasState;
      QUO_ASSERT_TEXT_AT(k_AvlCollectionSource<E>, a.m_Iterator.m_TreePtr == b.m_Iterator.m_TreePtr, "m_TreePtr == to.m_TreePtr");
      if (!a.m_Iterator.m_CurrentNode || !b.m_Iterator.m_CurrentNode) return false;
      return a.m_Iterator.m_CurrentNode->GetIndex() < b.m_Iterator.m_CurrentNode->GetIndex();
    }

    // The next element the filter yields.
    Iterator& operator++() {
      if (!QUO_ASSERT_TEXT_AT(k_AvlCollectionSource<E>, m_HasState, "!m_ImplRefCounter.IsNull()")) return *this;
      if (!QUO_ASSERT_TEXT_AT(k_AvlImplementationSource<E>, IsDereferenceable(), "IsDereferenceable()")) return *this;
      ++m_Iterator;
      SkipRejected();
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++*this;
      return old;
    }
    // One node on (or back) by the subtree boxes alone.
    Iterator GetNext() const {
      Iterator ret = *this;
      if (!QUO_ASSERT_TEXT_AT(k_AvlCollectionSource<E>, m_HasState, "!m_ImplRefCounter.IsNull()")) return ret;
      if (!QUO_ASSERT_TEXT_AT(k_AvlImplementationSource<E>, IsDereferenceable(), "IsDereferenceable()")) return ret;
      ++ret.m_Iterator;
      return ret;
    }
    Iterator GetPrevious() const {
      Iterator ret = *this;
      if (!QUO_ASSERT_TEXT_AT(k_AvlCollectionSource<E>, m_HasState, "!m_ImplRefCounter.IsNull()")) return ret;
      const bool can = m_Iterator.m_TreePtr && m_Iterator.m_CurrentNode &&
                       m_Iterator.m_CurrentNode != m_Iterator.m_TreePtr->GetFirstNode();
      if (!QUO_ASSERT_TEXT_AT(k_AvlCollectionSource<E>, can, "m_ContainerPtr && !m_ContainerPtr->m_ImplRefCounter.IsNull() && m_Iterator != "
                                "m_ContainerPtr->m_ImplRefCounter->m_Polygons.begin()"))
        return ret;
      --ret.m_Iterator;
      return ret;
    }
    // Later steps use the new box; mode and position stay.
    void SetQueryBox(const Box& box) {
      if (!QUO_ASSERT_TEXT_AT(k_AvlCollectionSource<E>, m_HasState, "!m_ImplRefCounter.IsNull()")) return;
      m_Iterator.SetQueryBox(box);
    }
    // The same position under another filter (the element there is not
    // tested: stepping on applies the new filter).
    Iterator Refiltered(int filter_mode, const Box& query) const {
      Iterator ret = *this;
      ret.m_Iterator.m_Filter = RangeFilter{query, filter_mode};
      return ret;
    }
    const Derived* GetContainerCPtr() const { return m_HasState ? m_ContainerPtr : nullptr; }
    // A state on an element (not the end).
    bool IsDereferenceable() const { return m_HasState && m_Iterator.m_TreePtr && m_Iterator.m_CurrentNode; }
    int GetFilterMode() const { return m_Iterator.m_Filter.m_Mode; }
    const Box& GetQueryBox() const { return m_Iterator.m_Filter.m_QueryBox; }

  private:
    friend class AvlCollection_T;
    void SkipRejected() {
      while (m_Iterator.m_CurrentNode && !ElementPassesFilter_T(*m_Iterator, m_Iterator.m_Filter)) ++m_Iterator;
    }

    bool m_HasState = false;
    typename Tree::Iterator m_Iterator;
    const Derived* m_ContainerPtr = nullptr;
  };
  using const_iterator = Iterator;

  AvlCollection_T() = default;
  explicit AvlCollection_T(const std::vector<E>& elements) {
    if (!elements.empty()) m_ImplRefCounter = RefCounter_T<Implementation>(new Implementation(elements));
  }
  // Copies share the store; there are no moves (see the file comment).
  AvlCollection_T(const AvlCollection_T& o) : m_ImplRefCounter(o.m_ImplRefCounter) {}
  AvlCollection_T& operator=(const AvlCollection_T& o) {
    m_ImplRefCounter = o.m_ImplRefCounter;
    return *this;
  }
  ~AvlCollection_T() = default;

  bool empty() const { return m_ImplRefCounter.IsNull() || m_ImplRefCounter->m_Polygons.IsEmpty(); }
  size_t size() const {
    return m_ImplRefCounter.IsNull() ? 0 : static_cast<size_t>(m_ImplRefCounter->m_Polygons.GetCount());
  }
  Box GetBBox() const { return m_ImplRefCounter.IsNull() ? Box() : m_ImplRefCounter->m_Polygons.GetBBox(); }
  Unit GetEpsilon() const { return GetBBox().GetEpsilon(); }
  // Whether two copies share one store.
  // Names the shared store (null for none): equal for two values exactly
  // when they share it.
  const void* GetStoreId() const { return m_ImplRefCounter.IsNull() ? nullptr : m_ImplRefCounter.m_DataPtr; }
  bool SharesWith(const AvlCollection_T& o) const {
    return !m_ImplRefCounter.IsNull() && m_ImplRefCounter.m_DataPtr == o.m_ImplRefCounter.m_DataPtr;
  }
  bool IsUniqueOwner() const { return m_ImplRefCounter.IsUniqueOwner(); }

  // A private copy of a shared store (same sequence, shape and balance).
  void MakeUnique() { m_ImplRefCounter.MakeUnique(); }

  // The store's point grid (see AvlCollectionImplementation_T::PointGrid),
  // counted as one more small-box question; null while there is none.
  const typename Implementation::PointGrid* GetPointGrid() const {
    return m_ImplRefCounter.IsNull() ? nullptr : m_ImplRefCounter->GetPointGrid();
  }
  bool HasPointGrid() const { return !m_ImplRefCounter.IsNull() && m_ImplRefCounter->HasPointGrid(); }
  const typename Implementation::PointGrid* GetBuiltPointGrid() const {
    return m_ImplRefCounter.IsNull() ? nullptr : m_ImplRefCounter->GetBuiltPointGrid();
  }

  Iterator BeginInBox(int filter_mode, const Box& query) const {
    Iterator it;
    it.m_HasState = true;
    it.m_ContainerPtr = static_cast<const Derived*>(this);
    const Tree* tree = m_ImplRefCounter.IsNull() ? nullptr : &m_ImplRefCounter->m_Polygons;
    it.m_Iterator = typename Tree::Iterator(tree, RangeFilter{query, filter_mode}, 0);
    it.SkipRejected();
    return it;
  }
  Iterator BeginInBox(const Box& query) const { return BeginInBox(1, query); }
  // The whole sequence (mode 0).
  Iterator begin() const { return BeginInBox(0, k_BigBox); }
  Iterator end() const {
    Iterator it;
    it.m_HasState = true;
    it.m_ContainerPtr = static_cast<const Derived*>(this);
    const Tree* tree = m_ImplRefCounter.IsNull() ? nullptr : &m_ImplRefCounter->m_Polygons;
    it.m_Iterator = typename Tree::Iterator(tree, nullptr, RangeFilter{k_BigBox, 0});
    return it;
  }

  // The element at a place in the sequence, O(log n); the place must exist.
  const E& operator[](size_t i) const {
    QUO_ASSERT_TEXT_AT(k_AvlCollectionSource<E>, i < size(), "i < size()");
    return *m_ImplRefCounter->m_Polygons.GetAt(static_cast<std::int32_t>(i));
  }

  // Copies of all elements in sequence order.
  std::vector<E> GetElements() const {
    std::vector<E> ret;
    ret.reserve(size());
    for (Iterator it = begin(); it != end(); ++it) ret.push_back(*it);
    return ret;
  }

  // The first element of a mode-1 walk over e's box equal to e; end() if none.
  Iterator Find(const E& e) const {
    for (Iterator it = BeginInBox(1, e.GetBBox()); it != end(); ++it) {
      if (*it == e) return it;
    }
    return end();
  }

  friend bool operator==(const AvlCollection_T& a, const AvlCollection_T& b) {
    if (a.m_ImplRefCounter.m_DataPtr == b.m_ImplRefCounter.m_DataPtr) return true;
    if (a.GetBBox() != b.GetBBox() || a.size() != b.size()) return false;
    for (Iterator i = a.begin(), j = b.begin(); i != a.end() && j != b.end(); ++i, ++j) {
      if (!(*i == *j)) return false;
    }
    return true;
  }
  friend bool operator!=(const AvlCollection_T& a, const AvlCollection_T& b) { return !(a == b); }
  // Exactly equal, or boxes equal within the accuracy and every pair in
  // sequence order equal within it.
  bool IsEqualTo(const AvlCollection_T& o, const Unit& accuracy) const {
    if (*this == o) return true;
    if (!GetBBox().IsEqualTo(o.GetBBox(), accuracy) || size() != o.size()) return false;
    for (Iterator i = begin(), j = o.begin(); i != end() && j != o.end(); ++i, ++j) {
      if (!i->IsEqualTo(*j, accuracy)) return false;
    }
    return true;
  }

protected:
  // Appends after the last element (a store is created for the first one).
  void Append(const E& e) {
    if (m_ImplRefCounter.IsNull()) {
      m_ImplRefCounter = RefCounter_T<Implementation>(new Implementation(std::vector<E>{e}));
      return;
    }
    MakeUnique();
    m_ImplRefCounter->DropPointGrid();
    E keep;
    m_ImplRefCounter->m_Polygons.PushBack(StoredElement_T(e, keep));
  }
  // Replaces the element under `it`, which must come from this collection's
  // own store, and refreshes the boxes on its path.
  bool Modify(const Iterator& it, const E& e) {
    if (!QUO_ASSERT_TEXT_AT(k_AvlCollectionSource<E>, it.GetContainerCPtr() == static_cast<const Derived*>(this), "it.GetContainerCPtr() == this"))
      return false;
    if (!QUO_ASSERT_TEXT_AT(k_AvlCollectionSource<E>, m_ImplRefCounter.IsUniqueOwner(), "m_ImplRefCounter.IsUniqueOwner()")) return false;
    // An iterator taken before a copy-on-write step points into the old,
    // shared store: writing there would change the other copies.
    if (!QUO_ASSERT_TEXT_AT(k_AvlCollectionSource<E>, !m_ImplRefCounter.IsNull() && it.m_Iterator.m_TreePtr == &m_ImplRefCounter->m_Polygons &&
                             it.m_Iterator.m_CurrentNode,
                         "it walks this collection's store"))
      return false;
    if (*it == e) return true;
    m_ImplRefCounter->DropPointGrid();
    Tree& tree = m_ImplRefCounter->m_Polygons;
    E keep;
    static_cast<typename Tree::Node*>(it.m_Iterator.m_CurrentNode)->m_Data = StoredElement_T(e, keep);
    AvlNode::InvalidatePathToRoot(it.m_Iterator.m_CurrentNode);
    tree.UpdateInvalidatedNodes(tree.GetRootNode());
    return true;
  }

  RefCounter_T<Implementation> m_ImplRefCounter;
};

}  // namespace geom
