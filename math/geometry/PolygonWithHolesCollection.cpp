#include "math/geometry/PolygonWithHolesCollection.h"

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "host/plinth/QuoDebug.h"
#include "math/geometry/GeomDump.h"
#include "math/geometry/GeomException.h"
#include "math/geometry/Transformation.h"

namespace geom {

namespace {

// Built once: every reader and writer of the stored form uses them.
const AString& ListKey() {
  static const AString s_Key(L"polygon_with_holes");
  return s_Key;
}
const AString& ItemKey() {
  static const AString s_Key(L"pwh");
  return s_Key;
}

template <class F>
PolygonWithHolesCollection MapElements(const PolygonWithHolesCollection& c, F f) {
  std::vector<PolygonWithHoles> all = c.GetPolygonsWithHoles();
  for (PolygonWithHoles& e : all) e = f(e);
  return PolygonWithHolesCollection(all);
}

}  // namespace

bool ElementMeetsBox_G(const PolygonWithHoles& p, const Box& query) { return p.IntersectsWith(query, k_NullUnit); }

PolygonWithHolesCollection::PolygonWithHolesCollection(const PolygonWithHoles& pwh) {
  if (!pwh.empty()) Append(pwh);
}

PolygonWithHolesCollection::PolygonWithHolesCollection(const Polygon& polygon) {
  if (!polygon.empty()) Append(PolygonWithHoles(polygon, PolygonCollection()));
}

bool PolygonWithHolesCollection::AddPolygonWithHoles(const PolygonWithHoles& new_polygon) {
  QUO_ASSERT(!new_polygon.empty());
  Append(new_polygon);
  return true;
}

bool PolygonWithHolesCollection::ModifyPolygonWithHoles(const Iterator& it, const PolygonWithHoles& new_poly) {
  QUO_ASSERT(!new_poly.empty());
  Modify(it, new_poly);
  return true;
}

int PolygonWithHolesCollection::GetVertexCount() const {
  int n = 0;
  for (const PolygonWithHoles& e : *this) n += e.GetVertexCount();
  return n;
}

int PolygonWithHolesCollection::GetArcEdgeCount() const {
  int n = 0;
  for (const PolygonWithHoles& e : *this) n += e.GetArcEdgeCount();
  return n;
}

int PolygonWithHolesCollection::GetHoleCount() const {
  int n = 0;
  for (const PolygonWithHoles& e : *this) n += e.GetHoleCount();
  return n;
}

Area PolygonWithHolesCollection::GetArea() const {
  Area a = k_Area_0;
  for (const PolygonWithHoles& e : *this) a += e.GetArea();
  return a;
}

Point PolygonWithHolesCollection::GetFirstVertex() const {
  if (!QUO_ASSERT(!empty())) return k_Origin;
  return begin()->GetFirstVertex();
}

std::vector<Point> PolygonWithHolesCollection::GetVertices() const {
  std::vector<Point> ret;
  for (const PolygonWithHoles& e : *this) {
    const std::vector<Point> own = e.GetVertices();
    ret.insert(ret.end(), own.begin(), own.end());
  }
  return ret;
}

std::vector<Arc> PolygonWithHolesCollection::GetEdges() const {
  std::vector<Arc> edges;
  edges.reserve(static_cast<size_t>(GetVertexCount()));
  for (const PolygonWithHoles& e : *this) {
    const std::vector<Arc> own = e.GetEdges();
    edges.insert(edges.end(), own.begin(), own.end());
  }
  return edges;
}

// Transforms

PolygonWithHolesCollection PolygonWithHolesCollection::GetTranslated(const Vector& v) const {
  if (v.IsNull() || empty()) return *this;
  return MapElements(*this, [&](const PolygonWithHoles& e) { return e.GetTranslated(v); });
}

PolygonWithHolesCollection PolygonWithHolesCollection::GetRotated(const Rotation& r) const {
  if (r.m_Angle.IsNull() || empty()) return *this;
  return MapElements(*this, [&](const PolygonWithHoles& e) { return e.GetRotated(r); });
}

PolygonWithHolesCollection PolygonWithHolesCollection::GetScaled(const Scaling& s) const {
  if (s.m_Factor == 1.0 || empty()) return *this;
  return MapElements(*this, [&](const PolygonWithHoles& e) { return e.GetScaled(s); });
}

PolygonWithHolesCollection PolygonWithHolesCollection::GetTransformed(const Transformation& t) const {
  if (t.IsIdentity() || empty()) return *this;
  return MapElements(*this, [&](const PolygonWithHoles& e) { return e.GetTransformed(t); });
}

PolygonWithHolesCollection PolygonWithHolesCollection::GetMirrored(const Line& line) const {
  if (empty()) return *this;
  return MapElements(*this, [&](const PolygonWithHoles& e) { return e.GetMirrored(line); });
}

PolygonWithHolesCollection PolygonWithHolesCollection::GetRounded(const Unit& c) const {
  QUO_ASSERT_TEXT(c >= k_NullUnit, "c >= k_NullUnit");
  if (c == k_NullUnit || empty()) return *this;
  return MapElements(*this, [&](const PolygonWithHoles& e) { return e.GetRounded(c); });
}

// Stored form and dump

bool PolygonWithHolesCollection::WriteToBlock(io::CBlock& parent, const AString& name) const {
  io::CBlock named(name);
  WriteItemsToBlock(named);
  parent << std::move(named);
  return true;
}

bool PolygonWithHolesCollection::WriteItemsToBlock(io::CBlock& block) const {
  io::CBlock list(ListKey());
  for (const PolygonWithHoles& e : *this) e.WriteToBlock(list, ItemKey());
  block << std::move(list);
  return true;
}

int PolygonWithHolesCollection::ReadFromNamedBlock(const io::CBlock& parent, const AString& name) {
  const io::CBlock* named = io::FindBlockInBlock_G(parent, name);
  if (!named) return io::k_Missing;
  return ReadFromBlock(*named);
}

int PolygonWithHolesCollection::ReadFromBlock(const io::CBlock& block) {
  const io::CBlock* list = io::FindBlockInBlock_G(block, ListKey());
  if (!list) return io::k_BadValue;
  // A tree holds fewer nodes than this; more items cannot be a stored set.
  if (list->size() > static_cast<size_t>(AvlNode::k_MaxSubTreeCount)) return io::k_BadValue;
  std::vector<PolygonWithHoles> elements;
  elements.reserve(list->size());
  for (const auto& item : *list) {
    const io::CBlock* sub = item->AsBlock();
    if (!sub || item->GetName().CompareNoCase(ItemKey()) != 0) return io::k_BadValue;
    PolygonWithHoles e;
    if (e.ReadFromBlock(*sub) != io::k_Read) return io::k_BadValue;
    elements.push_back(e);
  }
  try {
    *this = PolygonWithHolesCollection(elements);
  } catch (Exception e) {
    if (e == k_InvalidData) return io::k_BadValue;
    throw;
  }
  return io::k_Read;
}

void PolygonWithHolesCollection::Dump(const AString& title) const {
  const bool was = IsGeomDumpOn_G();
  SetGeomDumpOn_G(true);
  QuoDebug(0, L"\nPWHCollection Dump from %s\n", title);
  int n = 0;
  for (const PolygonWithHoles& e : *this) {
    QuoDebug(0, L"  PWH%d\n", ++n);
    DebugDump_G(L"", e);
  }
  SetGeomDumpOn_G(was);
}

}  // namespace geom
