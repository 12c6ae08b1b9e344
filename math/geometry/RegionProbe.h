// RegionProbe: the point classification of one polygon with holes asked at
// many points, answered from flat arrays instead of the contours' own walks.
//
//  - The outline's edges are binned into horizontal slabs: a point's winding
//    number is the signed count of the edges its rightward ray crosses, and
//    only the edges of its slab can cross it. An edge wholly right of the
//    point crosses it by its end points alone (a sign test); a straight edge
//    around the point is settled by one cross product.
//  - The holes' boxes are binned on a grid: a point that lies in no hole's
//    box is clear of every hole.
//  - A finer grid of cells over the outline's box keeps, for every cell that
//    no grown edge box, hole box or vertex level reaches, the answer of its
//    whole cell (no contour passes through it, so one sample settles it):
//    most points are answered by one look-up.
//  - A cell a contour comes near lists its few near edges and a reference
//    point of it whose side of each contour is known: a point of the cell
//    clear of those edges is on the reference point's side of a contour
//    exactly when the segment between the two crosses that contour's near
//    edges an even number of times (no other edge reaches the cell).
//
// Every answer is the region's own (PolygonWithHoles::GetRelationTo of a
// point), bit for bit. The probe answers only where it is sure: the point
// lies farther than twice the accuracy (plus any rounding) from every edge
// that could meet it, and no outline vertex lies level with it in x or in y
// within that margin (where the contour's own count would not be settled at
// once and would draw random numbers). Anything else is "not known", and the
// region answers itself. A point near a hole gets "near a hole": the outline
// is settled, the holes answer.
//
// The probe keeps copies of the outline and the holes (shared data, no edge
// copied), so it can tell whether the region it is asked for is still the
// one it was built from.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "math/geometry/Polygon.h"
#include "math/geometry/PolygonCollection.h"
#include "math/geometry/SettledCells.h"

namespace geom {

class PolygonWithHoles;

class RegionProbe {
public:
  enum Answer { k_NotKnown, k_Outside, k_Inside, k_NearHole };
  static_assert(k_Outside == SettledCells::k_Outside && k_Inside == SettledCells::k_Inside);

  // For questions with accuracy up to `accuracy`. Not built (IsBuilt false)
  // for an empty or open outline, an accuracy that is negative or not
  // finite, or coordinates that are not finite.
  RegionProbe(const Polygon& outline, const PolygonCollection& holes, const Unit& accuracy);

  bool IsBuilt() const { return m_Built; }
  Unit GetAccuracy() const { return m_Accuracy; }
  // Built from these very outline and holes (shared, unchanged data).
  // (The raw pointers kept beside the copies compare without a look into
  // either store: the copies keep them alive and unchanged.)
  bool IsFor(const Polygon& outline, const PolygonCollection& holes) const {
    if (!m_OutlineData || m_OutlineData != outline.GetPolyArc().GetImplementation().m_DataPtr) return false;
    return m_HolesStore ? m_HolesStore == holes.GetStoreId() : holes.empty();
  }
  // Built, and the accuracy is in [0, the accuracy built for].
  bool Serves(const Unit& accuracy) const {
    return m_Built && accuracy >= k_NullUnit && accuracy.GetValue() <= m_Accuracy;
  }
  // Where the point lies, for a question the probe serves:
  //  k_Outside   the region answers k_NoIntersection;
  //  k_Inside    the region answers k_OtherInsideThis;
  //  k_NearHole  the outline answers k_OtherInsideThis (settled at once),
  //              the point lies in the grown box of a hole;
  //  k_NotKnown  ask the region.
  Answer Locate(const Point& p) const {
    const double px = p.m_X, py = p.m_Y;
    if (px >= m_MinX && px <= m_MaxX && py >= m_MinY && py <= m_MaxY && !m_Cells.empty()) {
      const std::uint8_t c = m_Cells[CellOf(px, py)];
      if (c == k_Outside || c == k_Inside) return static_cast<Answer>(c);
      if (c >= k_ListedCell) {
        const Answer a = LocateListed(px, py, c);
        if (a != k_NotKnown) return a;
      }
    }
    return LocateByEdges(p);
  }
  // Where the closed box [x0, x1] x [y0, y1] lies: k_Inside when all of it
  // lies in the region farther than twice the accuracy from every contour,
  // k_Outside when all of it lies that far outside, else k_NotKnown (ask
  // the region).
  Answer LocateBox(double x0, double y0, double x1, double y1) const;
  // The settled cells as plain data, pointing into this probe (valid while
  // it lives): where SettledCells::At gives k_Outside or k_Inside, Locate
  // answers the same, and where SettledCells::BoxAt gives one, LocateBox
  // does. m_Cells is null when the probe has no cells.
  SettledCells GetSettledCells() const {
    SettledCells s;
    s.m_MinX = m_MinX, s.m_MinY = m_MinY, s.m_MaxX = m_MaxX, s.m_MaxY = m_MaxY;
    s.m_InverseX = m_CellColumns.m_Inverse, s.m_InverseY = m_CellRows.m_Inverse;
    s.m_Columns = m_CellColumns.m_Count, s.m_Rows = m_CellRows.m_Count;
    s.m_Cells = m_Built && !m_Cells.empty() ? m_Cells.data() : nullptr;
    s.m_Accuracy = m_Accuracy;
    return s;
  }

private:
  struct Edge {
    double m_MinX, m_MaxX, m_MinY, m_MaxY;  // the exact box grown by the reach
    double m_SX, m_SY, m_EX, m_EY;           // start and end
    double m_Length;                         // of a straight edge, else 0
    bool m_Straight;
  };
  struct Bin {
    double m_Min, m_Inverse;  // cell k covers [m_Min + k / m_Inverse, ...)
    std::int32_t m_Count;
    // Never decreases as v grows, so a box [lo, hi] listed in the cells of
    // lo to hi is listed in the cell of every point inside it (truncation is
    // the floor of the positive values that reach it).
    std::int32_t Of(double v) const { return SettledCells::Index(v, m_Min, m_Inverse, m_Count); }
  };

  // A cell a contour comes near, whose few near edges are listed: a point
  // of it is answered from a reference point of the cell whose answer is
  // known, by the parity of the near edges' crossings of the segment
  // between the two (no other edge comes near the cell), once the point
  // lies farther than the reach from every near edge. Its cell holds
  // k_ListedCell plus its rank among its row's listed cells.
  static constexpr std::uint8_t k_ListedCell = 4;
  static constexpr int k_MaxListedEdges = 3;
  static constexpr int k_RefPoints = 9;
  struct NearEdge {
    double m_SX, m_SY, m_EX, m_EY;
    double m_CX, m_CY, m_Radius;  // m_Radius 0: a straight edge
    double m_Length;              // of the chord
    double m_MidSide;             // the arc's side of its chord (+1 / -1), 0 for a whole circle
    std::uint32_t m_Contour;      // 0 the outline, 1 + k hole k
    bool m_Listable;
  };
  // A point level with a vertex (where a contour's own count would draw
  // random numbers) is left to the region: the cell is split into eighths
  // each way, and the eighths such a point may land in are flagged.
  struct NearCell {
    std::uint8_t m_Ref;     // which reference point
    std::uint8_t m_States;  // see ListedAnswer
    std::uint8_t m_LevelColumns, m_LevelRows;  // flagged eighths
    std::uint16_t m_Edges[k_MaxListedEdges];   // k_NoEdge past the last
  };
  // The eighth of its cell `v` lands in (monotonic in v, like Bin::Of).
  static int EighthOf(const Bin& bin, double v, std::int32_t cell) {
    const double t = ((v - bin.m_Min) * bin.m_Inverse - cell) * 8;
    if (!(t > 0)) return 0;
    if (t >= 7) return 7;
    return static_cast<int>(t);
  }
  static constexpr std::uint16_t k_NoEdge = 0xFFFF;

  bool Build(const Polygon& outline, const PolygonCollection& holes);
  void BuildCells(std::span<const Arc> outline);
  Answer LocateByEdges(const Point& p) const;
  Answer LocateListed(double px, double py, std::uint8_t code) const;
  NearEdge MakeNearEdge(const Arc& e, std::uint32_t contour, double rounding) const;
  // Lists the cells left unsettled whose near edges are few and whose
  // reference point answers surely.
  void ListCells(std::vector<std::pair<std::uint32_t, std::uint32_t>>& near, const std::vector<const Polygon*>& holes,
                 const std::vector<std::uint8_t>& level_columns, const std::vector<std::uint8_t>& level_rows);
  bool InsideContour(std::uint32_t contour, const std::vector<const Polygon*>& holes, double x, double y,
                     bool& inside) const;
  void RefPoint(std::int32_t column, std::int32_t row, int which, double& x, double& y) const;
  // The answer at (px, py) from the cell's record, or k_NotKnown.
  // `extra`: the point must lie that much farther from the near edges.
  Answer ListedAnswer(const NearCell& cell, double rx, double ry, double px, double py, double extra) const;
  bool IsFarFrom(const NearEdge& e, double px, double py, double extra) const;
  // Crossings of the segment a-b with the edge, mod 2, or -1 when too close to call.
  int CrossingParity(const NearEdge& e, double ax, double ay, double bx, double by) const;
  size_t CellOf(double px, double py) const {
    return static_cast<size_t>(m_CellRows.Of(py)) * static_cast<size_t>(m_CellColumns.m_Count) +
           static_cast<size_t>(m_CellColumns.Of(px));
  }

  // What every point question reads comes first, in two cache lines.
  double m_MinX = 0, m_MaxX = 0, m_MinY = 0, m_MaxY = 0;  // the outline's box grown by the reach
  // The cells: k_NotKnown (ask the edges), k_Outside or k_Inside (settled),
  // or a listed cell (k_ListedCell and up).
  Bin m_CellColumns{}, m_CellRows{};
  const void* m_OutlineData = nullptr;  // the outline's shared data
  const void* m_HolesStore = nullptr;   // the holes' shared store, null when there are none
  double m_Accuracy = 0;
  bool m_Built = false;
  std::vector<std::uint8_t> m_Cells;

  Polygon m_Outline;
  PolygonCollection m_Holes;
  double m_Reach = 0;  // twice the accuracy, and more than any rounding
  double m_Level = 0;  // the accuracy, and more than any rounding
  std::vector<Edge> m_Edges;
  std::vector<double> m_VertexX;  // the outline's vertices' x, sorted
  Bin m_LevelCells{};
  std::vector<std::uint8_t> m_LevelFlags;  // a cell lies within the level of a vertex's x
  Bin m_Slabs{};
  std::vector<std::uint32_t> m_SlabStart;
  std::vector<Edge> m_SlabEdges;  // every slab's edges, slab after slab
  // The holes' boxes grown by the reach, on a grid of cells.
  std::vector<double> m_HoleBoxes;  // four bounds a hole: min x, max x, min y, max y
  Bin m_Columns{}, m_Rows{};
  std::vector<std::uint32_t> m_CellStart, m_CellHoles;
  // The listed cells, row after row, and every contour's edges.
  std::vector<std::uint32_t> m_NearRowStart;
  std::vector<NearCell> m_NearCells;
  std::vector<NearEdge> m_NearEdges;
  double m_NearMargin = 0;  // the reach and the rounding
  double m_NearTolerance = 0;
};

// The probe of one PolygonWithHoles value: built on the region's
// k_ProbeAfterQuestions-th point question or later (later for large
// regions), at that question's accuracy, and kept for it and smaller ones.
// A copy starts without one; an edit drops it. Probes found stale (an
// outline replaced through the public member, a larger accuracy) are
// replaced and kept until the value is edited or destroyed, so a reader
// never sees one freed.
class RegionProbeSlot {
public:
  static constexpr std::int32_t k_ProbeAfterQuestions = 4;

  RegionProbeSlot() = default;
  RegionProbeSlot(const RegionProbeSlot&) {}
  RegionProbeSlot(RegionProbeSlot&& o) noexcept;
  RegionProbeSlot& operator=(const RegionProbeSlot&);
  RegionProbeSlot& operator=(RegionProbeSlot&& o) noexcept;
  ~RegionProbeSlot() { Reset(); }

  // The probe for a point question about this region, or null.
  const RegionProbe* Get(const Polygon& outline, const PolygonCollection& holes, const Unit& accuracy) const {
    const Node* n = m_Node.load(std::memory_order_acquire);
    if (n && n->m_Probe.Serves(accuracy) && n->m_Probe.IsFor(outline, holes)) return &n->m_Probe;
    return Find(n, outline, holes, accuracy);
  }
  // The probe for this region already built and serving the accuracy, or
  // null; counts no question and builds nothing.
  const RegionProbe* Peek(const Polygon& outline, const PolygonCollection& holes, const Unit& accuracy) const {
    const Node* n = m_Node.load(std::memory_order_acquire);
    if (n && n->m_Probe.Serves(accuracy) && n->m_Probe.IsFor(outline, holes)) return &n->m_Probe;
    return nullptr;
  }
  // Drops every probe (the value is about to change).
  void Reset();

private:
  struct alignas(64) Node {
    RegionProbe m_Probe;
    Node* m_Older;
    int m_Depth;  // probes in the chain, this one included
  };
  const RegionProbe* Find(const Node* n, const Polygon& outline, const PolygonCollection& holes,
                          const Unit& accuracy) const;
  const RegionProbe* Replace(const Polygon& outline, const PolygonCollection& holes, const Unit& accuracy) const;

  mutable std::atomic<Node*> m_Node{nullptr};
  mutable std::atomic<std::int32_t> m_Questions{0};
};

}  // namespace geom
