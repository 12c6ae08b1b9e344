// The common part of a polygon with holes and a polygon, the clip to a box
// and the hole-free pieces, on the Booleans of two polygons: the outline is
// intersected with the polygon, then each hole that reaches a piece is cut
// out of it. Holes are apart from each other, so a hole cut out of a piece
// never meets the holes the piece already has, and those go to whichever
// new piece holds them.
#include "host/plinth/Assert.h"
#include "math/geometry/PolygonWithHolesCollection.h"

namespace geom {

namespace {

// The pieces of `piece` left when `hole` is cut out of it, appended to `out`.
void CutHole(const PolygonWithHoles& piece0, const Polygon& hole0, const Unit& accuracy,
             std::vector<PolygonWithHoles>& out) {
  // A hole of the piece that the cut one meets (the other polygon of a
  // difference, left as a hole inside the outline) is merged with it first.
  PolygonWithHoles piece = piece0;
  Polygon hole = hole0;
  if (piece.HasHoles() && piece.GetHoles().IntersectsWith(hole, accuracy)) {
    std::vector<Polygon> kept;
    for (const Polygon& g : piece.GetHoles()) {
      switch (g.GetRelationTo(hole, accuracy)) {
        case k_NoIntersection:
          kept.push_back(g);
          break;
        case k_OtherInsideThis:  // already cut out
          out.push_back(piece0);
          return;
        case k_ThisInsideOther:
          break;
        default: {
          const PolygonWithHolesCollection both = g.Unite(hole, accuracy);
          if (!QUO_ASSERT_TEXT(both.size() == 1, "one merged hole")) {
            kept.push_back(g);
            break;
          }
          hole = both.front().GetPolygon();
          // Gaps the two enclose stay in the region: their own pieces.
          for (const Polygon& gap : both.front().GetHoles()) out.emplace_back(gap, PolygonCollection());
        }
      }
    }
    piece = PolygonWithHoles(piece.GetPolygon(), PolygonCollection(kept));
  }
  const Polygon& outline = piece.GetPolygon();
  switch (outline.GetRelationTo(hole, accuracy)) {
    case k_NoIntersection:
      out.push_back(piece);
      return;
    case k_OtherInsideThis: {
      PolygonWithHoles with = piece;
      with.AddHole(hole);
      out.push_back(with);
      return;
    }
    case k_ThisInsideOther:
      return;
    default:
      break;
  }
  PolygonWithHolesCollection left = outline.Subtract(hole, accuracy);
  if (piece.HasHoles()) {
    left.MakeUnique();
    for (const Polygon& g : piece.GetHoles()) {
      PolygonWithHolesCollection::Iterator it = left.FindInnermostContaining(g, false);
      if (it == left.end()) it = left.FindInnermostContaining(g, true);
      if (it == left.end()) continue;  // only a hole that met the cut one can be lost
      PolygonWithHoles with = *it;
      with.AddHole(g);
      left.ModifyPolygonWithHoles(it, with);
    }
  }
  for (const PolygonWithHoles& e : left) out.push_back(e);
}

}  // namespace

namespace {

// The pieces of the outline (already combined with the other polygon) with
// this region's holes cut out again.
PolygonWithHolesCollection CutHoles(const PolygonWithHolesCollection& outline, const PolygonCollection& holes,
                                    const Unit& accuracy) {
  if (holes.empty() || outline.empty()) return outline;
  std::vector<PolygonWithHoles> pieces = outline.GetPolygonsWithHoles();
  for (PolygonCollection::Iterator h = holes.BeginInBox(1, outline.GetBBox().GetExpanded(accuracy));
       h != holes.end(); ++h) {
    std::vector<PolygonWithHoles> next;
    next.reserve(pieces.size() + 1);
    const Box hb = h->GetBBox().GetExpanded(accuracy);
    for (const PolygonWithHoles& piece : pieces) {
      if (!piece.GetBBox().OverlapsWith(hb)) next.push_back(piece);
      else CutHole(piece, *h, accuracy, next);
    }
    pieces.swap(next);
  }
  return PolygonWithHolesCollection(pieces);
}

}  // namespace

PolygonWithHolesCollection PolygonWithHoles::Intersect(const Polygon& other, const Unit& accuracy) const {
  if (empty() || other.empty()) return PolygonWithHolesCollection();
  return CutHoles(m_Polygon.Intersect(other, accuracy), m_Holes, accuracy);
}

PolygonWithHolesCollection PolygonWithHoles::Difference(const Polygon& other, const Unit& accuracy) const {
  if (empty()) return PolygonWithHolesCollection();
  if (other.empty()) return PolygonWithHolesCollection(*this);
  return CutHoles(m_Polygon.Subtract(other, accuracy), m_Holes, accuracy);
}

PolygonWithHolesCollection PolygonWithHoles::ClipToBox(const Box& box, const Unit& accuracy) const {
  switch (GetBBox().GetRelationTo(box, accuracy)) {
    case k_NoIntersection: return PolygonWithHolesCollection();
    case k_ThisInsideOther: return PolygonWithHolesCollection(*this);
    default: return Intersect(Polygon(box, k_NullUnit), accuracy);
  }
}

namespace {

void SplitInto(const PolygonWithHoles& pwh, int depth, std::vector<Polygon>& out);

void SplitInto(const PolygonWithHolesCollection& c, int depth, std::vector<Polygon>& out) {
  for (const PolygonWithHoles& e : c) SplitInto(e, depth, out);
}

// Each cut passes through the middle of a hole's box and so through the
// hole; the depth bound only stops a hole the cut cannot open (degenerate
// data), whose piece is then given as its outline.
void SplitInto(const PolygonWithHoles& pwh, int depth, std::vector<Polygon>& out) {
  if (pwh.empty()) return;
  if (!pwh.HasHoles() || !QUO_ASSERT_TEXT(depth < 200, "hole-free pieces")) {
    out.push_back(pwh.GetPolygon());
    return;
  }
  const Box b = pwh.GetPolygon().GetBBox().GetScaledAboutCenter(1.1);
  // The cutting rectangles are larger than the region: their epsilon bounds both.
  const Unit eps = b.GetEpsilon();
  const double y = pwh.GetHoles().begin()->GetBBox().GetCenter().GetY();
  const double x0 = b.GetXRange().GetMin(), x1 = b.GetXRange().GetMax();
  SplitInto(pwh.Intersect(Polygon(Box(x0, b.GetYRange().GetMin(), x1, y), k_NullUnit), eps), depth + 1, out);
  SplitInto(pwh.Intersect(Polygon(Box(x0, y, x1, b.GetYRange().GetMax()), k_NullUnit), eps), depth + 1, out);
}

}  // namespace

std::vector<Polygon> PolygonWithHoles::SplitIntoHolelessPolygons() const {
  std::vector<Polygon> ret;
  SplitInto(*this, 0, ret);
  return ret;
}

std::vector<Polygon> PolygonWithHolesCollection::SplitIntoHolelessPolygons() const {
  std::vector<Polygon> ret;
  SplitInto(*this, 0, ret);
  return ret;
}

PolygonWithHolesCollection PolygonWithHolesCollection::ClipToBox(const Box& box, const Unit& accuracy) const {
  std::vector<PolygonWithHoles> out;
  for (Iterator it = BeginInBox(1, box.GetExpanded(accuracy)); it != end(); ++it) {
    const PolygonWithHolesCollection part = it->ClipToBox(box, accuracy);
    for (const PolygonWithHoles& e : part) out.push_back(e);
  }
  return PolygonWithHolesCollection(out);
}

}  // namespace geom
