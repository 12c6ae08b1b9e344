#include "math/geometry/rtree/RTSplit.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/rtree/RTNode.h"

namespace geom {

namespace {

double AreaOf(const Box& b) { return RTArea(b); }
double MarginOf(const Box& b) { return RTWidth(b) + RTHeight(b); }

// Number of set bits of a mask below 256, from a table: without the
// instruction in the target set the builtin is a library call.
constexpr std::array<unsigned char, 256> k_BitCounts = [] {
  std::array<unsigned char, 256> counts{};
  for (unsigned m = 1; m < 256; ++m) counts[m] = static_cast<unsigned char>(counts[m >> 1] + (m & 1u));
  return counts;
}();
int BitCount(unsigned mask) { return k_BitCounts[mask]; }

// The best bipartition so far: least overlap, then least margin; a later
// mask replaces it only when strictly better, so the lower mask wins ties.
struct BestSplit {
  unsigned m_Mask = 0;
  double m_Overlap = 0;
  double m_Margin = 0;

  void Offer(unsigned mask, double overlap, double margin) {
    if (m_Mask == 0 || overlap < m_Overlap) {
      m_Mask = mask;
      m_Overlap = overlap;
      m_Margin = margin;
    } else if (overlap == m_Overlap && margin < m_Margin) {
      m_Mask = mask;
      m_Margin = margin;
    }
  }
};

// Bounds of a proper box (min <= max on both axes: not empty, no NaN).
struct RawBox {
  double x0, x1, y0, y1;
};

bool IsProper(const Box& b) {
  return b.GetXRange().GetRawMin() <= b.GetXRange().GetRawMax() &&
         b.GetYRange().GetRawMin() <= b.GetYRange().GetRawMax();
}

// The choice of RTExhaustiveSplit for proper boxes: the union of every
// subset is built once from a smaller one (the minima and maxima of the same
// numbers, so overlaps and margins come out as the box operations give them)
// instead of once per mask and group.
unsigned BestMaskOfProperBoxes(const Box* boxes, int n, int min_group) {
  RawBox u[1u << 8];
  const unsigned all = (1u << n) - 1u;
  for (unsigned mask = 1; mask <= all; ++mask) {
    const Box& b = boxes[__builtin_ctz(mask)];
    const RawBox one{b.GetXRange().GetRawMin(), b.GetXRange().GetRawMax(), b.GetYRange().GetRawMin(),
                     b.GetYRange().GetRawMax()};
    const unsigned rest = mask & (mask - 1u);
    if (rest == 0) {
      u[mask] = one;
      continue;
    }
    const RawBox& r = u[rest];
    u[mask] = RawBox{one.x0 < r.x0 ? one.x0 : r.x0, r.x1 < one.x1 ? one.x1 : r.x1, one.y0 < r.y0 ? one.y0 : r.y0,
                     r.y1 < one.y1 ? one.y1 : r.y1};
  }
  BestSplit best;
  // A mask and its complement give the same two groups, so the same overlap
  // and margin, and the complement never replaces the best; of each pair the
  // lower mask, the one without the top bit, is the only one tried.
  const unsigned half = 1u << (n - 1);
  for (unsigned mask = 1; mask < half; ++mask) {
    const int k = BitCount(mask);
    if (k < min_group || n - k < min_group) continue;
    const RawBox& a = u[mask];
    const RawBox& b = u[all ^ mask];
    const double w = (a.x1 < b.x1 ? a.x1 : b.x1) - (a.x0 < b.x0 ? b.x0 : a.x0);
    const double h = (a.y1 < b.y1 ? a.y1 : b.y1) - (a.y0 < b.y0 ? b.y0 : a.y0);
    const double overlap = w >= 0 && h >= 0 ? w * h : 0.0;
    const double margin = ((a.x1 - a.x0) + (a.y1 - a.y0)) + ((b.x1 - b.x0) + (b.y1 - b.y0));
    best.Offer(mask, overlap, margin);
  }
  return best.m_Mask;
}

// The same choice through the box operations, for boxes that may be empty.
unsigned BestMaskOfAnyBoxes(const Box* boxes, int n, int min_group) {
  BestSplit best;
  const unsigned all = (1u << n) - 1u;
  for (unsigned mask = 1; mask <= all; ++mask) {
    const int k = BitCount(mask);
    if (k < min_group || n - k < min_group) continue;
    Box b1;
    Box b2;
    for (int i = 0; i < n; ++i) {
      if (mask & (1u << i)) b1 = b1.GetUnion(boxes[i]);
      else b2 = b2.GetUnion(boxes[i]);
    }
    const double overlap = AreaOf(b1 & b2);
    const double margin = MarginOf(b1) + MarginOf(b2);
    best.Offer(mask, overlap, margin);
  }
  return best.m_Mask;
}

}  // namespace

bool RTExhaustiveSplit(const Box* boxes, int n, int min_group, int* group1, int& n1, int* group2, int& n2) {
  n1 = n2 = 0;
  if (!QUO_ASSERT(n <= 8)) return false;
  if (n <= 0) return false;
  // Without a minimum the whole set against nothing is admissible, which
  // only the box operations handle.
  const bool proper = min_group >= 1 && std::all_of(boxes, boxes + n, IsProper);
  const unsigned best_mask =
      proper ? BestMaskOfProperBoxes(boxes, n, min_group) : BestMaskOfAnyBoxes(boxes, n, min_group);
  if (best_mask == 0) return false;
  for (int i = 0; i < n; ++i) {
    if (best_mask & (1u << i)) group1[n1++] = i;
    else group2[n2++] = i;
  }
  return true;
}

void RTPickSeeds(const Box* boxes, int n, int& seed_a, int& seed_b) {
  seed_a = 0;
  seed_b = n - 1;
  double best_waste = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      const double waste = AreaOf(boxes[i].GetUnion(boxes[j])) - AreaOf(boxes[i]) - AreaOf(boxes[j]);
      if (waste > best_waste) {
        best_waste = waste;
        seed_a = i;
        seed_b = j;
      }
    }
  }
}

void RTSortedSplit(const Box& u, const Box* boxes, int n, int* group1, int& n1, int* group2, int& n2,
                   const Unit& tolerance) {
  n1 = n2 = 0;
  if (n <= 0) return;
  const double t = tolerance.GetValue();
  bool along_y = false;
  if (u.GetHeight() < t) {
    along_y = false;
  } else if (u.GetWidth() < t) {
    along_y = true;
  } else {
    int a = 0;
    int b = 0;
    RTPickSeeds(boxes, n, a, b);
    const Box& A = boxes[a];
    const Box& B = boxes[b];
    const double sep_x =
        A.GetMaxX() < B.GetMinX() ? B.GetMinX() - A.GetMaxX() : A.GetMinX() - B.GetMaxX();
    const double sep_y =
        A.GetMaxY() < B.GetMinY() ? B.GetMinY() - A.GetMaxY() : A.GetMinY() - B.GetMaxY();
    // A flat union divides by zero: IEEE infinities and NaN then decide.
    along_y = sep_y / u.GetHeight() >= sep_x / u.GetWidth();
  }
  std::vector<int> order(static_cast<std::size_t>(n));
  const int m = n;
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int i, int j) {
    return along_y ? boxes[i].GetMinY() < boxes[j].GetMinY() : boxes[i].GetMinX() < boxes[j].GetMinX();
  });
  Box b1;
  Box b2;
  for (int i = 0; i < m / 2; ++i) {
    group1[n1++] = order[i];
    b1 = b1.GetUnion(boxes[order[i]]);
    group2[n2++] = order[m - 1 - i];
    b2 = b2.GetUnion(boxes[order[m - 1 - i]]);
  }
  if (m % 2) {
    const int mid = order[m / 2];
    const double grow1 = AreaOf(b1.GetUnion(boxes[mid])) - AreaOf(b1);
    const double grow2 = AreaOf(b2.GetUnion(boxes[mid])) - AreaOf(b2);
    if (grow2 > grow1) group1[n1++] = mid;
    else group2[n2++] = mid;
  }
}

void RTSplit(const Box& union_box, const Box* boxes, int n, int min_group, int* group1, int& n1, int* group2,
             int& n2, const Unit& tolerance) {
  n1 = n2 = 0;
  if (!QUO_ASSERT(n >= 2)) return;
  if (n <= 5 && RTExhaustiveSplit(boxes, n, min_group, group1, n1, group2, n2)) return;
  RTSortedSplit(union_box, boxes, n, group1, n1, group2, n2, tolerance);
}

}  // namespace geom
