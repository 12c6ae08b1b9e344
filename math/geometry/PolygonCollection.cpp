#include "math/geometry/PolygonCollection.h"

#include "host/plinth/Block.h"
#include "math/geometry/GeomException.h"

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

int PolygonCollection::GetVertexCount() const {
  int n = 0;
  for (const Polygon& p : *this) n += p.GetVertexCount();
  return n;
}

int PolygonCollection::GetArcEdgeCount() const {
  int n = 0;
  for (const Polygon& p : *this) n += p.GetArcEdgeCount();
  return n;
}

Area PolygonCollection::GetArea() const {
  Area a = k_Area_0;
  for (const Polygon& p : *this) a += p.GetArea();
  return a;
}

Point PolygonCollection::GetFirstVertex() const {
  if (!QUO_ASSERT(!empty())) return k_Origin;
  return begin()->GetFirstVertex();
}

std::vector<Point> PolygonCollection::GetVertices() const {
  std::vector<Point> ret;
  ret.reserve(static_cast<size_t>(GetVertexCount()));
  for (const Polygon& p : *this) {
    const std::vector<Point> own = p.GetVertices();
    ret.insert(ret.end(), own.begin(), own.end());
  }
  return ret;
}

std::vector<Arc> PolygonCollection::GetEdges() const {
  std::vector<Arc> ret;
  ret.reserve(static_cast<size_t>(GetVertexCount()));
  for (const Polygon& p : *this) {
    const std::vector<Arc> own = p.GetEdges();
    ret.insert(ret.end(), own.begin(), own.end());
  }
  return ret;
}

bool operator<(const PolygonCollection& a, const PolygonCollection& b) {
  if (a.size() != b.size()) return a.size() < b.size();
  const Box ba = a.GetBBox(), bb = b.GetBBox();
  if (ba != bb) return ba < bb;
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
  named << std::move(list);
  parent << std::move(named);
  return true;
}

int PolygonCollection::ReadFromNamedBlock(const io::CBlock& parent, const AString& name) {
  const io::CBlock* named = io::FindBlockInBlock_G(parent, name);
  if (!named) return io::k_BadValue;
  const io::CBlock* list = io::FindBlockInBlock_G(*named, L"polygons");
  if (!list) return io::k_BadValue;
  // A tree holds fewer nodes than this; more items cannot be a stored set.
  if (list->size() > static_cast<size_t>(AvlNode::k_MaxSubTreeCount)) return io::k_BadValue;
  std::vector<Polygon> polygons;
  polygons.reserve(list->size());
  for (const auto& item : *list) {
    const io::CBlock* sub = item->AsBlock();
    if (!sub || item->GetName().CompareNoCase(L"polygon") != 0) return io::k_BadValue;
    Polygon p;
    if (p.ReadFromBlock(*sub) != io::k_Read) return io::k_BadValue;
    polygons.push_back(p);
  }
  try {
    *this = PolygonCollection(polygons);
  } catch (Exception e) {
    if (e == k_InvalidData) return io::k_BadValue;
    throw;
  }
  return io::k_Read;
}

}  // namespace geom
