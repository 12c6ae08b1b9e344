// PolyArcIntersectionGraph: the planar graph on which the Boolean operations
// of arc-edged polygons run. Both operands' boundaries are cut where they
// meet; every piece becomes an edge that knows its operand and whether it
// runs inside the other operand, outside it, or along its boundary. Extract
// walks the edges an operation keeps into closed loops and assembles them
// into outlines and holes.
//
//   PolyArcIntersectionGraph graph(a, b, accuracy);   // a and b cross
//   PolygonWithHolesCollection u = graph.Extract(k_Union);
//   PolygonWithHolesCollection d = graph.Extract(k_Difference);   // a - b
//
// Edges and vertices refer to each other by address: both sequences are
// reserved before the first record is made and never grow afterwards, so a
// graph is not copied. An extraction changes the graph (the pairing of
// common edges and the visited flags) and starts afresh every time.
//
// Where loops of the result touch at a vertex, a walk may pass through it
// and on; such a walk is cut there into simple loops, so every outline and
// hole comes out without touching itself.
//
// Where a walk runs into a dead end (the graph does not link up there, or a
// walk took the wrong one of several ways of one operand at a vertex where
// its elements touch), a hole of the result finds no outline around it, or
// outlines of the result share area, Extract takes the region from the
// operands' winding numbers instead (MakeWindingRegion_G, PolygonOffset.h).
// Should that fail too, the walks' result comes with a report: "i !=
// ret.end()" for the lost outline, "!overlapping || exact.m_Success" for
// outlines that share area, "!m_DeadEnd || exact.m_Success" for the dead end.
//
// Coinciding edges of the two operands are one piece of both boundaries: the
// piece is kept once, or dropped, by whether the operation keeps the points
// on its two sides (ResolveCommonEdges).
//
// Consistency failures go to the assertion service; a graph that cannot be
// linked or traced gives fewer (or no) loops, never a crash or an endless walk.
#pragma once

#include <memory>
#include <memory_resource>
#include <vector>

#include "math/geometry/Polygon.h"
#include "math/geometry/PolygonWithHolesCollection.h"

namespace geom {

// Which area a Boolean operation keeps.
enum BooleanOperation : int {
  k_Union = 0,               // area of either operand
  k_Intersection = 1,        // area of both operands
  k_SymmetricDifference = 2, // area of exactly one operand
  k_Difference = 3           // area of the first operand not in the second
};

// Classification of an edge against the other operand.
enum : int {
  k_EdgeInside = 0,
  k_EdgeOutside = 1,
  k_CommonEdge = 2,
  // A common edge without partner whose midpoint still lies on the other
  // boundary: walked like a common edge, never paired or resolved itself.
  k_EdgeUnpaired = 3
};

struct PolyArcIntersectionGraphVertex;
class PolygonProbeIndex;
class RegionSetProbe;

struct PolyArcIntersectionGraphEdge {
  PolyArcIntersectionGraphEdge(const Arc& arc, int operand, int inside_other)
      : m_Arc(arc), m_InsideOther(inside_other), m_Operand(operand) {}

  // Whether op walks this edge forward (start to end) or backward.
  bool IsUsable(BooleanOperation op, bool forward) const;
  // The arc in op's walking direction; exactly one direction must hold
  // ("forward != backward").
  Arc GetTraversalArc(BooleanOperation op) const;
  bool IsCommon() const { return m_InsideOther == k_CommonEdge || m_InsideOther == k_EdgeUnpaired; }

  Arc m_Arc;
  PolyArcIntersectionGraphVertex* m_StartVertex = nullptr;
  PolyArcIntersectionGraphVertex* m_EndVertex = nullptr;
  int m_InsideOther = k_EdgeOutside;
  int m_Operand = 0;
  bool m_Visited = false;
  // Set by the resolution of common edges for the one edge of coinciding
  // ones that bounds the current extraction's result: 1 walked forward, -1
  // backward, whatever the classification says; 0 by the classification.
  signed char m_Walk = 0;
};

struct PolyArcIntersectionGraphVertex {
  // The edge lists draw on `memory` (by default the global heap); a graph
  // gives all its vertices one arena, so that building and dropping a graph
  // does not allocate and free two small lists per vertex.
  explicit PolyArcIntersectionGraphVertex(const Point& location,
                                          std::pmr::memory_resource* memory = std::pmr::new_delete_resource())
      : m_Location(location), m_LeavingEdges(memory), m_EnteringEdges(memory) {}

  // The first unvisited edge op walks forward from here, else the first
  // unvisited edge op walks backward into here; none (null) otherwise.
  PolyArcIntersectionGraphEdge* FindNextEdge(BooleanOperation op) const;

  Point m_Location;
  std::pmr::vector<PolyArcIntersectionGraphEdge*> m_LeavingEdges;
  std::pmr::vector<PolyArcIntersectionGraphEdge*> m_EnteringEdges;
};

struct PolyArcIntersectionGraphLoop {
  std::vector<Arc> m_Arcs;
  // The graph's indices of the vertex the walk started from and of the
  // vertex each arc ends at.
  long m_Start = -1;
  std::vector<long> m_Ends;
  bool m_IsClosed = false;
};

class PolyArcIntersectionGraph {
public:
  using Edge = PolyArcIntersectionGraphEdge;
  using Vertex = PolyArcIntersectionGraphVertex;
  using Loop = PolyArcIntersectionGraphLoop;

  // The accuracy should be at least the larger of the operands' epsilons;
  // both contours must be closed (checked before and after the split).
  PolyArcIntersectionGraph(const Polygon& first, const Polygon& second, const Unit& accuracy);
  // Regions with holes: every hole enters with its edges reversed, so that
  // the region lies on the left of every edge.
  PolyArcIntersectionGraph(const PolygonWithHoles& first, const PolygonWithHoles& second, const Unit& accuracy);
  // Two sets whose elements do not overlap each other; checks
  // "m_CalcAccuracy >= base::GetMaxOf_T (pp1.GetEpsilon(), pp2.GetEpsilon())".
  PolyArcIntersectionGraph(const PolygonWithHolesCollection& first, const PolygonWithHolesCollection& second,
                           const Unit& accuracy);
  ~PolyArcIntersectionGraph();
  PolyArcIntersectionGraph(const PolyArcIntersectionGraph&) = delete;
  PolyArcIntersectionGraph& operator=(const PolyArcIntersectionGraph&) = delete;

  // The result of op; may be called again with any operation.
  PolygonWithHolesCollection Extract(BooleanOperation op);

  const std::pmr::vector<Edge>& GetEdges() const { return m_Edges; }
  const std::pmr::vector<Vertex>& GetVertices() const { return m_Vertices; }
  const Unit& GetCalcAccuracy() const { return m_CalcAccuracy; }

  // Steps of the build and of an extraction, open for inspection.
  Vertex* FindVertex(const Point& p);
  bool PairCommonEdges();
  bool TryPairCommonEdges(Edge& e1, Edge& e2);
  // How far apart two pieces of one shared stretch may lie.
  Unit GetPairingAccuracy() const;
  bool FindCommonPartner(Edge* edge, const std::vector<Edge*>& list);
  void ReclassifyUnpairedCommonEdges(const Unit& mid_accuracy);
  void ClearVisited();
  int ResolveCommonEdges(BooleanOperation op);
  Loop TraceLoop(Vertex* start, BooleanOperation op);
  std::vector<PolyArc> TraceLoops(BooleanOperation op);
  // A closed walk over the graph's vertices cut into simple closed loops at
  // the vertices it passes more than once (the walk itself when it passes
  // none twice, or when an end is no vertex).
  std::vector<std::vector<Arc>> SplitAtRepeatedVertices(const std::vector<Arc>& arcs);
  // The same for a walk whose vertices are known: `first` is the index of
  // the vertex it starts from and ends[k] that of the vertex arc k ends at
  // (negative: no vertex).
  std::vector<std::vector<Arc>> SplitAtRepeatedVertices(const std::vector<Arc>& arcs, long first,
                                                        const std::vector<long>& ends);

private:
  // The empty graph with its memory, which the public constructors build.
  explicit PolyArcIntersectionGraph(const Unit& accuracy);
  // TraceLoop into `walk` (its lists reused): whether the walk closed.
  bool TraceWalk(Vertex* start, BooleanOperation op, Loop& walk);
  void Build(const Polygon& first, const Polygon& second);
  // The build of regions with holes and of sets (a region is a set of one).
  void Build(const PolygonWithHolesCollection& first, const PolygonWithHolesCollection& second);
  // Steps shared by both builds once the edge lists are split: the edges,
  // the vertices, their links, the reclassification and the pairing.
  template <class Classifier>
  void MakeEdgesAndVertices(const std::vector<Arc>* lists[2], const Classifier& classify);
  // The sets' build: every linked edge classified against the other set.
  void ClassifySetEdges();
  // The other operand's relation to a point (the working copies').
  IntersectionType RelationOfOperand(int operand, const Point& p, const Unit& accuracy) const;
  // Whether the operand holds the points on both sides next to the middle
  // of a piece along which its region is the same on either side: 1 it
  // does, 0 it does not, -1 the points do not tell (they differ, or stay on
  // a contour).
  int SideAlongPiece(int operand, const Arc& piece) const;
  // The edge's classification against the other operand: by the side of its
  // start, else of its end, else of its midpoint. `carried` holds the side of
  // the start when known from the previous arc of the same boundary
  // (k_Intersecting when not) and is left holding the side of the end.
  int Classify(const Arc& arc, const PolygonProbeIndex& other, IntersectionType* carried) const;

  // The graph's memory: edges, vertices and the vertices' edge lists, all
  // dropped at once with the graph. Large parts come from the chunk shelf,
  // so that Booleans of large polygons, one after another, reuse mapped
  // memory instead of faulting in fresh pages every time. Declared first,
  // so it outlives what it holds.
  std::pmr::monotonic_buffer_resource m_ListMemory;
  std::pmr::vector<Edge> m_Edges;
  std::pmr::vector<Vertex> m_Vertices;
  Unit m_CalcAccuracy;
  // The working copies (consecutive arcs merged), the other operand of every
  // point relation.
  Polygon m_Working[2];
  // The same for regions and sets, with their point questions.
  PolygonWithHolesCollection m_WorkingSets[2];
  std::unique_ptr<RegionSetProbe> m_SetProbes[2];
  bool m_OfSets = false;
  std::vector<Edge*> m_Common[2];
  // Some walk of the current extraction ended where no edge went on.
  bool m_DeadEnd = false;
  // The region of op found from the working copies' winding numbers, not
  // from walks; failure when it cannot be settled.
  // The symmetric difference, should its boundary not link up, as the two
  // differences side by side.
  OptionalValue_T<PolygonWithHolesCollection> ExtractByWinding(BooleanOperation op) const;
  // The points that `keep` keeps (MakeWindingRegion_G).
  OptionalValue_T<PolygonWithHolesCollection> ExtractByWinding(unsigned keep) const;
};

// A closed walk over a graph's vertices cut into simple closed loops at the
// vertices it passes more than once: `first` is the index of the vertex the
// walk starts from, ends[k] that of the vertex arc k ends at (negative: no
// vertex), all below vertex_count. The walk itself when it passes no vertex
// twice or cannot be followed.
std::vector<std::vector<Arc>> SplitWalkAtRepeatedVertices_G(const std::vector<Arc>& arcs, long first,
                                                            const std::vector<long>& ends, long vertex_count);
// The same without copying a walk that stays whole: false when the walk is
// its own loop (or cannot be followed), else true with its simple loops in
// `loops`.
bool CutWalkAtRepeatedVertices_G(const std::vector<Arc>& arcs, long first, const std::vector<long>& ends,
                                 long vertex_count, std::vector<std::vector<Arc>>& loops);
// A traced closed loop (a walk that is no sequence adds nothing) appended
// to `out` as simple closed contours: cut at its repeated vertices, each
// piece with its consecutive arcs merged within the accuracy
// (SimplifyArcSequence_G).
void AppendSimpleLoops_G(PolyArcIntersectionGraphLoop&& loop, long vertex_count, const Unit& accuracy,
                         std::vector<PolyArc>& out);
void AppendSimpleLoops_G(const PolyArcIntersectionGraphLoop& loop, long vertex_count, const Unit& accuracy,
                         std::vector<PolyArc>& out);
// Traced closed loops sorted into a result: loops whose area is below the
// accuracy squared dropped, counter-clockwise ones outlines, clockwise ones
// (reversed) holes of the innermost outline holding them, loops of zero area
// holes where they meet an outline and outlines of their own elsewhere. A
// loop whose polygon cannot be made is left out (reported), nothing else.
// A hole that no outline holds (the walks went wrong) is left out: with
// `orphaned` given, that is set and nothing reported, else reported. With
// `overlapping` given, it tells whether elements of the result share area
// (an outline inside another but in none of its holes, or along it all the
// way), which loops of a right result never do.
PolygonWithHolesCollection AssembleLoops_G(const std::vector<PolyArc>& loops, const Unit& accuracy,
                                           bool* orphaned = nullptr, bool* overlapping = nullptr);

}  // namespace geom
