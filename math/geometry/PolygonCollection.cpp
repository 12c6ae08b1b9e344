/*
 * Set-level operations of the polygon sequence: guarded appending and replacing, totals, gathered
 * points and edges, an ordering, and storage in nested blocks. The counts, the area, the first
 * vertex and the edges come from helpers in detail that take the whole collection. The block
 * writer and reader mirror each other, so the names "polygons" and "polygon" must stay the same in
 * both.
 */
#include "math/geometry/PolygonCollection.h"

#include "host/plinth/Block.h"
#include "math/geometry/GeomException.h"
#include "math/geometry/PolygonSetDetail.h"

namespace geom {

bool ElementMeetsBox_G(const Polygon& p, const Box& query) { return p.IntersectsWith(query, k_NullUnit); }

void PolygonCollection::AddPolygon(const Polygon& new_polygon) {
  QUO_ASSERT(!new_polygon.empty());
  Append(new_polygon);
}

void PolygonCollection::ModifyPolygon(const Iterator& it, const Polygon& new_poly) {
  QUO_ASSERT(!new_poly.empty());
  Modify(it, new_poly);
}

int PolygonCollection::GetVertexCount() const { return detail::SetVertexCount(*this); }

int PolygonCollection::GetArcEdgeCount() const { return detail::SetArcEdgeCount(*this); }

Area PolygonCollection::GetArea() const { return detail::SetArea(*this); }

Point PolygonCollection::GetFirstVertex() const { return detail::SetFirstVertex(*this); }

std::vector<Point> PolygonCollection::GetVertices() const {
  std::vector<Point> ret;
  ret.reserve(static_cast<size_t>(GetVertexCount()));
  for (const Polygon& p : *this) {
    const std::vector<Point> own = p.GetVertices();
    ret.insert(ret.end(), own.begin(), own.end());
  }
  return ret;
}

std::vector<Arc> PolygonCollection::GetEdges() const { return detail::SetEdges(*this); }

bool operator<(const PolygonCollection& a, const PolygonCollection& b) {
  if (a.size() != b.size()) return a.size() < b.size();
  const Box ba = a.GetBBox(), bb = b.GetBBox();
  if (ba != bb) return ba < bb;
  // The sizes are equal here, so both walks end together. A pair where neither is less than the
  // other counts as equal and passes the decision to the next pair.
  for (auto i = a.begin(), j = b.begin(); i != a.end() && j != b.end(); ++i, ++j) {
    if (*i < *j) return true;
    if (*j < *i) return false;
  }
  return false;
}

bool PolygonCollection::WriteToBlock(io::CBlock& parent, const AString& name) const {
  io::CBlock named(name);
  io::CBlock list(L"polygons");
  for (const Polygon& p : *this) p.WriteToBlock(list, L"polygon");
  // Each level is moved into its parent only once it is filled; a polygon written to the list
  // after this move would not reach the parent.
  named << std::move(list);
  parent << std::move(named);
  return true;
}

int PolygonCollection::ReadFromNamedBlock(const io::CBlock& parent, const AString& name) {
  const io::CBlock* named = io::FindBlockInBlock_G(parent, name);
  if (!named) return io::k_BadValue;
  const io::CBlock* list = io::FindBlockInBlock_G(*named, L"polygons");
  if (!list) return io::k_BadValue;
  return detail::ReadSetItems(*this, *list, L"polygon");
}

}  // namespace geom
