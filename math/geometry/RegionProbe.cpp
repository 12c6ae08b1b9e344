#include "math/geometry/RegionProbe.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "math/geometry/BoxGrid.h"

namespace geom {

namespace {

constexpr std::int32_t k_MaxCells = 1 << 20;
// Probes a value may replace (stale or for a larger accuracy) before it
// keeps answering through the region itself.
constexpr int k_MaxProbes = 4;

bool IsFinite(double v) { return std::isfinite(v); }

// One lock for every build: builds are rare, and the copies a probe keeps of
// the region's shared data must not race on their counters.
std::mutex& BuildMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

std::int32_t RegionProbe::Bin::Of(double v) const {
  // Never decreases as v grows, so a box [lo, hi] listed in the cells of lo
  // to hi is listed in the cell of every point inside it (truncation is the
  // floor of the positive values that reach it).
  const double t = (v - m_Min) * m_Inverse;
  if (!(t > 0)) return 0;
  if (t >= m_Count - 1) return m_Count - 1;
  return static_cast<std::int32_t>(t);
}

RegionProbe::RegionProbe(const Polygon& outline, const PolygonCollection& holes, const Unit& accuracy)
    : m_Outline(outline), m_Holes(holes), m_Accuracy(accuracy) {
  m_Built = Build(outline, holes);
  if (!m_Built) {
    m_Edges.clear();
    m_SlabEdges.clear();
    m_LevelFlags.clear();
    m_CellHoles.clear();
  }
}

bool RegionProbe::Build(const Polygon& outline, const PolygonCollection& holes) {
  const double a = m_Accuracy.GetValue();
  if (!(a >= 0) || !IsFinite(a) || outline.empty()) return false;
  const auto& impl = outline.GetPolyArc().GetImplementation();
  if (impl.IsNull() || impl->GetMode() != k_Closed) return false;
  const std::vector<Arc>& edges = impl->GetEdgeVector();
  if (edges.empty() || edges.size() > (1u << 30) || holes.size() > (1u << 30)) return false;
  // The contour must close: every edge ends where the next one starts.
  for (size_t k = 0; k < edges.size(); ++k) {
    if (edges[k].GetEnd() != edges[(k + 1) % edges.size()].GetStart()) return false;
  }

  // Exact boxes, and the largest magnitude for the rounding allowance.
  std::vector<box_grid::Bounds> boxes;
  boxes.reserve(edges.size());
  double magnitude = 0;
  auto take = [&](const Box& b, std::vector<box_grid::Bounds>& to) {
    if (!box_grid::IsUsable(b)) return false;
    const box_grid::Bounds e = box_grid::GetBounds(b);
    magnitude = std::max({magnitude, std::fabs(e.m_MinX), std::fabs(e.m_MaxX), std::fabs(e.m_MinY),
                          std::fabs(e.m_MaxY)});
    to.push_back(e);
    return true;
  };
  for (const Arc& e : edges) {
    if (!take(e.GetBBox(), boxes)) return false;
  }
  std::vector<box_grid::Bounds> hole_boxes;
  hole_boxes.reserve(holes.size());
  for (const Polygon& h : holes) {
    if (!take(h.GetBBox(), hole_boxes)) return false;
  }
  const double rounding = box_grid::RoundingBound(8 * magnitude);
  m_Reach = 2 * a + rounding;
  m_Level = a + rounding;
  if (!IsFinite(m_Reach)) return false;

  // Outline edges and vertices.
  m_Edges.reserve(edges.size());
  m_VertexX.reserve(edges.size());
  m_MinX = m_MinY = INFINITY;
  m_MaxX = m_MaxY = -INFINITY;
  for (size_t k = 0; k < edges.size(); ++k) {
    const Arc& e = edges[k];
    const box_grid::Bounds& b = boxes[k];
    Edge x{};
    x.m_MinX = b.m_MinX - m_Reach;
    x.m_MaxX = b.m_MaxX + m_Reach;
    x.m_MinY = b.m_MinY - m_Reach;
    x.m_MaxY = b.m_MaxY + m_Reach;
    x.m_SX = e.GetStart().m_X;
    x.m_SY = e.GetStart().m_Y;
    x.m_EX = e.GetEnd().m_X;
    x.m_EY = e.GetEnd().m_Y;
    x.m_Straight = e.GetHeight() == k_NullUnit;
    if (x.m_Straight) x.m_Length = std::hypot(x.m_EX - x.m_SX, x.m_EY - x.m_SY);
    if (!IsFinite(x.m_SX) || !IsFinite(x.m_SY) || !IsFinite(x.m_EX) || !IsFinite(x.m_EY) || !IsFinite(x.m_Length))
      return false;
    m_MinX = std::min(m_MinX, x.m_MinX);
    m_MaxX = std::max(m_MaxX, x.m_MaxX);
    m_MinY = std::min(m_MinY, x.m_MinY);
    m_MaxY = std::max(m_MaxY, x.m_MaxY);
    m_Edges.push_back(x);
    m_VertexX.push_back(x.m_SX);
  }
  std::sort(m_VertexX.begin(), m_VertexX.end());

  // Slabs: about one per edge.
  const double height = m_MaxY - m_MinY;
  m_Slabs.m_Count = static_cast<std::int32_t>(std::min<size_t>(m_Edges.size(), k_MaxCells));
  m_Slabs.m_Min = m_MinY;
  m_Slabs.m_Inverse = height > 0 ? m_Slabs.m_Count / height : 0;
  if (!IsFinite(m_Slabs.m_Inverse)) return false;
  m_SlabStart.assign(static_cast<size_t>(m_Slabs.m_Count) + 1, 0);
  for (const Edge& e : m_Edges) {
    for (std::int32_t s = m_Slabs.Of(e.m_MinY), last = m_Slabs.Of(e.m_MaxY); s <= last; ++s) ++m_SlabStart[s + 1];
  }
  for (size_t s = 1; s < m_SlabStart.size(); ++s) m_SlabStart[s] += m_SlabStart[s - 1];
  m_SlabEdges.resize(m_SlabStart.back());
  {
    std::vector<std::uint32_t> fill(m_SlabStart.begin(), m_SlabStart.end() - 1);
    for (const Edge& e : m_Edges) {
      for (std::int32_t s = m_Slabs.Of(e.m_MinY), last = m_Slabs.Of(e.m_MaxY); s <= last; ++s)
        m_SlabEdges[fill[s]++] = e;
    }
  }
  m_Edges.clear();
  m_Edges.shrink_to_fit();

  // Cells along x flagged where a vertex lies level with them: most points
  // skip the search of the sorted x.
  m_LevelCells = {m_MinX, 0, static_cast<std::int32_t>(std::min<size_t>(2 * m_VertexX.size(), k_MaxCells))};
  const double width = m_MaxX - m_MinX;
  m_LevelCells.m_Inverse = width > 0 ? m_LevelCells.m_Count / width : 0;
  if (!IsFinite(m_LevelCells.m_Inverse)) return false;
  m_LevelFlags.assign(static_cast<size_t>(m_LevelCells.m_Count), 0);
  for (double x : m_VertexX) {
    for (std::int32_t c = m_LevelCells.Of(x - m_Level), last = m_LevelCells.Of(x + m_Level); c <= last; ++c)
      m_LevelFlags[c] = 1;
  }

  // Hole boxes on a grid of about two cells a hole, over the outline's box.
  if (!hole_boxes.empty()) {
    m_HoleBoxes.reserve(4 * hole_boxes.size());
    for (const box_grid::Bounds& b : hole_boxes) {
      m_HoleBoxes.insert(m_HoleBoxes.end(), {b.m_MinX - m_Reach, b.m_MaxX + m_Reach, b.m_MinY - m_Reach,
                                             b.m_MaxY + m_Reach});
    }
    const double cells = std::min<double>(2.0 * static_cast<double>(hole_boxes.size()), k_MaxCells);
    const double aspect = height > 0 && width > 0 ? width / height : 1;
    const double nx = std::clamp(std::round(std::sqrt(cells * aspect)), 1.0, cells);
    const double ny = std::clamp(std::round(cells / nx), 1.0, cells);
    m_Columns = {m_MinX, width > 0 ? nx / width : 0, static_cast<std::int32_t>(nx)};
    m_Rows = {m_MinY, height > 0 ? ny / height : 0, static_cast<std::int32_t>(ny)};
    if (!IsFinite(m_Columns.m_Inverse) || !IsFinite(m_Rows.m_Inverse)) return false;
    const size_t n_cells = static_cast<size_t>(m_Columns.m_Count) * static_cast<size_t>(m_Rows.m_Count);
    m_CellStart.assign(n_cells + 1, 0);
    auto for_cells = [&](size_t h, auto f) {
      const double* b = &m_HoleBoxes[4 * h];
      const std::int32_t x0 = m_Columns.Of(b[0]), x1 = m_Columns.Of(b[1]);
      const std::int32_t y0 = m_Rows.Of(b[2]), y1 = m_Rows.Of(b[3]);
      for (std::int32_t y = y0; y <= y1; ++y) {
        for (std::int32_t x = x0; x <= x1; ++x) f(static_cast<size_t>(y) * m_Columns.m_Count + x);
      }
    };
    for (size_t h = 0; h < hole_boxes.size(); ++h) for_cells(h, [&](size_t c) { ++m_CellStart[c + 1]; });
    for (size_t c = 1; c < m_CellStart.size(); ++c) m_CellStart[c] += m_CellStart[c - 1];
    m_CellHoles.resize(m_CellStart.back());
    std::vector<std::uint32_t> fill(m_CellStart.begin(), m_CellStart.end() - 1);
    for (size_t h = 0; h < hole_boxes.size(); ++h)
      for_cells(h, [&](size_t c) { m_CellHoles[fill[c]++] = static_cast<std::uint32_t>(h); });
  }
  return true;
}

RegionProbe::Answer RegionProbe::Locate(const Point& p) const {
  const double px = p.m_X, py = p.m_Y;
  if (!m_Built || !IsFinite(px) || !IsFinite(py)) return k_NotKnown;
  // Outside the grown box: apart from the outline by more than the reach.
  if (px < m_MinX || px > m_MaxX || py < m_MinY || py > m_MaxY) return k_Outside;
  // A vertex level with the point in x: the contour's count is not settled
  // at once. (One level in y starts an edge of the point's slab whose grown
  // box holds the point's y: the walk below finds it.)
  if (m_LevelFlags[m_LevelCells.Of(px)]) {
    const auto it = std::lower_bound(m_VertexX.begin(), m_VertexX.end(), px - m_Level);
    if (it != m_VertexX.end() && *it <= px + m_Level) return k_NotKnown;
  }
  // The winding number: signed crossings of the rightward ray.
  int winding = 0;
  const std::int32_t slab = m_Slabs.Of(py);
  for (std::uint32_t i = m_SlabStart[slab], end = m_SlabStart[slab + 1]; i < end; ++i) {
    const Edge& e = m_SlabEdges[i];
    if (py < e.m_MinY || py > e.m_MaxY) continue;
    if (std::fabs(e.m_SY - py) <= m_Level) return k_NotKnown;
    if (px > e.m_MaxX) continue;
    // No vertex lies level with the point, so these are sure.
    const bool start_above = e.m_SY > py, end_above = e.m_EY > py;
    if (px < e.m_MinX) {
      if (start_above != end_above) winding += end_above ? 1 : -1;
      continue;
    }
    if (!e.m_Straight || start_above == end_above) return k_NotKnown;
    const double cross = (e.m_EX - e.m_SX) * (py - e.m_SY) - (e.m_EY - e.m_SY) * (px - e.m_SX);
    if (!(std::fabs(cross) > m_Reach * e.m_Length)) return k_NotKnown;
    if ((cross > 0) == end_above) winding += end_above ? 1 : -1;
  }
  if (winding == 0) return k_Outside;
  if (m_CellStart.empty()) return k_Inside;
  const size_t cell = static_cast<size_t>(m_Rows.Of(py)) * m_Columns.m_Count + m_Columns.Of(px);
  for (std::uint32_t i = m_CellStart[cell], end = m_CellStart[cell + 1]; i < end; ++i) {
    const double* b = &m_HoleBoxes[4 * static_cast<size_t>(m_CellHoles[i])];
    if (px >= b[0] && px <= b[1] && py >= b[2] && py <= b[3]) return k_NearHole;
  }
  return k_Inside;
}

// Slot

RegionProbeSlot::RegionProbeSlot(RegionProbeSlot&& o) noexcept
    : m_Node(o.m_Node.exchange(nullptr)), m_Questions(o.m_Questions.exchange(0)) {}

RegionProbeSlot& RegionProbeSlot::operator=(const RegionProbeSlot& o) {
  if (this != &o) Reset();
  return *this;
}

RegionProbeSlot& RegionProbeSlot::operator=(RegionProbeSlot&& o) noexcept {
  if (this == &o) return *this;
  Reset();
  m_Node.store(o.m_Node.exchange(nullptr));
  m_Questions.store(o.m_Questions.exchange(0));
  return *this;
}

void RegionProbeSlot::Reset() {
  Node* n = m_Node.exchange(nullptr);
  while (n) {
    Node* older = n->m_Older;
    delete n;
    n = older;
  }
  m_Questions.store(0, std::memory_order_relaxed);
}

const RegionProbe* RegionProbeSlot::Find(const Node* n, const Polygon& outline, const PolygonCollection& holes,
                                         const Unit& accuracy) const {
  if (n) {
    const bool same = n->m_Probe.IsFor(outline, holes);
    // Nothing better to build: the region cannot have one, the question's
    // accuracy is no larger (or unusable), or enough were built already.
    if (same && (!n->m_Probe.IsBuilt() || !(accuracy > n->m_Probe.GetAccuracy()))) return nullptr;
    if (n->m_Depth >= k_MaxProbes) return nullptr;
  } else {
    // A region asked a few times only never pays for a probe; a large one
    // waits for more questions.
    const size_t size = static_cast<size_t>(outline.GetPolyArc().size()) + holes.size();
    const std::int32_t after =
        k_ProbeAfterQuestions + static_cast<std::int32_t>(std::min<size_t>(size / 64, size_t{1} << 20));
    if (m_Questions.fetch_add(1, std::memory_order_relaxed) + 1 < after) return nullptr;
  }
  return Replace(outline, holes, accuracy);
}

const RegionProbe* RegionProbeSlot::Replace(const Polygon& outline, const PolygonCollection& holes,
                                            const Unit& accuracy) const {
  const double a = accuracy.GetValue();
  if (!(a >= 0) || !std::isfinite(a)) return nullptr;
  std::lock_guard<std::mutex> lock(BuildMutex());
  Node* current = m_Node.load(std::memory_order_acquire);
  if (current && current->m_Probe.Serves(accuracy) && current->m_Probe.IsFor(outline, holes))
    return &current->m_Probe;
  if (current && current->m_Depth >= k_MaxProbes) return nullptr;
  Node* built = new Node{RegionProbe(outline, holes, accuracy), current, current ? current->m_Depth + 1 : 1};
  m_Node.store(built, std::memory_order_release);
  return built->m_Probe.Serves(accuracy) ? &built->m_Probe : nullptr;
}

}  // namespace geom
