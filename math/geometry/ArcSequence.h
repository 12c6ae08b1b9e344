// Arc sequences: vectors of arcs in which every arc starts exactly where the
// previous one ends; the edge lists of contours before they become PolyArcs.
//
//   std::vector<Arc> edges = ToArcSequence_G(segments);    // straight arcs
//   IsPolyArcSequence_G(edges, k_Closed);                  // exact joins
//   std::vector<Arc> back = ReversePolyArcSequence_G(edges);
//
// An open sequence (k_Open) needs exact end-to-start joins; a closed one
// (k_Closed) also joins the last end to the first start. An empty vector is a
// sequence of both kinds; any mode other than k_Closed counts as open.
#pragma once

#include <utility>
#include <vector>

#include "math/geometry/Arc.h"
#include "math/geometry/OptionalValue.h"
#include "math/geometry/Segment.h"

namespace geom {

enum OpenClosed { k_Open = 0, k_Closed = 1 };

bool IsPolyArcSequence_G(const std::vector<Arc>& arcs, int open_closed);
// Reverse order, each arc reversed; a sequence stays one of the same kind.
std::vector<Arc> ReversePolyArcSequence_G(const std::vector<Arc>& arcs);
// One straight arc per segment.
std::vector<Arc> ToArcSequence_G(const std::vector<Segment>& segments);
// The successful parts of an intersection pair, first one first.
std::vector<Arc> ToArcVector_G(const std::pair<OptionalValue_T<Arc>, OptionalValue_T<Arc>>& pair);

}  // namespace geom
