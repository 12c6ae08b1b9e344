// GDSIIExporter: writes one GDSII stream file (one library holding one
// structure) whose elements are the polygons of named layers. Arc-edged
// contours in metres become straight-edged point lists by the arc rules of
// an ArcDiscretization, polygons with holes become one contour each (holes
// joined through cuts), polygons past the vertex limit are cut at half
// height, and coordinates are written as whole nanometres.
//
//   std::ofstream file("layout.gds", std::ios::binary);
//   GDSIIExporter gds(layers, LongFileName(AString(L"layout.gds")), file, 200, ArcDiscretization());
//   gds.SetCurrentLayer(L"metal1");
//   gds.WriteBoundary(Polygon(Circle(Point(0, 0), 1e-4)).GetPolyArc());
//   gds.WriteEndOfStructureAndLibrary();   // ENDSTR, ENDLIB; the caller closes the file
//   if (!gds.IsGood()) Report(gds.GetLastError());
//
// Records: a 2-byte total length, a record type, a data type and the data;
// every integer most significant byte first. 8-byte reals are GDSII's
// excess-64 form (EncodeReal8). The constructor writes the opening records
// (HEADER, BGNLIB, LIBNAME, UNITS, BGNSTR, STRNAME) at once; the date comes
// from the clock it is given (the local time by default), read once.
//
// The date fields are the full year, the month from 1 to 12, the day, hour,
// minute and second.
//
// Output: each call's records are gathered in the writer's own buffer and
// handed to the stream in blocks of about 64 KiB, the rest when the call
// returns, so the stream holds every record of a call once it is back.
//
// Failures: the writer checks its stream after every block. A write that
// fails or a coordinate beyond the signed 32-bit range of nanometres (about
// +-2.147 m) makes the element operation answer false, writes no part of a
// refused element, and keeps the reason in GetLastError; IsGood stays false
// from then on. An element that gives no points is left out and counted
// (GetSkippedCount). An XY record holds at most 8191 points, so polygons are
// always cut to below that, whatever the limit; cuts go across the longer
// side and stop where a cut no longer lowers the count.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/FileNames.h"
#include "math/geometry/Arc.h"
#include "math/geometry/PolyArc.h"
#include "math/geometry/Polygon.h"
#include "math/geometry/PolygonWithHoles.h"
#include "math/geometry/PolygonWithHolesCollection.h"

// The rules by which arcs become points.
struct ArcDiscretization {
  // Largest distance between an arc and the chord of one step; <= 0: not set.
  geom::Unit tolerance = geom::Unit(0.0);
  // Largest angle one step may turn; <= 0: not set.
  geom::Angle maxStepAngle = geom::Angle(geom::k_Degrees, 15.0);
  // Where the points of a full circle begin, seen from its centre.
  geom::Azimuth startAzimuth;
  // Largest number of steps into which one arc is divided.
  std::int32_t maxPointCount = 8;
};

// What is kept for one layer name.
struct GDSIILayerInfo {
  std::int16_t m_LayerNumber = 0;
  bool m_Include = false;
};

// Layer names to their numbers, matched without regard to case. Looking up a
// missing name (operator[]) adds it with number 0, not included.
using GDSIILayerMap = std::map<AString, GDSIILayerInfo, AString::NoCaseLess>;

class GDSIIExporter {
public:
  // The calendar time written into BGNLIB and BGNSTR.
  using Clock = std::function<std::tm()>;
  // The local time now.
  static std::tm LocalTimeNow();

  // The most points one XY record can hold (its length field has 16 bits).
  static constexpr int k_MaxXYPoints = 8191;

  // Writes the opening records. The stream must outlive the writer, which
  // neither owns nor closes it.
  GDSIIExporter(const GDSIILayerMap& layers, const LongFileName& file, std::ostream& out, std::int32_t vertex_limit,
                const ArcDiscretization& rules, Clock clock = LocalTimeNow);
  GDSIIExporter(const GDSIIExporter&) = delete;
  GDSIIExporter& operator=(const GDSIIExporter&) = delete;

  void SetCurrentLayer(const AString& name) {
    m_CurrentLayer = name;
    m_LayerNumber = nullptr;
  }
  const AString& GetCurrentLayer() const { return m_CurrentLayer; }

  // One PATH element of width 0 through the contour's points (no vertex limit).
  virtual bool WritePath(const geom::PolyArc& contour);
  // The contour as one or more BOUNDARY elements, cut at the vertex limit.
  virtual bool WriteBoundary(const geom::PolyArc& contour);
  // Every polygon with holes of the collection as BOUNDARY elements.
  virtual bool WritePolygonWithHoles(const geom::PolygonWithHolesCollection& set);
  // ENDSTR and ENDLIB, which close the structure and the library.
  bool WriteEndOfStructureAndLibrary();

  // One straight-edged contour standing for the polygon with its holes
  // (holes joined to the outline through cuts); empty when it gives no points.
  geom::Polygon ConvertPWHToGDSIIPolygon(const geom::PolygonWithHoles& pwh) const;
  // Appends the contour's points (a closed contour ends on its first point
  // again) and answers the vector's size.
  int DiscretizeContour(const geom::PolyArc& contour, std::vector<geom::Point>& points) const;
  int CountDiscretizedPoints(const geom::PolygonWithHoles& pwh) const;
  // Appends the polygon, or the pieces it is cut into at half height until
  // each gives at most 0.9 x the limit points.
  void SplitToVertexLimit(const geom::PolygonWithHoles& pwh, std::vector<geom::PolygonWithHoles>& pieces) const;
  ArcDiscretization GetArcDiscretization(const geom::Arc& arc) const;
  ArcDiscretization GetContourDiscretization(const geom::PolyArc& contour) const;
  static int DiscretizeArc(const geom::Arc& arc, bool last_point_too, const ArcDiscretization& rules,
                           std::vector<geom::Point>& points);
  static int DiscretizeCircle(const geom::Circumference& circle, int direction, bool last_point_too,
                              const ArcDiscretization& rules, std::vector<geom::Point>& points);
  static int DiscretizePolyArc(const geom::PolyArc& contour, bool last_point_too, const ArcDiscretization& rules,
                               std::vector<geom::Point>& points);
  // The height marker of DiscretizePointSequence: an entry whose y is this
  // carries in its x the height of the arc from the previous point to the next.
  static constexpr double k_HeightMarker = 1.7976931348623157e308;
  // Every step between the points (an arc where a height marker stands
  // between them) through DiscretizeArc, only the last step with the
  // caller's flag; answers the number of points appended.
  static int DiscretizePointSequence(const std::vector<geom::Point>& vertices, bool last_point_too,
                                     const ArcDiscretization& rules, std::vector<geom::Point>& points);
  // A name no longer than max_length: unchanged when it fits, else the
  // cached short form, else a new one numbered by the cache's size ("abc$$0"
  // keeping the left end, "0$$xyz" the right end, or the number alone when
  // nothing else fits), which the cache keeps.
  static AString ShortenName(const AString& name, int max_length, bool keep_left, std::map<AString, AString>& cache);

  // The GDSII 8-byte real of v: excess-64 exponent, 56-bit mantissa
  // truncated, zero as eight zero bytes.
  static std::array<std::uint8_t, 8> EncodeReal8(double v);

  bool IsGood() const { return m_Good; }
  // Elements left out because they had no points, and why.
  int GetSkippedCount() const { return m_SkippedElements; }
  const std::string& GetLastSkipped() const { return m_LastSkipped; }
  const std::string& GetLastError() const { return m_LastError; }
  const GDSIILayerMap& GetLayerMap() const { return m_LayerMap; }
  std::int32_t GetVertexLimit() const { return m_VertexLimit; }

private:
  bool Fail(const std::string& reason);
  // The records of one element appended to the buffer; false (nothing
  // added) when a coordinate does not fit.
  bool AppendElement(std::uint8_t element, const std::vector<geom::Point>& points);
  // Hands the buffer to the stream and checks it; false once the writer
  // has failed (a failed writer's buffer is dropped).
  bool FlushBuffer();
  bool WriteBoundaryPoints(const geom::PolyArc& contour, int depth);
  // A polygon whose outline and holes are plain straight closed contours and
  // that needs no cut, written without rebuilding its contours (what the
  // general path would write, byte for byte); false when it is not such a
  // polygon and the general path must write it.
  bool WriteStraightPolygonWithHoles(const geom::PolygonWithHoles& pwh, bool& written);
  std::int16_t CurrentLayerNumber();
  // The limit that cutting applies: the vertex limit, but never more than
  // one XY record holds.
  std::int32_t GetCuttingLimit() const;
  // Whether a polygon of that many points is written without a cut.
  bool FitsOneElement(int count) const;
  // A polygon with holes as points: the outline's, then each hole's in
  // order (what CountDiscretizedPoints counts), and their sum; the holes
  // are left when the outline gives no points unless asked for.
  struct Discretized {
    std::vector<geom::Point> m_Outline;
    std::vector<std::vector<geom::Point>> m_Holes;
    int m_Count = 0;
  };
  void Discretize(const geom::PolygonWithHoles& pwh, Discretized& out, bool holes_of_no_outline) const;
  // ConvertPWHToGDSIIPolygon from the points.
  static geom::Polygon JoinDiscretized(Discretized& d);
  void SplitToLimit(const geom::PolygonWithHoles& pwh, std::int32_t limit, int depth,
                    std::vector<geom::PolygonWithHoles>& pieces) const;

  GDSIILayerMap m_LayerMap;
  std::ostream& m_Out;
  ArcDiscretization m_Rules;
  std::int32_t m_VertexLimit;
  AString m_CurrentLayer;
  // The current layer's entry in the map, looked up (and added) at the
  // first element written on it.
  const GDSIILayerInfo* m_LayerNumber = nullptr;
  // Records not yet handed to the stream, and the points of the element
  // being written (both reused, so elements allocate nothing).
  std::string m_Buffer;
  std::vector<geom::Point> m_Points;
  bool m_Good = true;
  std::string m_LastError;
  int m_SkippedElements = 0;
  std::string m_LastSkipped;
};
