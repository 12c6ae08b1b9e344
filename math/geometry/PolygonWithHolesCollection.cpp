/*
 * Builds, measures, transforms, stores and prints a sequence of polygons with holes. Measuring and
 * transforming mostly go to shared templates in detail, which get the collection and, for
 * transforms, the element method to apply; the loops written out here walk the elements in order.
 * Writing and reading mirror each other through two fixed block names, so a change to the nesting
 * or to a name has to be made on both sides.
 */
#include "math/geometry/PolygonWithHolesCollection.h"

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "host/plinth/QuoDebug.h"
#include "math/geometry/GeomDump.h"
#include "math/geometry/GeomException.h"
#include "math/geometry/PolygonSetDetail.h"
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

}  // namespace

bool ElementMeetsBox_G(const PolygonWithHoles& p, const Box& query) { return p.IntersectsWith(query, k_NullUnit); }

PolygonWithHolesCollection::PolygonWithHolesCollection(const PolygonWithHoles& pwh) {
  // An empty argument leaves the collection with no elements, not with one empty element.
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

int PolygonWithHolesCollection::GetVertexCount() const { return detail::SetVertexCount(*this); }

int PolygonWithHolesCollection::GetArcEdgeCount() const { return detail::SetArcEdgeCount(*this); }

int PolygonWithHolesCollection::GetHoleCount() const {
  int n = 0;
  // Elements with 2, 0 and 1 holes give 3; an empty collection gives 0.
  for (const PolygonWithHoles& e : *this) n += e.GetHoleCount();
  return n;
}

Area PolygonWithHolesCollection::GetArea() const { return detail::SetArea(*this); }

Point PolygonWithHolesCollection::GetFirstVertex() const { return detail::SetFirstVertex(*this); }

std::vector<Point> PolygonWithHolesCollection::GetVertices() const {
  std::vector<Point> ret;
  for (const PolygonWithHoles& e : *this) {
    // Held in a local because begin and end must come from the same vector; two calls inside
    // insert could yield iterators of two different ones.
    const std::vector<Point> own = e.GetVertices();
    ret.insert(ret.end(), own.begin(), own.end());
  }
  return ret;
}

std::vector<Arc> PolygonWithHolesCollection::GetEdges() const { return detail::SetEdges(*this); }

// Transforms

PolygonWithHolesCollection PolygonWithHolesCollection::GetTranslated(const Vector& v) const {
  // The element method is passed as a member pointer, so the transforms below differ only in that
  // pointer and their parameter.
  return detail::SetTransformed(*this, v, &PolygonWithHoles::GetTranslated);
}

PolygonWithHolesCollection PolygonWithHolesCollection::GetRotated(const Rotation& r) const {
  return detail::SetTransformed(*this, r, &PolygonWithHoles::GetRotated);
}

PolygonWithHolesCollection PolygonWithHolesCollection::GetScaled(const Scaling& s) const {
  return detail::SetTransformed(*this, s, &PolygonWithHoles::GetScaled);
}

PolygonWithHolesCollection PolygonWithHolesCollection::GetTransformed(const Transformation& t) const {
  return detail::SetTransformed(*this, t, &PolygonWithHoles::GetTransformed);
}

PolygonWithHolesCollection PolygonWithHolesCollection::GetMirrored(const Line& line) const {
  return detail::SetTransformed(*this, line, &PolygonWithHoles::GetMirrored);
}

PolygonWithHolesCollection PolygonWithHolesCollection::GetRounded(const Unit& c) const {
  return detail::SetRounded(*this, c, &PolygonWithHoles::GetRounded);
}

// Stored form and dump

bool PolygonWithHolesCollection::WriteToBlock(io::CBlock& parent, const AString& name) const {
  io::CBlock named(name);
  // Filled before the move into the parent, since named must not be used for its contents
  // afterwards.
  WriteItemsToBlock(named);
  parent << std::move(named);
  return true;
}

bool PolygonWithHolesCollection::WriteItemsToBlock(io::CBlock& block) const {
  // Written for an empty collection too; without this block ReadFromBlock would answer
  // io::k_BadValue instead of reading an empty set.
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
  // The enclosing block was found but has no list in it, which counts as damaged; io::k_Missing is
  // kept for an absent named block.
  if (!list) return io::k_BadValue;
  return detail::ReadSetItems(*this, *list, ItemKey());
}

void PolygonWithHolesCollection::Dump(const AString& title) const {
  // The switch is shared state, so its former value is put back after the loop; a return added in
  // between must restore it as well.
  const bool was = IsGeomDumpOn_G();
  SetGeomDumpOn_G(true);
  QuoDebug(0, L"\nPWHCollection Dump from %s\n", title);
  int n = 0;
  for (const PolygonWithHoles& e : *this) {
    // Incremented before printing, so the numbering starts at PWH1.
    QuoDebug(0, L"  PWH%d\n", ++n);
    DebugDump_G(L"", e);
  }
  SetGeomDumpOn_G(was);
}

}  // namespace geom
