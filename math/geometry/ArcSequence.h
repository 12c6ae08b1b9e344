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
#include <span>
#include <vector>

#include "math/geometry/Arc.h"
#include "math/geometry/OptionalValue.h"
#include "math/geometry/Segment.h"

namespace geom {

class PolyArc;

enum OpenClosed { k_Open = 0, k_Closed = 1 };

bool IsPolyArcSequence_G(const std::vector<Arc>& arcs, int open_closed);
// Reverse order, each arc reversed; a sequence stays one of the same kind.
std::vector<Arc> ReversePolyArcSequence_G(const std::vector<Arc>& arcs);
// One straight arc per segment.
std::vector<Arc> ToArcSequence_G(const std::vector<Segment>& segments);
// The successful parts of an intersection pair, first one first.
std::vector<Arc> ToArcVector_G(const std::pair<OptionalValue_T<Arc>, OptionalValue_T<Arc>>& pair);

// Building, appending and cleaning sequences.
//
// A tiny arc is one whose exact box has no side longer than the accuracy.
// Merges and simplifications answer m_Success = "something was merged"; the
// value always holds the resulting arcs (a copy of the input when nothing
// changed). Ill-formed input (not a sequence, a follower that does not start
// where its leader ends) is reported through the assertion service.

// One point arc per point.
std::vector<Arc> ToPointArcs_G(const std::vector<Point>& points);
// Each arc's start, and its end where that differs from its start.
std::vector<Point> GetEndPointsOfArcs_G(const std::vector<Arc>& arcs);
// The arcs that are not point arcs (exactly), in order; `removed` tells
// whether any went.
std::vector<Arc> RemovePointArcs_G(const std::vector<Arc>& arcs, bool* removed = nullptr);
// Appends the arc to the open sequence, first moving its start onto the
// sequence's end when they differ: a full circle is translated, any other arc
// keeps its end and height. Point arcs are not appended.
void AppendToArcSequence_G(std::vector<Arc>& to, const Arc& arc);
void AppendToArcSequence_G(std::vector<Arc>& to, const std::vector<Arc>& arcs);

// One arc replacing a1 followed by a2 (checks "a1.GetEnd() == a2.GetStart()"),
// when both mid points and the joint lie within the accuracy of it:
// collinear pieces, the parts of one circle, a tiny arc taken into its
// neighbour, or two arcs that close a loop on one circle running the same
// way round (the full circle from a1's start).
OptionalValue_T<Arc> MergeArcs_G(const Arc& a1, const Arc& a2, const Unit& accuracy);
// Whether some pair of consecutive edges of the contour (for a closed one
// also the last and the first) merges into one arc; stops at the first.
bool CanMergeConsecutiveArcs_G(const PolyArc& contour, const Unit& accuracy);
// Consecutive arcs merged in runs whose total deviation stays within the
// accuracy; a closed sequence may also merge its last arc into its first.
OptionalValue_T<std::vector<Arc>> SimplifyArcSequence_G(const std::vector<Arc>& arcs, int open_closed,
                                                        const Unit& accuracy);
// The same read in place (a contour's own store: a copy of a large one would
// be a fresh block faulted in page by page).
OptionalValue_T<std::vector<Arc>> SimplifyArcSequence_G(std::span<const Arc> arcs, int open_closed,
                                                        const Unit& accuracy);
// Tiny arcs merged into a neighbour where the merge fits.
OptionalValue_T<std::vector<Arc>> MergeTinyArcs_G(const std::vector<Arc>& arcs, int open_closed,
                                                  const Unit& accuracy);
// The open sequence cleaned in place: tiny arcs merged into neighbours, end
// points that nearly coincide made equal and heights of equal chords made
// equal (NormalizeArcSet_G), then tiny arcs merged again if that changed
// anything. `changed` tells whether any step changed the arcs.
void CleanArcSequence_G(std::vector<Arc>& arcs, const Unit& accuracy, bool* changed = nullptr);
// Whether some arc of [first, last) is tiny.
template <class ArcIterator>
bool HasTinyArc_G(ArcIterator first, ArcIterator last, const Unit& accuracy) {
  for (; first != last; ++first)
    if (first->GetBBox().GetMaxDimension() <= accuracy) return true;
  return false;
}
inline bool HasTinyArc_G(const std::vector<Arc>& arcs, const Unit& accuracy) {
  return HasTinyArc_G(arcs.begin(), arcs.end(), accuracy);
}

// Small vector helpers (elements copied).
// Appends every element of b to a, one at the end each.
template <class T>
void AppendStl_T(std::vector<T>& a, const std::vector<T>& b) {
  for (const T& x : b) a.push_back(x);
}
// The same after reserving room for both.
template <class T>
void ReserveAndAppendStl_T(std::vector<T>& a, const std::vector<T>& b) {
  a.reserve(a.size() + b.size());
  AppendStl_T(a, b);
}
// a followed by b.
template <class T>
std::vector<T> ConcatStl_T(const std::vector<T>& a, const std::vector<T>& b) {
  std::vector<T> ret;
  ret.reserve(a.size() + b.size());
  AppendStl_T(ret, a);
  AppendStl_T(ret, b);
  return ret;
}
template <class T>
std::vector<T> MakeVector_T(const T& a, const T& b) {
  return std::vector<T>{a, b};
}
template <class T>
std::vector<T> MakeVector_T(const T& a, const T& b, const T& c) {
  return std::vector<T>{a, b, c};
}
// Every element converted to To.
template <class To, class From>
std::vector<To> ConvertStl_T(const std::vector<From>& from) {
  std::vector<To> ret;
  ret.reserve(from.size());
  for (const From& x : from) ret.push_back(To(x));
  return ret;
}

}  // namespace geom
