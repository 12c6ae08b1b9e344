// Division of an overfull R-tree node's boxes into two groups.
//
// For up to 5 boxes every bipartition is tried (least overlap of the two
// group boxes, then least margin, the lower mask on ties); a sort along one
// axis is the fallback. The routines see boxes and indices only.
//
//   int g1[5], g2[5], n1 = 0, n2 = 0;
//   RTSplit(union_box, boxes, 5, 2, g1, n1, g2, n2, tolerance);
#pragma once

#include "math/geometry/Box.h"

namespace geom {

// Splits boxes[0, n) into two groups of at least `min_group` (group index
// arrays need room for n). Checks "n >= 2"; with fewer both groups stay empty.
void RTSplit(const Box& union_box, const Box* boxes, int n, int min_group, int* group1, int& n1, int* group2,
             int& n2, const Unit& tolerance);

// Every bipartition by mask (n <= 8, checked); false when none is admissible.
bool RTExhaustiveSplit(const Box* boxes, int n, int min_group, int* group1, int& n1, int* group2, int& n2);

// Halves of a stable sort along the axis that separates the boxes best; the
// middle box of an odd count goes to the group whose box grows less.
void RTSortedSplit(const Box& union_box, const Box* boxes, int n, int* group1, int& n1, int* group2, int& n2,
                   const Unit& tolerance);

// The pair (i < j) whose union wastes the most area; (0, n - 1) when none
// wastes any.
void RTPickSeeds(const Box* boxes, int n, int& seed_a, int& seed_b);

}  // namespace geom
