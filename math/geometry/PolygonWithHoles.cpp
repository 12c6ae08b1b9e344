/*
 * Edits of a region are handed to the outline polygon and to the hole collection separately, and
 * the two results are paired in a new value. Edits that may find nothing to do return a success
 * flag with the value; Combine joins the two flags, so one changed part is enough. Only adding a
 * hole and reading a block alter the object itself. Nothing here checks that the holes still lie
 * inside the outline after an edit.
 */
#include "math/geometry/PolygonWithHoles.h"

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "host/plinth/QuoDebug.h"
#include "math/geometry/GeomDump.h"
#include "math/geometry/GeomException.h"
#include "math/geometry/Transformation.h"

namespace geom {

void PolygonWithHoles::AddHole(const Polygon& hole) {
  if (hole.empty()) return;
  QUO_ASSERT_TEXT(!m_Polygon.empty(), "!m_Polygon.empty()");
  // The probe was built from the holes as they were and could still place a point of the new hole
  // inside the region. A box taken by KeepBox can stay, since it depends on the outline alone.
  m_Probe.Reset();
  m_Holes.AddPolygon(hole);
}

Point PolygonWithHoles::GetFirstVertex() const {
  QUO_ASSERT(!empty());
  return m_Polygon.GetFirstVertex();
}

std::vector<Arc> PolygonWithHoles::GetEdges() const {
  std::vector<Arc> edges = m_Polygon.GetEdges();
  edges.reserve(static_cast<size_t>(GetVertexCount()));
  for (const Polygon& h : m_Holes) {
    // Reversing each edge while keeping their order means neighbours no longer join end to start:
    // A to B, B to C comes out as B to A, C to B. Code that needs a connected hole contour must
    // take it from GetHoles.
    for (const Arc& e : h.GetEdges()) edges.push_back(e.GetReversed());
  }
  return edges;
}

std::vector<Point> PolygonWithHoles::GetVertices() const {
  std::vector<Point> ret = m_Polygon.GetVertices();
  const std::vector<Point> holes = m_Holes.GetVertices();
  ret.insert(ret.end(), holes.begin(), holes.end());
  return ret;
}

bool PolygonWithHoles::IsEqualTo(const PolygonWithHoles& o, const Unit& accuracy) const {
  // Exact equality is tried first, then the boxes, so that clearly different regions are told
  // apart before their contours are compared.
  if (*this == o) return true;
  return GetBBox().IsEqualTo(o.GetBBox(), accuracy) && m_Polygon.IsEqualTo(o.m_Polygon, accuracy) &&
         m_Holes.IsEqualTo(o.m_Holes, accuracy);
}

// Transforms

PolygonWithHoles PolygonWithHoles::GetTranslated(const Vector& v) const {
  // The early return hands back a copy of the same contours. Otherwise the constructor starts the
  // result without a probe or a kept box, so neither can describe the old position.
  if (v.IsNull()) return *this;
  return PolygonWithHoles(m_Polygon.GetTranslated(v), m_Holes.GetTranslated(v));
}

PolygonWithHoles PolygonWithHoles::GetRotated(const Rotation& r) const {
  if (r.m_Angle.IsNull()) return *this;
  return PolygonWithHoles(m_Polygon.GetRotated(r), m_Holes.GetRotated(r));
}

PolygonWithHoles PolygonWithHoles::GetScaled(const Scaling& s) const {
  // Compared exactly: a factor that differs from 1 only by rounding still scales both parts.
  if (s.m_Factor == 1.0) return *this;
  return PolygonWithHoles(m_Polygon.GetScaled(s), m_Holes.GetScaled(s));
}

PolygonWithHoles PolygonWithHoles::GetTransformed(const Transformation& t) const {
  if (t.IsIdentity()) return *this;
  return PolygonWithHoles(m_Polygon.GetTransformed(t), m_Holes.GetTransformed(t));
}

PolygonWithHoles PolygonWithHoles::GetMirrored(const Line& line) const {
  return PolygonWithHoles(m_Polygon.GetMirrored(line), m_Holes.GetMirrored(line));
}

PolygonWithHoles PolygonWithHoles::GetRounded(const Unit& c) const {
  QUO_ASSERT_TEXT(c >= k_NullUnit, "c >= k_NullUnit");
  if (c == k_NullUnit) return *this;
  return PolygonWithHoles(m_Polygon.GetRounded(c), m_Holes.GetRounded(c));
}

// Per-contour edits

namespace {

// Relies on a failed part carrying its unchanged input in m_Value. If only a hole changed, the new
// region takes its outline from the failed outline result, so an operation that returned an empty
// value on failure would lose the outline here.
OptionalValue_T<PolygonWithHoles> Combine(const PolygonWithHoles& self, const OptionalValue_T<Polygon>& outline,
                                          const OptionalValue_T<PolygonCollection>& holes) {
  if (!outline.m_Success && !holes.m_Success) return OptionalValue_T<PolygonWithHoles>(false, self);
  return OptionalValue_T<PolygonWithHoles>(true, PolygonWithHoles(outline.m_Value, holes.m_Value));
}

}  // namespace

OptionalValue_T<PolygonWithHoles> PolygonWithHoles::MergeAdjacentEdges(const Unit& accuracy,
                                                                       const std::vector<Arc>* listed,
                                                                       int mode) const {
  // Listed edges are matched exactly; the polygon operation knows no modes.
  return Combine(*this, m_Polygon.MergeAdjacentEdges(accuracy, listed),
                 m_Holes.MergeAdjacentEdges(accuracy, listed, mode));
}

OptionalValue_T<PolygonWithHoles> PolygonWithHoles::SnapToPoints(const PointTree& tree, const Unit& accuracy) const {
  return Combine(*this, m_Polygon.SnapToPoints(tree, accuracy), m_Holes.SnapToPoints(tree, accuracy));
}

OptionalValue_T<PolygonWithHoles> PolygonWithHoles::SnapToPoints(const RangeAvlTree<Arc>& tree,
                                                                 const Unit& accuracy) const {
  return Combine(*this, m_Polygon.SnapToArcTree(tree, accuracy), m_Holes.SnapToPoints(tree, accuracy));
}

OptionalValue_T<PolygonWithHoles> PolygonWithHoles::SplitAtPoints(const PointTree& tree, const Unit& accuracy) const {
  return Combine(*this, m_Polygon.SplitAtPoints(tree, accuracy), m_Holes.SplitAtPoints(tree, accuracy));
}

OptionalValue_T<PolygonWithHoles> PolygonWithHoles::SplitAtPoints(const RangeAvlTree<Arc>& tree,
                                                                  const Unit& accuracy) const {
  const PolygonCollection one(m_Polygon);
  const OptionalValue_T<PolygonCollection> outline = one.SplitAtPoints(tree, accuracy);
  // The outline went in as a collection of one, so the first element is the outline again, split
  // or unchanged. This needs the collection to hold at least one polygon.
  return Combine(*this, OptionalValue_T<Polygon>(outline.m_Success, *outline.m_Value.begin()),
                 m_Holes.SplitAtPoints(tree, accuracy));
}

OptionalValue_T<PolygonWithHoles> PolygonWithHoles::SnapAndSplitAtPoints(const RangeAvlTree<Arc>& tree,
                                                                         const Unit& accuracy) const {
  const OptionalValue_T<PolygonWithHoles> snapped = SnapToPoints(tree, accuracy);
  // Splitting works on the snapped region, which is this region itself when nothing snapped. If
  // only the snap changed something, split.m_Value is still the snapped region, so the result is a
  // success with the right value.
  const OptionalValue_T<PolygonWithHoles> split = snapped.m_Value.SplitAtPoints(tree, accuracy);
  return OptionalValue_T<PolygonWithHoles>(snapped.m_Success || split.m_Success, split.m_Value);
}

OptionalValue_T<PolygonWithHoles> PolygonWithHoles::MergeConsecutiveArcs(const Unit& accuracy) const {
  return Combine(*this, m_Polygon.MergeConsecutiveArcs(accuracy), m_Holes.MergeConsecutiveArcs(accuracy));
}

// Stored form and dump

bool PolygonWithHoles::WriteItemsToBlock(io::CBlock& block) const {
  // The two names must match those in ReadFromBlock. The outline comes first, and if it cannot be
  // written the holes are not tried.
  if (!m_Polygon.WriteToBlock(block, L"outline")) return false;
  return m_Holes.WriteToBlock(block, L"holes");
}

bool PolygonWithHoles::WriteToBlock(io::CBlock& parent, const AString& name) const {
  io::CBlock sub(name);
  WriteItemsToBlock(sub);
  parent << std::move(sub);
  return true;
}

int PolygonWithHoles::ReadFromBlock(const io::CBlock& block) {
  Polygon outline;
  // A part missing inside the block counts as k_BadValue, not k_Missing, so a region without holes
  // still needs its "holes" block.
  if (outline.ReadFromNamedBlock(block, L"outline") != io::k_Read) return io::k_BadValue;
  PolygonCollection holes;
  if (holes.ReadFromNamedBlock(block, L"holes") != io::k_Read) return io::k_BadValue;
  try {
    // Both parts are complete before *this is assigned, which is what keeps the old value when
    // either read fails.
    PolygonWithHoles read(outline, holes);
    *this = read;
  } catch (Exception e) {
    // Only invalid data becomes a return code; other geometry exceptions go on to the caller.
    if (e == k_InvalidData) return io::k_BadValue;
    throw;
  }
  return io::k_Read;
}

int PolygonWithHoles::ReadFromNamedBlock(const io::CBlock& parent, const AString& name) {
  const io::CBlock* sub = io::FindBlockInBlock_G(parent, name);
  // k_Missing speaks of the named block alone, so a caller can tell an absent region from a
  // damaged one.
  if (!sub) return io::k_Missing;
  return ReadFromBlock(*sub);
}

void DebugDump_G(const std::wstring& title, const PolygonWithHoles& pwh) {
  if (!IsGeomDumpOn_G()) return;
  // The title is passed as an argument, so a percent sign in it is not read as a format.
  if (!title.empty()) QuoDebug(0, L"%s", AString(title));
  DebugDump_G(L"    Polygon\n", pwh.GetPolygonCopy());
  if (pwh.HasHoles()) {
    QuoDebug(0, L"  Holes:\n");
    for (const Polygon& h : pwh.GetHoles()) DebugDump_G(L"", h);
  } else {
    QuoDebug(0, L" (no holes)\n");
  }
  QuoDebug(0, L" --- end print pwh ---\n");
}

void PolygonWithHoles::Dump() const {
  // DebugDump_G prints nothing while the switch is off, so it is turned on for this call.
  // Restoring the earlier state keeps dumping on for a caller that had already enabled it.
  const bool was = IsGeomDumpOn_G();
  SetGeomDumpOn_G(true);
  DebugDump_G(L"", *this);
  SetGeomDumpOn_G(was);
}

}  // namespace geom

namespace geom {

OptionalValue_T<Polygon> Polygon::MergeConsecutiveArcs(const Unit& accuracy) const {
  const OptionalValue_T<PolyArc> m = m_PolyArc.GetMergedArcs(accuracy);
  // Returns the polygon itself with the failure, as Combine needs: when only a hole could be
  // merged, this copy becomes the outline of the new region.
  if (!m.m_Success) return OptionalValue_T<Polygon>(false, *this);
  return OptionalValue_T<Polygon>(true, Polygon(m.m_Value, false));
}

}  // namespace geom
