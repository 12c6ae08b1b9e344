// PolyArcGraph: joins open contours whose ends meet within a tolerance into
// longer or closed contours, in place in the caller's vector. The contours
// that absorb others are overwritten with the joined result; every absorbed
// contour is left in its slot as the empty k_Open contour.
//
//   bool closed = false;
//   PolyArcGraph graph(pieces, 0.001, true, closed);
//   bool joined = graph.BuildNodes(true);   // pairs of ends that meet
//   joined |= graph.CloseLoops();           // shortest loops back to a start
//   joined |= graph.JoinChains();           // through crossings, by angle
//   // pieces now holds the result; skip its empty contours.
//
// The graph's nodes are the points where ends meet, its edges the contours.
// The ends are found through a point R-tree whose entries point at the graph
// edges; an entry whose edge pointer is cleared (or whose contour was
// absorbed) is dead. The graph points into the caller's vector, which must
// outlive it and keep its size while it exists.
#pragma once

#include <deque>
#include <set>
#include <vector>

#include "math/geometry/Point.h"
#include "math/geometry/PolyArc.h"
#include "math/geometry/rtree/RTGeometryAttrib.h"
#include "math/geometry/rtree/RTree.h"

namespace geom {

class PolyArcGraphNode;

// One contour taken into the graph.
class PolyArcGraphEdge {
public:
  explicit PolyArcGraphEdge(PolyArc* polyarc) : m_PolyArc(polyarc) {}

  // Takes the node as the start node when the contour's first vertex is at
  // the node, as the end node when its last vertex is (both for a contour
  // whose ends meet). False when neither, or the node or contour is none.
  bool AttachNode(PolyArcGraphNode* node, double tolerance);

  PolyArc* m_PolyArc = nullptr;  // none once absorbed by another contour
  PolyArcGraphNode* m_StartNode = nullptr;
  PolyArcGraphNode* m_EndNode = nullptr;
};

// A point where contour ends meet, with the edges that end there (by address).
class PolyArcGraphNode {
public:
  explicit PolyArcGraphNode(const Point& location) : m_Location(location) {}

  // False for none, an edge already here or one that does not end here.
  bool AddEdge(PolyArcGraphEdge* edge, double tolerance);

  Point m_Location;
  std::set<PolyArcGraphEdge*> m_Edges;
};

// A tree entry: an end point and the edge whose end it is.
using PolyArcGraphEntry = RTGeometryAttrib<Point, PolyArcGraphEdge*>;

class PolyArcGraph {
public:
  // Takes in every open contour that is not a point within the tolerance.
  // With join_pairs, a closed contour is left out, and one whose ends already
  // meet is closed in the vector (closed_some is then set) and left out.
  PolyArcGraph(std::vector<PolyArc>& polyarcs, double tolerance, bool join_pairs, bool& closed_some);
  PolyArcGraph(const PolyArcGraph&) = delete;
  PolyArcGraph& operator=(const PolyArcGraph&) = delete;

  // Gives every end a node; with join_pairs, two ends that meet alone are
  // joined instead. True when some pair was joined.
  bool BuildNodes(bool join_pairs);
  // Closes each open contour through the shortest loop of others back to its
  // start. True when some contour was joined.
  bool CloseLoops();
  // Extends contours through nodes: at a node of more than three ends towards
  // the smallest counter-clockwise turn. True when some contour was joined.
  bool JoinChains();

  // Appends b's contour to a's at p (reversing b where needed), closing the
  // result when its ends meet; b is absorbed. False, changing nothing, for
  // none, an absorbed or a closed contour.
  bool JoinEdges(PolyArcGraphEdge* a, PolyArcGraphEdge* b, const Point& p);
  bool JoinAtPoint(PolyArcGraphEntry* a, PolyArcGraphEntry* b, const Point& p);
  // With an edge and exactly two ends at p, joins them; otherwise (or when the
  // join is refused) p gets a node holding the edges that end there. True
  // when a pair was joined.
  bool ProcessPoint(const Point& p, PolyArcGraphEdge* edge);
  // The live entries nearest to p (ties within a thousandth of the tolerance,
  // on squared distances), among those within the tolerance in x and y.
  bool FindNearestEntries(const Point& p, std::vector<PolyArcGraphEntry*>& ret) const;
  // The edges at n that e could continue with (at most two).
  bool GetJoinCandidates(PolyArcGraphEdge* e, PolyArcGraphNode* n, std::vector<PolyArcGraphEdge*>& ret) const;
  bool FindShortestLoop(std::vector<PolyArcGraphNode*>& path_nodes, std::vector<PolyArcGraphEdge*>& path_edges,
                        double path_length, std::set<PolyArcGraphNode*>& visited,
                        std::vector<PolyArcGraphNode*>& best_nodes, std::vector<PolyArcGraphEdge*>& best_edges,
                        double& best_length) const;
  // The unit direction along which the contour leaves p (one of its ends).
  static Vector GetLeavingDirection(const PolyArc& polyarc, double tolerance, const Point& p);

  const std::vector<PolyArcGraphEdge>& GetEdges() const { return m_Edges; }
  const std::deque<PolyArcGraphNode>& GetNodes() const { return m_Nodes; }

private:
  PolyArcGraphNode* AddNode(const Point& p);
  bool IsSame(const Point& a, const Point& b) const;

  double m_Tolerance = 0.0;
  std::vector<PolyArcGraphEdge> m_Edges;  // reserved once: its elements never move
  std::deque<PolyArcGraphNode> m_Nodes;   // a deque never moves its elements
  RTree m_PointTree;
};

}  // namespace geom
