// Offsets, joints, thick lines, thick arcs and thick circles.
#include "math/geometry/ArcOffset.h"

#include <algorithm>
#include <cmath>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcFillet.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/ArcSet.h"
#include "math/geometry/Circle.h"
#include "math/geometry/GeomDump.h"
#include "math/geometry/GeomException.h"
#include "math/geometry/Line.h"
#include "math/geometry/PolyArc.h"
#include "math/geometry/Polygon.h"
#include "math/geometry/PolygonOffset.h"
#include "math/geometry/PolygonWithHoles.h"
#include "math/geometry/PolygonWithHolesCollection.h"
#include "math/geometry/SegmentChains.h"

namespace geom {

namespace {

// sqrt(2) as the 15-digit literal the mitre limit of thick lines uses.
constexpr double k_MitreFactor = 1.41421356237309;

void Append(std::vector<Arc>& seq, const Arc& a) { AppendToArcSequence_G(seq, a); }
void Append(std::vector<Arc>& seq, const std::vector<Arc>& arcs) { AppendToArcSequence_G(seq, arcs); }

// a2 with its start moved exactly onto p (a full circle is moved whole).
Arc StartingAt(const Arc& a2, const Point& p) {
  if (a2.GetStart() == p) return a2;
  if (a2.IsFullCircle()) return a2 + (p - a2.GetStart());
  return Arc(Segment(p, a2.GetEnd()), a2.GetHeight());
}

// a1 with its end moved exactly onto p.
Arc EndingAt(const Arc& a1, const Point& p) {
  if (a1.GetEnd() == p) return a1;
  return Arc(Segment(a1.GetStart(), p), a1.GetHeight());
}

}  // namespace

// Offsetting

namespace {

// One moved edge. An arc moved towards its centre by more than its radius
// has no offset of its own, but its region does not vanish with it: the
// normals of its points cross at the centre and reach |distance| - radius
// beyond it, on the arc of that radius around the centre (the same turn, each
// point opposite its edge point). That arc stands in for the edge, travelling
// against it; its joints are made with the edge's own directions at its ends
// (`start_tangent`, `end_tangent`), so that the neighbours are joined through
// the corners of the vanished edge as through any other corner.
struct OffsetPiece {
  OffsetPiece() = default;
  explicit OffsetPiece(const Arc& a) : arc(a) {}
  Arc arc;
  bool reversed = false;
  Vector start_tangent;
  Vector end_tangent;
  Point centre;
  // A straight edge's own chord: its direction, which the moved piece's ends
  // (each rounded) give less well the shorter the edge.
  Vector chord;
};

// What a stand-in adds to the sequence, from its start q1 to its end q2: the
// sector between the centre and the arc (the fan of the vanished edge's
// normals beyond the centre) wound once more, and the way through the
// centre: q1, centre, q2, back along the arc to q1, centre, q2. The sector
// turns as the edge does: counter-clockwise for a concave edge of a growing
// contour or a line's side, so the fan is added to the region; clockwise for
// a convex edge of a shrinking one, so the fan is taken from it. The joints
// at its ends may cross inside the sector, where the arc alone would leave
// slivers wound wrongly; with the sector wound on top of the way through it,
// every point of it is.
std::vector<Arc> StandInArcs(const Arc& arc, const Point& centre) {
  if (arc.IsPoint(k_NullUnit) || arc.GetStart() == centre || arc.GetEnd() == centre) return {arc};
  const Arc in(Segment(arc.GetStart(), centre));
  const Arc out(Segment(centre, arc.GetEnd()));
  return {in, out, arc.GetReversed(), in, out};
}

// A stand-in is passed straight where its sector needs no winding of its
// own. One whose arc spans at most twice the accuracy: its sector is a sliver
// the accuracy cannot tell from its chord, and pieces an accuracy long around
// a point leave the region's crossings undecided. And any between round
// joints (`round_joints`): a round offset holds the discs round the vanished
// edge's end vertices whole, the sector lies in both, and so does the chord;
// kept, the arc would run within the accuracy of the joints' circles near its
// ends (tangent to each of them there), over a length the region's crossings
// cannot be settled along.
void AppendPiece(std::vector<Arc>& seq, const Arc& arc, const OffsetPiece& piece, const Unit& accuracy,
                 bool round_joints = false) {
  if (!piece.reversed)
    Append(seq, arc);
  else if (!round_joints && arc.GetBBox().GetMaxDimension() > accuracy * 2)
    Append(seq, StandInArcs(arc, piece.centre));
  else
    Append(seq, Arc(Segment(arc.GetStart(), arc.GetEnd())));
}

// The piece of `edge` moved by `distance`; an arc moved past its centre
// gives the arc beyond the centre described above.
OptionalValue_T<OffsetPiece> OffsetPieceOf(const Arc& edge, const Unit& distance, const Unit& accuracy) {
  const OptionalValue_T<Arc> o = GetOffsetArc_G(edge, distance, accuracy);
  if (o.m_Success) {
    OffsetPiece piece(o.m_Value);
    if (edge.IsSegment(accuracy, nullptr)) piece.chord = edge.GetEnd() - edge.GetStart();
    return piece;
  }
  if (edge.IsSegment(accuracy, nullptr) || edge.IsPoint(accuracy) || edge.IsCircumference()) return {};
  const Point c = edge.GetCenter();
  const Unit r = edge.GetRadius();
  const Unit beyond = distance.GetAbs() - r;
  const Vector ts = edge.GetStartTangent();
  const Vector te = edge.GetEndTangent();
  if (!std::isfinite(beyond.GetValue()) || ts.IsNull() || te.IsNull() || edge.GetStart() == c || edge.GetEnd() == c)
    return {};
  OffsetPiece piece;
  piece.reversed = true;
  piece.start_tangent = ts;
  piece.end_tangent = te;
  piece.centre = c;
  if (!(beyond > accuracy)) {
    piece.arc = Arc(c);
  } else {
    const Point q1 = c + (c - edge.GetStart()).GetWithLength(beyond);
    const Point q2 = c + (c - edge.GetEnd()).GetWithLength(beyond);
    piece.arc = q1 == q2 ? Arc(c) : Arc(Segment(q1, q2), edge.GetOrientation(), c);
  }
  return piece;
}

// The arc a joint is made against: the piece itself, or for a stand-in a
// straight arc along its edge's direction, ending (`at_end`) or starting at
// the stand-in's end or start.
Arc JointFace(const OffsetPiece& piece, const Arc& arc, const Unit& distance, bool at_end) {
  if (!piece.reversed) return arc;
  const Unit length = distance.GetAbs();
  if (at_end) return Arc(Segment(arc.GetEnd() - piece.end_tangent.GetWithLength(length), arc.GetEnd()));
  return Arc(Segment(arc.GetStart(), arc.GetStart() + piece.start_tangent.GetWithLength(length)));
}

OptionalValue_T<std::pair<Arc, Arc>> TrimPair(const Arc& a1, const Arc& a2, bool outer, bool may_cross,
                                              const Unit& accuracy, bool& needs_joint) {
  needs_joint = false;
  if (a1.GetEnd().IsEqualTo(a2.GetStart(), accuracy))
    return std::make_pair(a1, StartingAt(a2, a1.GetEnd()));
  if (outer) {
    needs_joint = true;
    return {};
  }
  if (!may_cross) return {};
  const Arc::ArcPair x = a1.GetIntersectionsWith(a2, accuracy);
  if (!x.first.m_Success) return {};
  Point p = x.first.m_Value.GetStart();
  if (x.second.m_Success) {
    const Point q = x.second.m_Value.GetStart();
    if (q.GetDistanceSquareTo(a1.GetEnd()) < p.GetDistanceSquareTo(a1.GetEnd())) p = q;
  }
  const std::vector<Arc> s1 = a1.Split(std::vector<Point>{p});
  const std::vector<Arc> s2 = a2.Split(std::vector<Point>{p});
  if (s1.front().GetEnd().IsEqualTo(s2.back().GetStart(), accuracy)) return std::make_pair(s1.front(), s2.back());
  needs_joint = true;
  return {};
}

// From a point of a piece moving along t back to the edge it was moved
// from: the offset moves to the right of travel, so back is to the left.
Vector BackToEdge(const Vector& t, const Unit& distance) { return Vector(-t.m_Y, t.m_X).GetWithLength(distance); }

// The corner point both faces were moved from (the vertex of the centre line
// or contour), when they agree on it within the accuracy.
OptionalValue_T<Point> CornerOf(const Arc& a1, const Arc& a2, const Unit& distance, const Unit& accuracy) {
  const Vector t1 = a1.GetEndTangent();
  const Vector t2 = a2.GetStartTangent();
  if (t1.IsNull() || t2.IsNull()) return {};
  const Point v1 = a1.GetEnd() + BackToEdge(t1, distance);
  const Point v2 = a2.GetStart() + BackToEdge(t2, distance);
  if (!v1.IsEqualTo(v2, accuracy)) return {};
  return v1;
}

// Whether the second piece leaves back along the first, to within the noise
// of their directions (each turned by up to the pieces' epsilon over its
// chord). The side their cross product puts the corner on is then
// rounding, and differs between the two sides of a line and between places
// and scales; a reversal opens both sides, so the corner is outer on each
// (the round joint's half disc, the mitre's extension).
bool TurnsBackWithinNoise(const Arc& a1, const Arc& a2) {
  const Vector t1 = a1.GetEndTangent();
  const Vector t2 = a2.GetStartTangent();
  const double dot = t1.GetScalarProductWith(t2).GetValue();
  if (!(dot < 0)) return false;
  const double chord =
      std::min(a1.GetStartEndSegment().GetLength().GetValue(), a2.GetStartEndSegment().GetLength().GetValue());
  if (!(chord > 0)) return false;
  const double noise = GetCombinedEpsilon_T(a1, a2).GetValue() / chord;
  return std::fabs(t1.GetCrossProduct(t2).GetValue()) <= -dot * noise;
}

// The tip of a full mitre between two straight pieces moved from edges with
// the chords v1 and v2: the crossing of the lines from p along v1 and from q
// along v2, by a ratio of cross products of differences. A short edge's piece
// has rounded ends that say little of its direction, and a tip taken along
// it strays by many roundings.
void MitreTipFromChords(std::vector<Arc>& joint, const Vector& v1, const Vector& v2) {
  if (joint.size() != 2 || v1.IsNull() || v2.IsNull()) return;
  const Point p = joint.front().GetStart();
  const Point q = joint.back().GetEnd();
  const double w = v1.GetCrossProduct(v2).GetValue();
  if (!(w != 0)) return;
  const double k = (q - p).GetCrossProduct(v2).GetValue() / w;
  if (!std::isfinite(k) || !(k > 0)) return;
  const Point m = p + v1 * k;
  if (!std::isfinite(m.m_X) || !std::isfinite(m.m_Y) || m == p || m == q) return;
  joint = {Arc(Segment(p, m)), Arc(Segment(m, q))};
}

// Whether trimming two pieces at their crossing keeps the region their
// strips sweep. The trim drops each piece's part beyond the crossing, which
// is right while that part lies in the other piece's strip. An arc's offset
// can sweep out of its neighbour's strip before it meets the neighbour's
// piece (a small convex arc grown far fans its normals wide), and so can a
// straight piece whose neighbour is short beside the distance (its strip
// ends before the dropped part does): the part then crosses the line
// closing that strip at its far end, the normal from the piece's other end
// back to its edge.
bool TrimKeepsStrips(const Arc& a1, const Arc& a2, const std::pair<Arc, Arc>& trimmed, const Unit& distance,
                     const Unit& accuracy) {
  const auto back = [&](const Point& p, const Vector& t) { return Arc(Segment(p, p + BackToEdge(t, distance))); };
  const Vector t1 = a1.GetStartTangent(), t2 = a2.GetEndTangent();
  if (t1.IsNull() || t2.IsNull()) return true;
  // Whether a's part from p to q crosses the normal n. A part of at most
  // half a circle lies in the disc on its chord: one whose disc stays clear
  // of the normal (as at nearly every corner) is not cut at all.
  const auto crosses = [&](const Arc& a, const Point& p, const Point& q, const Arc& n) {
    if (p == q) return false;
    const Segment chord(p, q);
    const Unit half = chord.GetLength() * 0.5;
    if (a.GetHeight().GetAbs() <= a.GetStartEndSegment().GetLength() * 0.5 &&
        n.GetStartEndSegment().GetDistanceTo(chord.GetMidPoint(), k_InfiniteUnit) > half + accuracy)
      return false;
    const Arc cut = a.GetSubArcBetween(p, q);
    return !cut.IsPoint(accuracy) && cut.IntersectsWith(n, accuracy);
  };
  return !crosses(a2, a2.GetStart(), trimmed.second.GetStart(), back(a1.GetStart(), t1)) &&
         !crosses(a1, trimmed.first.GetEnd(), a1.GetEnd(), back(a2.GetEnd(), t2));
}

// Round joints either side of a stand-in, cut at their crossing. A round
// offset is the union of the discs round the points it is moved from, and
// the region a vanished arc's normals sweep lies in the discs round its two
// end vertices: the stand-in's arc is tangent to each of their circles at
// its ends, and its sector lies inside both. So the boundary there is those
// two circles, from the one joint to where it crosses the other, and the
// stand-in is left out: kept, it would run within the accuracy of both
// joints near its ends, over a length the accuracy cannot split
// consistently. `before` is the last arc of the joint before the stand-in,
// `after` the first of the joint after it; false (nothing changed) when
// they do not cross once inside both.
bool CutRoundJointsAtCrossing(Arc& before, Arc& after, const Unit& accuracy) {
  if (before.GetHeight() == k_NullUnit || after.GetHeight() == k_NullUnit) return false;
  // The crossing of the two circles, taken from their centres: joints round
  // the ends of a short edge lie on nearly the same circle, and cross at an
  // angle too shallow for a crossing found within the accuracy.
  const Point c0 = before.GetCenter();
  const Vector v = after.GetCenter() - c0;
  const double d2 = v.GetLengthSquare().GetValue();
  const double r0 = before.GetRadius().GetValue();
  const double r1 = after.GetRadius().GetValue();
  if (!(d2 > 0)) return false;
  const double along = (r0 * r0 - r1 * r1 + d2) / (2 * d2);
  const double h2 = r0 * r0 / d2 - along * along;
  if (!(h2 >= 0) || !std::isfinite(h2)) return false;
  const Point base = c0 + v * along;
  const Vector across = Vector(-v.m_Y, v.m_X) * std::sqrt(h2);
  std::vector<Point> crossings;
  for (const Point& z : {base + across, base - across}) {
    if (!before.IsInSpan(z, k_NullUnit) || !after.IsInSpan(z, k_NullUnit)) continue;
    if (z.IsEqualTo(before.GetStart(), accuracy) || z.IsEqualTo(after.GetEnd(), accuracy)) continue;
    crossings.push_back(z);
  }
  if (crossings.size() != 1) return false;
  const Point z = crossings.front();
  const Arc b = EndingAt(before.GetSubArcBetween(before.GetStart(), z), z);
  const Arc a = StartingAt(after.GetSubArcBetween(z, after.GetEnd()), z);
  if (b.IsPoint(accuracy) || a.IsPoint(accuracy) || b.GetStart() != before.GetStart() || a.GetEnd() != after.GetEnd())
    return false;
  before = b;
  after = a;
  return true;
}

bool JoinPieces(std::vector<OffsetPiece> pieces, const Unit& distance, const Unit& accuracy, int open_closed,
                int joint_type, double joint_parameter, std::vector<Arc>& out) {
  if (pieces.empty()) return false;
  const bool closed = open_closed == k_Closed;
  // A closed contour whose every edge is consumed (a disc cut into concave
  // scallops, grown past their radius) has no ordinary piece: it starts at
  // its first stand-in, and the closing joint meets that stand-in through
  // its corner as any other joint does.
  bool stand_ins_only = false;
  if (closed && pieces.front().reversed) {
    // Otherwise the closing joint meets the first output arc as an ordinary
    // piece: start at one.
    const auto first = std::find_if(pieces.begin(), pieces.end(), [](const OffsetPiece& p) { return !p.reversed; });
    if (first == pieces.end())
      stand_ins_only = true;
    else
      std::rotate(pieces.begin(), first, pieces.end());
  }
  const size_t n = pieces.size();
  if (n == 1 && !pieces[0].reversed && pieces[0].arc.GetStart().IsEqualTo(pieces[0].arc.GetEnd(), accuracy)) {
    out = {pieces[0].arc};
    return true;
  }
  std::vector<Arc> ret;
  ret.reserve(joint_type == 3 ? 4 * n : (joint_type == 2 ? 4 * n : 3 * n));
  std::vector<size_t> gaps;
  const size_t joints = closed ? n : n - 1;
  Arc cur = pieces[0].arc;
  OffsetPiece cur_piece = pieces[0];
  // The chord of the edge the first output arc was moved from, for the
  // closing joint (null when unknown).
  Vector front_chord;
  // Whether `ret` ends with an outer round joint, nothing appended since.
  bool after_round_joint = false;
  // A stand-in at an open end (the first piece, or the last) has no joint
  // on that side: no disc holds its sector there (a flat cap ends the band
  // at the vanished edge's end), so its sector is wound whatever the joints.
  const auto append_cur = [&](const Arc& a, bool last = false) {
    const bool was_empty = ret.empty();
    const size_t before = ret.size();
    const bool open_end = !closed && (was_empty || last);
    AppendPiece(ret, a, cur_piece, accuracy, joint_type == 0 && !open_end);
    if (ret.size() != before) after_round_joint = false;
    if (was_empty && !ret.empty()) front_chord = cur_piece.reversed ? Vector() : cur_piece.chord;
  };
  for (size_t k = 0; k < joints; ++k) {
    const bool closing = closed && k + 1 == n;
    // The closing joint meets the first output arc; one that the first joint
    // trimmed to a point gives way to the arc after it, which then closes the
    // ring in its place (skipping it would leave the ring open).
    while (closing && !stand_ins_only && ret.size() > 1 && ret.front().IsPoint(accuracy)) {
      ret.erase(ret.begin());
      front_chord = Vector();
      // The recorded gap arcs move up one place with the rest.
      std::vector<size_t> moved;
      for (const size_t g : gaps)
        if (g > 0) moved.push_back(g - 1);
      gaps = std::move(moved);
    }
    OffsetPiece next_piece = closing ? (stand_ins_only ? pieces[0] : OffsetPiece{}) : pieces[k + 1];
    if (closing && !stand_ins_only) next_piece.chord = front_chord;
    Arc next = closing && !stand_ins_only ? (ret.empty() ? pieces[0].arc : ret.front()) : next_piece.arc;
    // A stand-in that shrank to a point still carries its corners.
    if (next.IsPoint(accuracy) && !next_piece.reversed) continue;
    if (cur.IsPoint(accuracy) && !cur_piece.reversed) {
      cur = next;
      cur_piece = next_piece;
      continue;
    }
    const Arc face1 = JointFace(cur_piece, cur, distance, true);
    const Arc face2 = JointFace(next_piece, next, distance, false);
    bool needs_joint = false;
    const bool stand_in = cur_piece.reversed || next_piece.reversed;
    OptionalValue_T<std::pair<Arc, Arc>> trimmed =
        stand_in
            // A stand-in is kept whole (its sector is its region): no cut.
            ? TrimPair(cur, next, IsOuterJoint_G(face1, face2, distance), false, accuracy, needs_joint)
            // A reversal is an outer corner whatever the rounding says; pieces
            // that already meet need no joint.
            : TrimPair(cur, next,
                       TurnsBackWithinNoise(face1, face2) ||
                           (!cur.GetEnd().IsEqualTo(next.GetStart(), accuracy) && IsOuterJoint_G(cur, next, distance)),
                       true, accuracy, needs_joint);
    // Pieces whose trim would lose part of a strip are kept whole and joined
    // through the corner they were moved from, as pieces that do not meet.
    if (trimmed.m_Success && !stand_in && !TrimKeepsStrips(cur, next, trimmed.m_Value, distance, accuracy))
      trimmed = OptionalValue_T<std::pair<Arc, Arc>>();
    if (trimmed.m_Success) {
      after_round_joint = false;
      append_cur(trimmed.m_Value.first);
      cur = trimmed.m_Value.second;
      cur_piece = next_piece;
      if (cur.IsPoint(accuracy) && !ret.empty() && !(closing && stand_ins_only)) {
        cur = ret.back();
        ret.pop_back();
        if (ret.empty()) front_chord = Vector();
        cur_piece = OffsetPiece{};
      }
    } else if (needs_joint) {
      std::vector<Arc> joint = ComputeJointArcs_G(joint_type, distance, joint_parameter, {face1, face2}, accuracy);
      if (joint_type == 2 && joint_parameter < 0 && !cur_piece.reversed && !next_piece.reversed)
        MitreTipFromChords(joint, cur_piece.chord, next_piece.chord);
      if (joint_type == 3 && !joint.empty() &&
          (joint.front().GetStart() != cur.GetEnd() || joint.back().GetEnd() != next.GetStart())) {
        cur = cur.GetSubArcBetween(cur.GetStart(), joint.front().GetStart());
        next = next.GetSubArcBetween(joint.back().GetEnd(), next.GetEnd());
      }
      // A stand-in between two round joints: the joints cut at their
      // crossing instead (CutRoundJointsAtCrossing).
      if (!(joint_type == 0 && cur_piece.reversed && after_round_joint && !joint.empty() &&
            CutRoundJointsAtCrossing(ret.back(), joint.front(), accuracy)))
        append_cur(cur);
      Append(ret, joint);
      after_round_joint = joint_type == 0 && !joint.empty();
      cur = next;
      cur_piece = next_piece;
    } else {
      after_round_joint = false;
      append_cur(cur);
      const OptionalValue_T<Point> corner = CornerOf(face1, face2, distance, accuracy * 4.0);
      // Ends a few accuracies apart: the way through the corner would be
      // two normals within the accuracy of each other over much of their
      // length, which the region's crossings cannot be settled along. The
      // sliver between them is left to the bridge between the ends: within
      // the accuracy of it, or for round joints inside the disc round the
      // corner, which a round offset holds whole.
      const Unit bridged = accuracy * (joint_type == 0 ? 8.0 : 2.0);
      if (corner.m_Success && cur.GetEnd().IsEqualTo(next.GetStart(), bridged)) {
        Append(ret, Arc(Segment(cur.GetEnd(), next.GetStart())));
      } else if (corner.m_Success) {
        // Pieces that neither meet nor part at an inner corner: short edges
        // whose pieces pass each other, a side of a line whose band comes
        // back on itself, a stand-in. A straight gap between them would run
        // across the strips (and its repair could cut a neighbour away); the
        // way through the corner keeps both pieces' regions, as the ends of
        // the edges' own strips would, and the loop it closes winds where
        // the strips overlap.
        Append(ret, Arc(Segment(cur.GetEnd(), corner.m_Value)));
        Append(ret, Arc(Segment(corner.m_Value, next.GetStart())));
      } else if (joint_type == 0) {
        // A tangent bridge to a start that lies behind cur's end would run
        // the long way round, more than half a circle (at a near-straight
        // inner corner, a whole circle of the offset's radius): such a gap
        // is bridged straight. The small loop it closes with the round
        // joint before is the repair's; cutting the bridge back as a gap
        // would straighten that joint.
        if (cur.GetEndTangent().GetScalarProductWith(next.GetStart() - cur.GetEnd()) < k_NullArea)
          Append(ret, Arc(Segment(cur.GetEnd(), next.GetStart())));
        else
          Append(ret, GetTangentJointArc_G({face1, next}, accuracy));
      } else {
        const size_t before = ret.size();
        Append(ret, Arc(Segment(cur.GetEnd(), next.GetStart())));
        if (ret.size() > before) gaps.push_back(ret.size() - 1);
      }
      cur = next;
      cur_piece = next_piece;
    }
  }
  if (closed && stand_ins_only) {
    // The closing joint ends where the first stand-in starts.
    if (ret.size() < 2 || !ret.front().GetStart().IsEqualTo(ret.back().GetEnd(), accuracy * 2.0)) return false;
    ret.front() = StartingAt(ret.front(), ret.back().GetEnd());
  } else if (closed) {
    if (ret.empty()) {
      ret.push_back(cur);
    } else if (ret.size() == 1) {
      ret.front() = cur;
    } else {
      // cur is the first arc cut by the closing joint (or what stands in for
      // it): it starts where the last arc ends and ends where the second
      // starts. A chamfer cut or a dropped point arc leaves it a rounding
      // error or at most a point arc's size off; anything farther means the
      // pieces did not close.
      const Point& from = ret.back().GetEnd();
      const Point& to = ret[1].GetStart();
      const Unit slack = accuracy * 2.0;
      if (!cur.GetStart().IsEqualTo(from, slack) || !cur.GetEnd().IsEqualTo(to, slack)) return false;
      ret.front() = EndingAt(StartingAt(cur, from), to);
    }
  } else {
    append_cur(cur, true);
  }
  if (ret.empty()) return false;
  // A closed offset left with one arc that does not close on itself: every
  // other piece was a point (arcs moved to within the accuracy of their
  // centres, their edges consumed), and the one left was joined to itself.
  if (closed && ret.size() == 1 && !(ret.front().GetStart() == ret.front().GetEnd())) return false;
  RepairGapSegments_G(ret, gaps, accuracy, open_closed);
  const OptionalValue_T<std::vector<Arc>> simple = SimplifyArcSequence_G(ret, open_closed, accuracy);
  if (simple.m_Success) ret = simple.m_Value;
  // Closed in, closed out: a result that is not a sequence of the asked kind
  // is refused rather than handed on as if it were one.
  if (!QUO_ASSERT_TEXT(IsPolyArcSequence_G(ret, open_closed), "IsPolyArcSequence_G (ret, open_or_closed)"))
    return false;
  out = std::move(ret);
  return true;
}

}  // namespace

bool OffsetPolyArc_G(const PolyArc& contour, const Unit& distance, const Unit& accuracy, int joint_type,
                     double joint_parameter, std::vector<Arc>& out) {
  if (contour.empty() || distance == k_NullUnit) return false;
  const std::vector<Arc> edges = contour.GetEdges();
  std::vector<OffsetPiece> pieces;
  pieces.reserve(edges.size());
  for (const Arc& e : edges) {
    const OptionalValue_T<OffsetPiece> o = OffsetPieceOf(e, distance, accuracy);
    if (o.m_Success) pieces.push_back(o.m_Value);
  }
  // Every edge consumed, the stand-ins' fans and the joints round them are
  // the offset, growing or shrinking: a flower of small convex petals shrunk
  // past their radius keeps what lies beyond the discs round its cusps, and
  // a circle cut into arcs (no corner) winds only its stand-ins, inside out.
  return JoinPieces(pieces, distance, accuracy, k_Closed, joint_type, joint_parameter, out);
}

bool JoinOffsetArcs_G(const std::vector<Arc>& pieces, const Unit& distance, const Unit& accuracy, int open_closed,
                      int joint_type, double joint_parameter, std::vector<Arc>& out) {
  std::vector<OffsetPiece> moved;
  moved.reserve(pieces.size());
  for (const Arc& a : pieces) moved.emplace_back(a);
  return JoinPieces(moved, distance, accuracy, open_closed, joint_type, joint_parameter, out);
}

OptionalValue_T<std::pair<Arc, Arc>> TrimOffsetArcPair_G(const std::pair<Arc, Arc>& arcs, const Unit& distance,
                                                         const Unit& accuracy, bool& needs_joint) {
  const bool outer = !arcs.first.GetEnd().IsEqualTo(arcs.second.GetStart(), accuracy) &&
                     IsOuterJoint_G(arcs.first, arcs.second, distance);
  return TrimPair(arcs.first, arcs.second, outer, true, accuracy, needs_joint);
}

std::vector<Arc> ComputeJointArcs_G(int joint_type, const Unit& distance, double joint_parameter,
                                    const std::pair<Arc, Arc>& arcs, const Unit& accuracy) {
  const Point& p = arcs.first.GetEnd();
  const Point& q = arcs.second.GetStart();
  if (p == q) return {};
  std::vector<Arc> ret;
  switch (joint_type) {
    case 0:
      ret.push_back(GetTangentJointArc_G(arcs, accuracy));
      break;
    case 1:
      ret.emplace_back(Segment(p, q));
      break;
    case 2:
      ret = ComputeMitreJointArcs_G(accuracy, arcs, distance.GetAbs(), Unit(joint_parameter));
      break;
    case 3: {
      // The cut lies on the mitre's legs, between the pieces' ends and the
      // mitre point, so the legs up to it belong to the joint too.
      const Segment cut = ComputeChamferJointSegment_G(arcs, distance.GetAbs(), joint_parameter, accuracy);
      if (cut.GetStart() != p) ret.emplace_back(Segment(p, cut.GetStart()));
      ret.emplace_back(cut);
      if (cut.GetEnd() != q) ret.emplace_back(Segment(cut.GetEnd(), q));
      break;
    }
    default:
      QUO_ASSERT_TEXT(false, "There is something to do here!");
      return ret;
  }
  QUO_ASSERT_TEXT(!ret.empty(), "!ret.empty()");
  QUO_ASSERT_TEXT(IsPolyArcSequence_G(ret, k_Open), "IsPolyArcSequence_G (ret, k_Open)");
  return ret;
}

namespace {

std::vector<Arc> FullMitre(const Unit& accuracy, const Point& p, const Vector& t1, const Point& q, const Vector& u) {
  double s = 0, t = 0;
  if (!t1.IsNull() && !u.IsNull() && GetRayCrossing_G(accuracy, p, t1, q, u, s, t)) {
    const Point m = p + t1 * s;
    return {Arc(Segment(p, m)), Arc(Segment(m, q))};
  }
  return {Arc(Segment(p, q))};
}

}  // namespace

std::vector<Arc> ComputeMitreJointArcs_G(const Unit& accuracy, const std::pair<Arc, Arc>& arcs, const Unit& distance,
                                         const Unit& limit) {
  const Point& p = arcs.first.GetEnd();
  const Point& q = arcs.second.GetStart();
  const Vector t1 = arcs.first.GetEndTangent();
  const Vector u = -arcs.second.GetStartTangent();
  if (limit == k_NullUnit) return {Arc(Segment(p, q))};
  if (!(limit > k_NullUnit)) return FullMitre(accuracy, p, t1, q, u);
  if (t1.IsNull() || u.IsNull()) return {Arc(Segment(p, q))};
  const double h = distance.GetValue();
  const double d = limit.GetValue();
  const Angle phi = t1.GetAzimuth().GetMinAbsAngleTo(u.GetAzimuth());
  const double k = (phi * 0.5).GetSin();
  double e = 0;
  if (k < 0.0001) {
    e = d;
  } else if (d < h / k) {
    if (d < k * h) return {Arc(Segment(p, q))};
    const double c = (phi * 0.5).GetCos();
    if (!(c > 0.0001)) return FullMitre(accuracy, p, t1, q, u);
    e = (d - k * h) / c;
  } else {
    return FullMitre(accuracy, p, t1, q, u);
  }
  if (!(e > 0)) return FullMitre(accuracy, p, t1, q, u);
  const Point l = p + t1.GetWithLength(e);
  const Point r = q + u.GetWithLength(e);
  if (l.GetDistanceSquareTo(r) > accuracy.GetSquare())
    return {Arc(Segment(p, l)), Arc(Segment(l, r)), Arc(Segment(r, q))};
  return FullMitre(accuracy, p, t1, q, u);
}

Segment ComputeChamferJointSegment_G(const std::pair<Arc, Arc>& arcs, const Unit& distance, double factor,
                                     const Unit& accuracy) {
  const Arc& a1 = arcs.first;
  const Arc& a2 = arcs.second;
  const Point& p = a1.GetEnd();
  const Point& q = a2.GetStart();
  const Segment fallback(p, q);
  if (a1.GetHeight() != k_NullUnit || a2.GetHeight() != k_NullUnit) return fallback;
  const std::vector<Arc> mitre = ComputeMitreJointArcs_G(accuracy, arcs, distance, Unit(-1.0));
  if (mitre.size() != 2 || mitre[0].GetStart() == mitre[0].GetEnd() || mitre[1].GetStart() == mitre[1].GetEnd())
    return fallback;
  const Point m = mitre[0].GetEnd();
  const Angle phi = (p - m).GetAzimuth().GetMinAbsAngleTo((q - m).GetAzimuth());
  const double s = (phi * 0.5).GetSin();
  const double c = (phi * 0.5).GetCos();
  if (!(s >= 0.001) || !(c >= 0.001)) return fallback;
  const double h = distance.GetValue();
  const double cut = (2.0 * h / s) * factor / c;
  const double leg1 = (m - a1.GetStart()).GetLengthSquare().GetValue();
  const double leg2 = (m - a2.GetEnd()).GetLengthSquare().GetValue();
  if (0.99 * leg1 < cut * cut || 0.99 * leg2 < cut * cut) return fallback;
  // A cut farther from M than the pieces' ends would lie inside the bevel
  // (for a factor above half it even passes the corner being offset): the
  // joint never takes away more than the bevel does.
  const double reach = std::min((p - m).GetLength().GetValue(), (q - m).GetLength().GetValue());
  if (!(cut < reach)) return fallback;
  const double t = h * c / s;
  if ((leg1 >= t * t && leg2 >= t * t) || factor <= 0.5)
    return Segment(m + (p - m).GetWithLength(cut), m + (q - m).GetWithLength(cut));
  return fallback;
}

void RepairGapSegments_G(std::vector<Arc>& arcs, const std::vector<size_t>& gap_indices, const Unit& accuracy,
                         int open_closed) {
  const bool closed = open_closed == k_Closed;
  const long n = static_cast<long>(arcs.size());
  if (n < 3) return;
  auto wrap = [&](long i) { return ((i % n) + n) % n; };
  for (const size_t index : gap_indices) {
    const long l = static_cast<long>(index);
    if (l >= n) continue;
    long k = l - 2;
    bool usable = true;
    if (k < 0) {
      if (closed) k = wrap(k);
      else usable = false;
    }
    if (usable && arcs[l].IntersectsWith(arcs[k], accuracy)) {
      const long between = wrap(k + 1);
      const Point from = arcs[k].GetStart();
      const Point to = arcs[l].GetEnd();
      arcs[k] = Arc(from);
      arcs[l] = Arc(to);
      arcs[between] = Arc(Segment(from, to));
      continue;
    }
    k = l + 2;
    if (k >= n) {
      if (!closed) continue;
      k = wrap(k);
    }
    if (arcs[l].IntersectsWith(arcs[k], accuracy)) {
      const long between = wrap(k - 1);
      const Point from = arcs[l].GetStart();
      const Point to = arcs[k].GetEnd();
      arcs[l] = Arc(from);
      arcs[k] = Arc(to);
      arcs[between] = Arc(Segment(from, to));
    }
  }
}

Arc Arc::GetSubArcBetween(const Point& p, const Point& q) const {
  const Point np = GetNearestPointTo(p);
  const Point nq = GetNearestPointTo(q);
  const double a = std::clamp(GetRateOf(np, k_NullUnit), 0.0, 1.0);
  const double b = std::clamp(GetRateOf(nq, k_NullUnit), 0.0, 1.0);
  return GetPart(a, b);
}

// Caps and fillets

void ComputeCapArcs_G(const Unit& width, const Arc& arc, std::vector<Arc>& out, int cap_style) {
  out.clear();
  if (!QUO_ASSERT_TEXT(width >= k_NullUnit && !arc.IsPoint(k_NullUnit), "width >= 0 && !arc.IsPoint (0, NULL)"))
    return;
  if (width == k_NullUnit) return;
  const Point s = arc.GetStart();
  const Vector d(arc.GetStartAzimuth(), width * 0.5);
  const Vector n = d.GetNormalWithLength(width * 0.5);
  const Point lp = s + n;
  const Point rp = s - n;
  switch (cap_style) {
    case 0:
      out.emplace_back(Segment(lp, rp));
      break;
    case 1:
      out.emplace_back(Segment(lp, lp - d));
      out.emplace_back(Segment(lp - d, rp - d));
      out.emplace_back(Segment(rp - d, rp));
      break;
    case 2:
      out.emplace_back(Segment(lp, rp), -(width * 0.5));
      break;
    default:
      QUO_ASSERT_TEXT(false, "There is something to do here!");
  }
}

std::pair<int, std::vector<Arc>> FilletArcJoint_G(const Arc& a1, const Arc& a2, const Unit& preferred_radius,
                                                  const Unit& min_radius) {
  const std::pair<int, std::vector<Arc>> unchanged(0, {a1, a2});
  if (!QUO_ASSERT_TEXT(preferred_radius >= min_radius && min_radius > k_NullUnit,
                       "prefered_radius >= min_radius && min_radius > 0"))
    return unchanged;
  if (!QUO_ASSERT_TEXT(a1.GetEnd() == a2.GetStart(), "a1.GetEnd() == a2.GetStart()")) return unchanged;
  if (!std::isfinite(preferred_radius.GetValue())) return unchanged;
  // A joint that turns so little that even the preferred fillet stays within
  // the pieces' numeric noise of the corner (r (1 / cos(t/2) - 1) for a turn
  // t) is smooth as far as the coordinates can tell. Its fillet would be made
  // of rounding: the centre a crossing of nearly parallel lines or nearly
  // tangent circles, its tangent points meeting in one (a full circle) or
  // flung far along the pieces, differently at every place and scale.
  const double quarter_turn = (k_Degree_180 - GetJointAngle_G(a1, a2)).GetValue() * 0.25;
  const double sine = std::sin(quarter_turn);
  const Unit off_corner = preferred_radius * (2 * sine * sine / std::cos(2 * quarter_turn));
  if (!(off_corner > GetCombinedEpsilon_T(a1, a2))) return unchanged;
  // A joint that turns back within the noise of its directions: which of
  // the circles touching both pieces the fillet takes (one in the horn
  // between them, or one round the joint itself) is decided by rounding.
  if (TurnsBackWithinNoise(a1, a2)) return unchanged;
  Unit radius = preferred_radius;
  while (!(radius < min_radius)) {
    const OptionalValue_T<Arc> fillet = GetFillet_G(a1, a2, radius.GetValue(), 0, false);
    if (fillet.m_Success) {
      const double t1 = a1.GetRateOf(fillet.m_Value.GetStart(), k_NullUnit);
      const double t2 = a2.GetRateOf(fillet.m_Value.GetEnd(), k_NullUnit);
      std::vector<Arc> ret;
      if (t1 > 0) Append(ret, a1.GetPart(0, t1));
      if (!fillet.m_Value.IsPoint(k_NullUnit)) Append(ret, fillet.m_Value);
      if (t2 < 1) Append(ret, a2.GetPart(t2, 1));
      const bool same = ret.size() == 2 && ret[0] == a1 && ret[1] == a2;
      return {same ? 0 : 1, ret};
    }
    if (radius == min_radius) break;
    radius = radius > min_radius * 2.0 ? radius * 0.5 : min_radius;
  }
  return unchanged;
}

std::vector<Arc> FilletArcSequence_G(const std::vector<Arc>& arcs, const Unit& preferred_radius,
                                     const Unit& min_radius, int open_closed) {
  QUO_ASSERT_TEXT(IsPolyArcSequence_G(arcs, open_closed), "IsPolyArcSequence_G (arcs, open_closed)");
  if (!QUO_ASSERT_TEXT(preferred_radius >= min_radius && min_radius > k_NullUnit,
                       "prefered_radius >= min_radius && min_radius > 0"))
    return arcs;
  if (arcs.size() < 2) return arcs;
  const bool closed = open_closed == k_Closed;
  const size_t n = arcs.size();
  std::vector<Arc> ret;
  ret.reserve(n * 4);
  // A closed result starts in the middle of the first arc, so its first joint
  // counts as following a filleted one (the half is not to be replaced).
  bool previous_filleted = closed;
  if (!closed) ret.push_back(arcs[0].GetPart(0, 0.5));
  const size_t joints = closed ? n : n - 1;
  for (size_t i = 0; i < joints; ++i) {
    const Arc& current = arcs[i];
    const Arc& following = arcs[(i + 1) % n];
    const auto [status, pieces] =
        FilletArcJoint_G(current.GetPart(0.5, 1), following.GetPart(0, 0.5), preferred_radius, min_radius);
    if (status == 0 && !previous_filleted && !ret.empty()) {
      ret.back() = current;
      Append(ret, following.GetPart(0, 0.5));
    } else {
      Append(ret, pieces);
    }
    previous_filleted = status == 1;
    QUO_ASSERT_TEXT(IsPolyArcSequence_G(ret, k_Open), "IsPolyArcSequence_G (ret, k_Open)");
  }
  if (!closed) {
    if (previous_filleted) Append(ret, arcs[n - 1].GetPart(0.5, 1));
    else ret.back() = arcs[n - 1];
  }
  QUO_ASSERT_TEXT(IsPolyArcSequence_G(ret, open_closed), "IsPolyArcSequence_G (ret, open_closed)");
  return ret;
}

// Thick lines

bool ComputeThickLineSide_G(const std::vector<Arc>& center_line, const Unit& width, int joint_type,
                            double joint_parameter, const Unit& accuracy, int side, std::vector<Arc>& out) {
  QUO_ASSERT_TEXT(width >= k_NullUnit, "width >= 0");
  if (center_line.empty()) return false;
  if (width == k_NullUnit) {
    out = center_line;
    return true;
  }
  const Unit half = width * 0.5;
  std::vector<OffsetPiece> pieces;
  pieces.reserve(center_line.size());
  const size_t n = center_line.size();
  for (size_t i = 0; i < n; ++i) {
    const Arc a = side == 0 ? center_line[i] : center_line[n - 1 - i].GetReversed();
    // The band is the region the line sweeps: an arc tighter than half the
    // width keeps the part of its inner side beyond its centre.
    const OptionalValue_T<OffsetPiece> o = OffsetPieceOf(a, half, accuracy);
    if (o.m_Success) pieces.push_back(o.m_Value);
  }
  return JoinPieces(pieces, half, accuracy, k_Open, joint_type, joint_parameter, out);
}

namespace {

// Whether the band of half width h round `edge` holds the half of the disc
// of radius h round its start that lies ahead of the start. A straight edge
// does when it is at least h long. An arc of radius r above h does when it
// turns by asin(h / r) or more (the disc's half ahead lies in the annulus,
// and within that angle seen from the centre). A tighter arc's disc reaches
// past its centre, which the band holds only over half a circle or more.
bool BandHoldsDiscAhead(const Arc& edge, const Unit& h, const Unit& accuracy) {
  if (edge.IsSegment(accuracy)) return !(edge.GetLength() < h - accuracy);
  const double r = edge.GetRadius().GetValue();
  const double turn = edge.GetAngle().GetAbs().GetValue();
  if (!(r > h.GetValue())) return turn >= k_Pi;
  return turn >= std::asin(h.GetValue() / r);
}

}  // namespace

void ComputeThickLineOutline_G(const std::vector<Arc>& center_line, const Unit& width, int cap_style, int joint_type,
                               double joint_parameter, const Unit& accuracy, std::vector<Arc>& out) {
  out.clear();
  if (center_line.empty()) return;
  QUO_ASSERT_TEXT(IsPolyArcSequence_G(center_line, k_Open), "IsPolyArcSequence_G(p_arcs, k_Open)");
  std::vector<Arc> arcs = SimplifyArcSequence_G(center_line, k_Open, accuracy).m_Value;
  arcs = RemovePointArcs_G(arcs);
  if (arcs.empty()) return;
  std::vector<Arc> start_cap, end_cap;
  ComputeCapArcs_G(width, arcs.front(), start_cap, cap_style);
  ComputeCapArcs_G(width, arcs.back().GetReversed(), end_cap, cap_style);
  // A short end edge is kept, however its flat cap crosses its neighbour's:
  // its band reaches past its neighbour's unless it runs back along it (and
  // then keeping it adds nothing), and left out it would take its own part
  // of the line's region with it.
  const Unit half = width * 0.5;
  // A round cap stands for the disc round the line's end. Where the end
  // edge's band does not hold the disc's half ahead of the end (a short edge,
  // or an arc tighter than half the width, whose disc reaches past its
  // centre), the cap winds round the whole disc once before it crosses
  // behind the end.
  const auto whole_disc = [&](std::vector<Arc>& cap, const Arc& edge) {
    if (cap_style != 2 || cap.size() != 1 || BandHoldsDiscAhead(edge, half, accuracy)) return;
    const Arc behind = cap.front();
    cap = {behind, Arc(Segment(behind.GetEnd(), behind.GetStart()), behind.GetHeight()), behind};
  };
  whole_disc(start_cap, arcs.front());
  whole_disc(end_cap, arcs.back().GetReversed());
  std::vector<Arc> side0, side1;
  ComputeThickLineSide_G(arcs, width, joint_type, joint_parameter, accuracy, 0, side0);
  ComputeThickLineSide_G(arcs, width, joint_type, joint_parameter, accuracy, 1, side1);
  out.reserve(start_cap.size() + side0.size() + end_cap.size() + side1.size());
  Append(out, start_cap);
  Append(out, side0);
  Append(out, end_cap);
  Append(out, side1);
  if (out.empty()) return;
  out.front() = Arc(Segment(out.back().GetEnd(), out.front().GetEnd()), out.front().GetHeight());
  QUO_ASSERT_TEXT(IsPolyArcSequence_G(out, k_Closed), "IsPolyArcSequence_G(arcvector, k_Closed)");
}

bool ComputeThickLineArcs_G(const std::vector<Arc>& center_line, const Unit& width, const Unit& accuracy,
                            int joint_type, int cap_style, std::vector<Arc>& out) {
  if (center_line.empty()) return false;
  std::vector<Arc> line = center_line;
  if (joint_type == 1) line = FilletArcSequence_G(line, width * 2.5, width * 0.5, k_Open);
  const double parameter = joint_type == 2 ? width.GetValue() * k_MitreFactor * 0.5 : 0.6;
  // Round joints: where the fillet fits, the filleted line's sides meet
  // smoothly; a corner too tight for the smallest fillet is joined round
  // (the tangent arc about it) rather than cut straight across.
  ComputeThickLineOutline_G(line, width, cap_style, joint_type == 1 ? 0 : joint_type, parameter, accuracy, out);
  return true;
}

namespace {

// The flat-ended band of width w on the concave side of a clockwise arc of
// radius r < w. Its normals cross at the arc's centre C and past it sweep the
// opposite sector, of radius w - r; the band is the pie slice over the arc
// with that opposite sector. Seen from C it has one radius per direction: r
// over the arc's directions, w - r over the opposite ones (the larger where
// both hold, past half a circle), none elsewhere. The outline walks the
// directions counter-clockwise, an arc about C where the radius holds and a
// radial step where it changes; up to half a circle it passes through C,
// where the two sectors touch.
std::vector<Arc> ConcaveBandPastCentre(const Arc& arc, const Unit& width) {
  const Point c = arc.GetCenter();
  const Unit r = arc.GetRadius();
  const Unit far = width - r;
  const Point a = arc.GetStart(), b = arc.GetEnd();
  const Vector ua = (a - c).GetWithLength(k_UnitOne), ub = (b - c).GetWithLength(k_UnitOne);
  const double theta = arc.GetAngle().GetAbs().GetValue();
  // Directions counter-clockwise from b's: the arc covers [0, theta], the
  // opposite sector [pi, pi + theta] (modulo a turn).
  struct Corner {
    double at;
    Vector dir;
    const Point* exact;  // the arc's own end in this direction at radius r
  };
  std::vector<Corner> corners = {
      {0.0, ub, &b}, {theta, ua, &a}, {k_Pi, -ub, nullptr}, {std::fmod(k_Pi + theta, 2 * k_Pi), -ua, nullptr}};
  std::sort(corners.begin(), corners.end(), [](const Corner& x, const Corner& y) { return x.at < y.at; });
  auto radius_at = [&](double phi) {
    const bool on_arc = phi <= theta;
    const bool opposite = (phi >= k_Pi && phi <= k_Pi + theta) || phi + 2 * k_Pi <= k_Pi + theta;
    Unit ret = k_NullUnit;
    if (on_arc) ret = r;
    if (opposite && far > ret) ret = far;
    return ret;
  };
  auto point_at = [&](const Corner& k, const Unit& radius) {
    if (radius == k_NullUnit) return c;
    if (radius == r && k.exact) return *k.exact;
    return c + k.dir * radius.GetValue();
  };
  std::vector<Arc> ret;
  Point first, cur;
  bool started = false;
  for (size_t k = 0; k < corners.size(); ++k) {
    const Corner& from = corners[k];
    const Corner& to = corners[(k + 1) % corners.size()];
    const double sweep = (k + 1 < corners.size() ? to.at : to.at + 2 * k_Pi) - from.at;
    if (!(sweep > 0)) continue;
    const Unit radius = radius_at(from.at + sweep / 2);
    const Point p = point_at(from, radius), q = point_at(to, radius);
    if (!started) first = p;
    else if (!(cur == p)) ret.emplace_back(Segment(cur, p));
    started = true;
    if (radius > k_NullUnit) {
      if (p == b && q == a) ret.push_back(arc.GetReversed());
      else ret.emplace_back(Segment(p, q), radius, k_CCW, sweep > k_Pi);
    }
    cur = q;
  }
  if (!(cur == first)) ret.emplace_back(Segment(cur, first));
  return ret;
}

// A straight ray's crossings with the edges: each point, its edge and its
// distance from the ray's start.
struct RayHit {
  Point p;
  size_t edge;
  double distance;
};

std::vector<RayHit> RayHits(const std::vector<Arc>& edges, const Arc& ray, const Unit& accuracy) {
  std::vector<RayHit> hits;
  for (size_t i = 0; i < edges.size(); ++i) {
    for (const Arc& x : ToArcVector_G(edges[i].GetIntersectionsWith(ray, accuracy))) {
      Point p;
      if (x.IsPoint(k_NullUnit, &p)) hits.push_back({p, i, (p - ray.GetStart()).GetLength().GetValue()});
    }
  }
  return hits;
}

// The closed sequence of edges begun at p on edge i.
std::vector<Arc> BegunAt(const std::vector<Arc>& edges, size_t i, const Point& p) {
  const std::vector<Arc> pieces = edges[i].Split(std::vector<Point>{p});
  std::vector<Arc> ret;
  if (pieces.size() == 2) ret.push_back(pieces[1]);
  else if (!(edges[i].GetEnd() == p)) ret.push_back(edges[i]);
  for (size_t k = 1; k < edges.size(); ++k) AppendToArcSequence_G(ret, edges[(i + k) % edges.size()]);
  if (pieces.size() == 2) AppendToArcSequence_G(ret, pieces[0]);
  if (!ret.empty()) ret.front() = Arc(Segment(p, ret.front().GetEnd()), ret.front().GetHeight());
  if (!ret.empty()) ret.back() = Arc(Segment(ret.back().GetStart(), p), ret.back().GetHeight());
  return ret;
}

// A band whose ends overlap each other or the band crosses itself where they
// do; the region it encloses (non-zero winding) is the band. That region as
// one outline that does not cross itself: its outline, and where the ends
// close the band into a ring, the hole joined to the outline by a cut along
// the radius through the arc's middle (the cut runs both ways, so it encloses
// nothing). Nothing when the band does not cross itself or the region is not
// one piece with at most one hole reached so.
OptionalValue_T<std::vector<Arc>> UnitedBand(const Arc& arc, const Unit& width, const std::vector<Arc>& raw,
                                             const Unit& accuracy) {
  const OptionalValue_T<std::vector<Arc>> none(false, std::vector<Arc>());
  const PolyArc contour(k_Closed, raw);
  if (!contour.IsSelfIntersecting(accuracy)) return none;
  const PolygonWithHolesCollection region = MakePolygonsWithHoles_G(contour, accuracy, false, false);
  if (region.size() != 1) return none;
  const std::vector<Arc> outline = region[0].GetOutline().GetEdges();
  const std::vector<Polygon> holes = region[0].GetHoles().GetPolygons();
  if (holes.empty()) return outline;
  if (holes.size() != 1 || arc.IsSegment(accuracy)) return none;
  // The hole lies on the concave side, around the arc's centre; the band
  // crosses the radius through the arc's middle from the hole to the outline.
  const Point c = arc.GetCenter();
  const Vector out_of_centre = arc.GetMidPoint() - c;
  const Arc ray(Segment(c, c + out_of_centre.GetWithLength(arc.GetRadius() + width.GetAbs() * 4)));
  const std::vector<Arc> hole = holes.front().GetEdges();
  const std::vector<RayHit> hole_hits = RayHits(hole, ray, accuracy);
  if (hole_hits.empty()) return none;
  const RayHit h = *std::max_element(hole_hits.begin(), hole_hits.end(),
                                     [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
  const RayHit* x = nullptr;
  const std::vector<RayHit> outline_hits = RayHits(outline, ray, accuracy);
  for (const RayHit& o : outline_hits)
    if (o.distance > h.distance + accuracy.GetValue() && (!x || o.distance < x->distance)) x = &o;
  if (!x) return none;
  std::vector<Arc> ret = BegunAt(outline, x->edge, x->p);
  AppendToArcSequence_G(ret, Arc(Segment(x->p, h.p)));
  AppendToArcSequence_G(ret, ReversePolyArcSequence_G(BegunAt(hole, h.edge, h.p)));
  AppendToArcSequence_G(ret, Arc(Segment(h.p, x->p)));
  if (!IsPolyArcSequence_G(ret, k_Closed)) return none;
  return ret;
}

// The far side of a one-sided band: the offset arc, or past the centre the
// stand-in reached through the centre and wound over its sector. Where the
// stand-in lies within twice the accuracy of the centre, the centre stands
// for it (the ends are squared or rounded to it); where it lies within the
// accuracy of the arc's own circle (a band twice as wide as the radius), it
// is put on that circle, opposite the arc's ends, so that the two do not run
// along each other a hair apart; where its ends lie within twice the
// accuracy of each other, its sector is a sliver the end pieces cover, and
// AppendPiece passes it straight. Short of the centre likewise: an offset arc within
// twice the accuracy of the centre is the centre, and one that is a point
// within the accuracy is that point; the band's ends then meet there and no
// piece of the accuracy's own size runs between them (such a piece lies
// within the accuracy of its neighbours without meeting them, and a hole of
// that size around the centre is none). The accuracy cannot tell any of
// these from the band.
OffsetPiece FarSideOf(const Arc& arc, const Unit& width, const OffsetPiece& piece, const Unit& accuracy) {
  OffsetPiece far = piece;
  if (!far.reversed) {
    if (!arc.IsSegment(accuracy) && !arc.IsCCW() && !(arc.GetRadius() - width > accuracy * 2))
      far.arc = Arc(arc.GetCenter());
    else if (far.arc.IsPoint(accuracy))
      far.arc = Arc(far.arc.GetMidPoint());
    return far;
  }
  const Point& c = far.centre;
  const Unit beyond = (far.arc.GetStart() - c).GetLength();
  if (!(beyond > accuracy * 2)) {
    far.arc = Arc(c);
  } else if ((beyond - arc.GetRadius()).GetAbs() <= accuracy) {
    const Point q1 = c + (c - arc.GetStart()), q2 = c + (c - arc.GetEnd());
    if (!(q1 == q2)) far.arc = Arc(Segment(q1, q2), arc.GetOrientation(), c);
  }
  return far;
}

}  // namespace

bool ComputeOneSidedThickArc_G(const Arc& arc, const Unit& width, const Unit& accuracy, int end_type,
                               std::vector<Arc>& out) {
  switch (end_type) {
    case 0: {
      // On the concave side a band wider than the radius reaches past the
      // centre, where offsetting the arc by the half width or the width has
      // nothing left to offset.
      if (arc.GetHeight() != k_NullUnit && !arc.IsSegment(accuracy) && !arc.IsCCW() && !arc.IsFullCircle() &&
          width > arc.GetRadius() + accuracy) {
        out = ConcaveBandPastCentre(arc, width);
        return true;
      }
      const OptionalValue_T<Arc> centre = GetOffsetArc_G(arc, width * 0.5, accuracy);
      if (!centre.m_Success) return false;
      ComputeThickLineOutline_G({centre.m_Value}, width, 0, 0, 0.6, accuracy, out);
      return true;
    }
    case 1:
    case 2: {
      // The far side is the arc offset by the width. On the concave side a
      // band wider than the radius has none: its normals cross at the centre
      // and end on the arc of radius width - radius beyond it, which stands
      // in for the far side as for a grown contour's vanished edge. The end
      // pieces reach its ends; between them the way runs through the centre
      // and winds once over the sector beyond it. The outline then winds
      // over the pie slice, the end pieces and that sector, which overlap,
      // and is united into its region below.
      if (arc.IsPoint(k_NullUnit)) return false;
      const OptionalValue_T<OffsetPiece> o = OffsetPieceOf(arc, width, accuracy);
      if (!o.m_Success || (o.m_Value.reversed && !(width > k_NullUnit))) return false;
      const OffsetPiece piece = FarSideOf(arc, width, o.m_Value, accuracy);
      const Arc& far = piece.arc;
      const Point a = arc.GetStart();
      const Point b = arc.GetEnd();
      const Vector ts = arc.GetStartTangent().GetWithLength(width);
      const Vector te = arc.GetEndTangent().GetWithLength(width);
      std::vector<Arc> ret;
      ret.emplace_back(Segment(b + te, b));
      ret.push_back(arc.GetReversed());
      ret.emplace_back(Segment(a, a - ts));
      if (end_type == 1) {
        ret.emplace_back(Segment(a - ts, far.GetStart() - ts));
        ret.emplace_back(Segment(far.GetStart() - ts, far.GetStart()));
        AppendPiece(ret, far, piece, accuracy);
        ret.emplace_back(Segment(far.GetEnd(), far.GetEnd() + te));
        ret.emplace_back(Segment(far.GetEnd() + te, b + te));
      } else {
        const Unit h = -(width * 0.29289321881345);
        ret.emplace_back(Segment(a - ts, far.GetStart()), h);
        AppendPiece(ret, far, piece, accuracy);
        ret.emplace_back(Segment(far.GetEnd(), b + te), h);
      }
      const OptionalValue_T<std::vector<Arc>> united = UnitedBand(arc, width, ret, accuracy);
      // Through the centre the way runs inside the band: no outline until
      // united.
      if (!united.m_Success && piece.reversed && PolyArc(k_Closed, ret).IsSelfIntersecting(accuracy)) return false;
      out = united.m_Success ? united.m_Value : ret;
      return true;
    }
    default:
      return false;
  }
}

// Thick arcs

namespace {

// A side of a tapered band, from `from` to `to`, one of which is the side's
// point at the narrower end. The side's circle has its centre on the radial
// line from `center` through that point, so the side leaves it square to the
// radial line; of the two arcs of that circle over the chord the short one is
// taken. The narrow end's point is the point of the circle nearest to the
// band's centre (outside) or farthest from it (inside), so along the short arc
// the distance from the centre runs monotonically from the narrow to the wide
// width. The long arc, which a fixed orientation picks once the width changes
// faster than the arc turns (the circle's centre then lies beyond the side),
// runs round the far side of the circle, far outside the band.
Arc TaperedSide(const Point& from, const Point& to, bool narrow_at_start, const Point& center) {
  const Point& p = narrow_at_start ? from : to;
  const Point& q = narrow_at_start ? to : from;
  if (p == q || p == center) return Arc(Segment(from, to));
  const Vector radial = p - center;
  Vector t = Vector(-radial.m_Y, radial.m_X).GetWithLength(k_UnitOne);
  const Vector v = q - p;
  if (t.GetScalarProductWith(v) < k_NullArea) t = -t;
  // The arc leaving p along t: height c/2 tan(a/2) for the angle a between
  // t and the chord, tan(a/2) = sin a / (1 + cos a); negative when it turns
  // counter-clockwise. With cos a >= 0 nothing cancels.
  const Unit c = v.GetLength();
  const double cross = t.GetCrossProduct(v).GetValue();
  const double dot = t.GetScalarProductWith(v).GetValue();
  Arc side(Segment(p, q), Unit(-0.5 * cross * c.GetValue() / (c.GetValue() + dot)));
  // Where the width changes much faster than the arc turns, the circle's
  // centre lies beyond the side and the band's centre outside the circle;
  // seen from there the short arc can turn back before it ends, running
  // behind the wide end's cap and crossing it. The chord turns one way all
  // along and, the circle's centre lying beyond the narrow end, also widens
  // all along: it is the side then.
  const double leaving = radial.GetCrossProduct(t).GetValue();
  const double arriving = (q - center).GetCrossProduct(side.GetEndTangent()).GetValue();
  if (!(leaving * arriving > 0)) side = Arc(Segment(p, q));
  return narrow_at_start ? side : side.GetReversed();
}

}  // namespace

ThickArc::ThickArc(const Arc& center_arc, const Unit& start_width, int start_cap, const Unit& end_width, int end_cap,
                   const Unit& accuracy) {
  QUO_ASSERT_TEXT(!center_arc.IsSegment(accuracy, nullptr), "!center_arc.IsSegment(accuracy, NULL)");
  QUO_ASSERT_TEXT(center_arc.IsCCW(), "center_arc.IsCCW()");
  QUO_ASSERT_TEXT(!center_arc.IsCircumference(), "!center_arc.IsCircumference()");
  QUO_ASSERT_TEXT(start_width >= k_NullUnit && end_width >= k_NullUnit, "start_width >= 0 && end_width >= 0");
  QUO_ASSERT_TEXT(start_width > k_NullUnit || end_width > k_NullUnit, "start_width > 0 || end_width > 0");
  if (center_arc.GetHeight() == k_NullUnit) {
    // Not a thick arc at all: keep the edges degenerate but defined.
    m_StartCap = m_EndCap = m_InsideEdge = Arc(center_arc.GetStart());
    m_OutsideEdge = center_arc;
    m_OutsideEdgeRest = Arc(center_arc.GetEnd());
    m_InsideEdgeRest = Arc(center_arc.GetStart());
    return;
  }
  const Point c = center_arc.GetCenter();
  const Unit r = center_arc.GetRadius();
  const Unit hs = start_width.GetAbs() * 0.5;
  const Unit he = end_width.GetAbs() * 0.5;
  const Point s = center_arc.GetStart();
  const Point e = center_arc.GetEnd();
  const Vector rs = s == c ? Vector(hs, k_NullUnit) : (s - c).GetWithLength(hs);
  const Vector re = e == c ? Vector(he, k_NullUnit) : (e - c).GetWithLength(he);
  const Point outer_start = s + rs, inner_start = s - rs;
  const Point outer_end = e + re, inner_end = e - re;
  const bool equal = hs == he;
  const bool big = center_arc.IsBig();
  const bool straight_inside = r <= accuracy + std::max(hs, he);

  if (start_cap == 1 || hs <= accuracy) m_StartCap = Arc(Segment(inner_start, outer_start));
  else m_StartCap = Arc(Segment(inner_start, outer_start), -hs);
  if (end_cap == 1 || he <= accuracy) m_EndCap = Arc(Segment(outer_end, inner_end));
  else m_EndCap = Arc(Segment(outer_end, inner_end), -he);
  m_OutsideEdgeRest = Arc(outer_end);
  m_InsideEdgeRest = Arc(inner_start);
  if (straight_inside) m_InsideEdge = Arc(Segment(inner_end, inner_start));
  if (equal) {
    m_OutsideEdge = Arc(Segment(outer_start, outer_end), r + hs, k_CCW, big);
    if (!straight_inside) m_InsideEdge = Arc(Segment(inner_end, inner_start), r - hs, k_CW, big);
    return;
  }
  const bool narrow_start = hs < he;
  if (!big) {
    m_OutsideEdge = TaperedSide(outer_start, outer_end, narrow_start, c);
    if (!straight_inside) m_InsideEdge = TaperedSide(inner_end, inner_start, !narrow_start, c);
    return;
  }
  // Past half a circle one circle per side cannot stay between the two
  // widths: the side is built as two halves that meet at the mean width
  // over the centre arc's middle.
  const Point m = center_arc.GetMidPoint();
  const Vector rm = (m - c).GetWithLength((hs + he) * 0.5);
  const Point outer_mid = m + rm, inner_mid = m - rm;
  m_OutsideEdge = TaperedSide(outer_start, outer_mid, narrow_start, c);
  m_OutsideEdgeRest = TaperedSide(outer_mid, outer_end, narrow_start, c);
  if (!straight_inside) {
    m_InsideEdge = TaperedSide(inner_end, inner_mid, !narrow_start, c);
    m_InsideEdgeRest = TaperedSide(inner_mid, inner_start, !narrow_start, c);
  }
}

std::vector<Arc> ThickArc::GetOutsideEdges() const {
  std::vector<Arc> ret{m_OutsideEdge};
  if (!m_OutsideEdgeRest.IsPoint(k_NullUnit)) ret.push_back(m_OutsideEdgeRest);
  return ret;
}

std::vector<Arc> ThickArc::GetInsideEdges() const {
  std::vector<Arc> ret;
  if (!m_InsideEdge.IsPoint(k_NullUnit)) ret.push_back(m_InsideEdge);
  if (!m_InsideEdgeRest.IsPoint(k_NullUnit)) ret.push_back(m_InsideEdgeRest);
  return ret;
}

std::vector<Arc> ThickArc::GetEdges() const {
  // A side may be straight where the width changes steeply; only the edges
  // of a straight centre arc (no caps, the outside edge the arc itself) are
  // reported.
  QUO_ASSERT_TEXT(!m_OutsideEdge.IsSegment(k_NullUnit, nullptr) || !m_StartCap.IsPoint(k_NullUnit) ||
                      !m_EndCap.IsPoint(k_NullUnit),
                  "!m_OutsideEdge.IsSegment(0, NULL)");
  std::vector<Arc> ret;
  if (!m_StartCap.IsPoint(k_NullUnit)) ret.push_back(m_StartCap);
  for (const Arc& a : GetOutsideEdges()) ret.push_back(a);
  if (!m_EndCap.IsPoint(k_NullUnit)) ret.push_back(m_EndCap);
  for (const Arc& a : GetInsideEdges()) ret.push_back(a);
  return ret;
}

}  // namespace geom
