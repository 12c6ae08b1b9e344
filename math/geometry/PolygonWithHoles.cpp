#include "math/geometry/PolygonWithHoles.h"

#include "host/plinth/Assert.h"

namespace geom {

PolygonCollection::PolygonCollection(const std::vector<Polygon>& polygons) {
  if (!polygons.empty()) m_Impl = std::make_shared<const std::vector<Polygon>>(polygons);
}

PolygonCollection PolygonCollection::GetWith(const Polygon& polygon) const {
  std::vector<Polygon> all = GetPolygons();
  all.push_back(polygon);
  return PolygonCollection(all);
}

void PolygonWithHoles::AddHole(const Polygon& hole) {
  if (hole.empty()) return;
  QUO_ASSERT_TEXT(!m_Polygon.empty(), "!m_Polygon.empty()");
  m_Holes = m_Holes.GetWith(hole);
}

}  // namespace geom
