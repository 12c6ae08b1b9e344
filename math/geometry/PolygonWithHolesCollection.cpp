#include "math/geometry/PolygonWithHolesCollection.h"

#include "host/plinth/Assert.h"

namespace geom {

PolygonWithHolesCollection::PolygonWithHolesCollection(const PolygonWithHoles& pwh) {
  if (!pwh.empty()) AddPolygonWithHoles(pwh);
}

PolygonWithHolesCollection::PolygonWithHolesCollection(const Polygon& polygon) {
  if (!polygon.empty()) AddPolygonWithHoles(PolygonWithHoles(polygon, PolygonCollection()));
}

PolygonWithHolesCollection::PolygonWithHolesCollection(const std::vector<PolygonWithHoles>& elements) {
  if (elements.empty()) return;
  m_Impl = std::make_shared<Impl>();
  m_Impl->m_Elements = elements;
  for (const PolygonWithHoles& e : elements) m_Impl->m_Box.Unite(e.GetBBox());
}

void PolygonWithHolesCollection::MakeUnique() {
  if (!m_Impl) m_Impl = std::make_shared<Impl>();
  else if (m_Impl.use_count() > 1) m_Impl = std::make_shared<Impl>(*m_Impl);
}

bool PolygonWithHolesCollection::AddPolygonWithHoles(const PolygonWithHoles& new_polygon) {
  QUO_ASSERT(!new_polygon.empty());
  MakeUnique();
  m_Impl->m_Elements.push_back(new_polygon);
  m_Impl->m_Box.Unite(new_polygon.GetBBox());
  return true;
}

bool PolygonWithHolesCollection::ModifyPolygonWithHoles(const Iterator& it, const PolygonWithHoles& new_poly) {
  QUO_ASSERT(!new_poly.empty());
  if (!QUO_ASSERT_TEXT(m_Impl && it >= begin() && it < end(), "it.GetContainerCPtr() == this")) return true;
  if (*it == new_poly) return true;
  const size_t index = static_cast<size_t>(it - begin());
  MakeUnique();
  m_Impl->m_Elements[index] = new_poly;
  Box box;
  for (const PolygonWithHoles& e : m_Impl->m_Elements) box.Unite(e.GetBBox());
  m_Impl->m_Box = box;
  return true;
}

PolygonWithHolesCollection::Iterator PolygonWithHolesCollection::begin() const {
  static const std::vector<PolygonWithHoles> s_None;
  return m_Impl ? m_Impl->m_Elements.cbegin() : s_None.cbegin();
}

PolygonWithHolesCollection::Iterator PolygonWithHolesCollection::end() const {
  static const std::vector<PolygonWithHoles> s_None;
  return m_Impl ? m_Impl->m_Elements.cend() : s_None.cend();
}

Area PolygonWithHolesCollection::GetArea() const {
  Area a = k_Area_0;
  for (const PolygonWithHoles& e : *this) a = a + e.GetArea();
  return a;
}

int PolygonWithHolesCollection::GetHoleCount() const {
  int n = 0;
  for (const PolygonWithHoles& e : *this) n += e.GetHoleCount();
  return n;
}

int PolygonWithHolesCollection::GetVertexCount() const {
  int n = 0;
  for (const PolygonWithHoles& e : *this) n += e.GetVertexCount();
  return n;
}

std::vector<PolygonWithHoles> PolygonWithHolesCollection::GetPolygonsWithHoles() const {
  return m_Impl ? m_Impl->m_Elements : std::vector<PolygonWithHoles>();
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

PolygonWithHolesCollection::Iterator PolygonWithHolesCollection::FindInnermostContaining(const Polygon& polygon,
                                                                                         bool boxes_only) const {
  const Box qbox = polygon.GetBBox();
  if (empty() || !GetBBox().OverlapsWith(qbox)) return end();
  const Unit eps = GetBBox().GetUnion(qbox).GetEpsilon();
  Iterator best = end();
  for (Iterator it = begin(); it != end(); ++it) {
    // Only elements whose region meets the polygon's box are asked (a box
    // wholly inside one of an element's holes passes it by).
    if (!it->GetBBox().OverlapsWith(qbox) || !it->IntersectsWith(qbox, k_NullUnit)) continue;
    Box b = it->GetOutline().GetBBox();
    if (boxes_only) b.Expand(eps * 100.0);
    if (b.GetRelationTo(qbox, k_NullUnit) != k_OtherInsideThis) continue;
    if (!boxes_only && it->GetOutline().GetRelationTo(polygon, eps) != k_OtherInsideThis) continue;
    if (best == end()) {
      best = it;
      continue;
    }
    const Box own = it->GetBBox();
    if ((own & best->GetBBox()) == own) best = it;
  }
  return best;
}

bool operator==(const PolygonWithHolesCollection& a, const PolygonWithHolesCollection& b) {
  if (a.m_Impl == b.m_Impl) return true;
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace geom
