/*
 * Collects planar geometry from a solid model and streams it out as layered polygons. The
 * constructor runs the whole collection: parts pass the material test, their bodies are copied and
 * cut into slabs, and the slabs' horizontal faces become polygons in m_Layers. Run then needs only
 * m_Layers; it hands that list to the dialog, reads the include flags back from it and passes the
 * outcome to WriteFile. Kernel bodies are discarded and face, vertex, loop and edge handles
 * released along the way, so the layers hold plain polygons and no kernel objects.
 */
#include "kessel/export/GDSIIGeometry3DExporter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "host/appframe/DesignManager.h"
#include "host/appframe/Project.h"
#include "host/kernel/GeometryManager.h"
#include "host/mfc/Dialog.h"
#include "host/plinth/Assert.h"
#include "host/plinth/Material.h"
#include "host/plinth/Units.h"
#include "kessel/export/ExportFile.h"
#include "math/geometry/Circle.h"

using namespace geom;

namespace {

// The material property whose value tells a conductor (at least 1e6).
constexpr auto k_ConductorProperty = static_cast<CMatProperty::EnumPropertyID>(5);
constexpr double k_ConductorMinimum = 1e6;
// Normals within this of +-z are horizontal.
constexpr double k_NormalTolerance = 1e-6;
// Elevations within this share a layer (model units).
constexpr double k_ElevationTolerance = 1e-8;

// Handles from kernel lists, given back when the list goes.
template <class T>
void ReleaseHandle(T* h);
// Release is reached through the editable interface, so a face that does not implement it is left
// alone. The vertex version works the same way, while loops and coedges are released directly.
template <>
void ReleaseHandle(IFace* f) {
  if (auto* e = dynamic_cast<IEditableFace*>(f)) e->Release();
}
template <>
void ReleaseHandle(IVertex* v) {
  if (auto* e = dynamic_cast<IEditableVertex*>(v)) e->Release();
}
template <>
void ReleaseHandle(ILoop* l) { l->Release(); }
template <>
void ReleaseHandle(ICoEdge* c) { c->Release(); }

// Owns the handles in items, which kernel calls fill directly as a plain vector. The general
// ReleaseHandle has no body, so a list of a new handle type needs its own specialization before
// the program links.
template <class T>
struct HandleList {
  std::vector<T*> items;
  HandleList() = default;
  // Two lists holding the same handles would release each of them twice.
  HandleList(const HandleList&) = delete;
  HandleList& operator=(const HandleList&) = delete;
  ~HandleList() {
    for (T* h : items)
      if (h) ReleaseHandle(h);
  }
};
using CFacePtrList = HandleList<IFace>;
using CVertexPtrList = HandleList<IVertex>;
using Looplist = HandleList<ILoop>;
using Coedgelist = HandleList<ICoEdge>;

// Returns false for a curved face and leaves nz untouched, so callers must test the result before
// reading nz.
bool NormalZ(const IFace* face, double& nz) {
  CVec3D n;
  if (!face->IsPlanar(&n)) return false;
  nz = n.z;
  return true;
}

// For a unit normal nz is the cosine of the tilt, about 1 - t*t/2, so a tolerance of 1e-6 accepts
// tilts up to roughly 0.0014 radians, or 0.08 degrees.
bool IsUp(double nz) { return std::fabs(nz - 1) < k_NormalTolerance; }
bool IsDown(double nz) { return std::fabs(nz + 1) < k_NormalTolerance; }

// A point of a face: its first vertex, else the middle of its parameters.
bool FacePoint(const IFace* face, CPos3D& p) {
  CVertexPtrList vertices;
  face->GetVertices(vertices.items);
  if (!vertices.items.empty()) {
    p = vertices.items.front()->GetPosition();
    return true;
  }
  // Any point will do for the callers here: they use only z, which is the same all over a
  // horizontal face.
  return face->EvaluatePoint(0.5, 0.5, p);
}

void DiscardAll(std::vector<IBody*>& bodies) {
  for (IBody* b : bodies)
    if (b) b->Discard();
  bodies.clear();
}

}  // namespace

// Only planeKind 0, the xy plane through the origin, is handled; other kinds give null. To cut at
// another height the caller first shifts the body, as CutIntoSlabs does. The input body is left in
// place, so it can be cut again for the other side.
IBody* CutBodyAtPlane(IKernelOperations* modeler, const IBody* body, int planeKind, int side) {
  if (!modeler || !body || planeKind != 0) return nullptr;
  CPos3D lo, hi;
  if (!modeler->GetBoundingBox(body, lo, hi, -1)) return nullptr;
  // A tool block on one side of the plane, 2.5 times the body's reach.
  const double reach = std::max({hi.x - lo.x, hi.y - lo.y, std::fabs(lo.z), std::fabs(hi.z), 1e-9}) * 2.5;
  // For a body 4 wide and 2 deep between z = -1 and z = 3 the largest reach is 4, so the block is
  // a cube of side 10, moved 5 up or down. The 1e-9 floor keeps the block from having zero size.
  IBody* tool = modeler->MakeBox(reach, reach, reach, -1);
  if (!QUO_ASSERT_TEXT(tool != nullptr, "toolBody")) return nullptr;
  CTransf3D move;
  move.SetTranslation(CVec3D((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, side == 1 ? reach / 2 : -reach / 2));
  IBody* result = nullptr;
  if (modeler->TransformBody(tool, move, -1)) result = modeler->Boolean(0, tool, body, nullptr, nullptr, -1);
  // The block is only a helper and goes whether or not the cut worked; the result belongs to the
  // caller.
  tool->Discard();
  return result;
}

GDSIIGeometry3DExporter::GDSIIGeometry3DExporter(IGeometryManager* geometry, IDesignMgr* designs,
                                                 const LongFileName& file)
    : m_Geometry(geometry), m_Designs(designs), m_File(file) {
  m_ArcDiscretization.tolerance = Unit(0.0);
  m_ArcDiscretization.maxStepAngle = Angle(k_Degrees, 15.0);
  m_ArcDiscretization.maxPointCount = 8;
  CollectLayers();
}

GDSIIGeometry3DExporter::~GDSIIGeometry3DExporter() = default;

Value GDSIIGeometry3DExporter::ToModelUnitValue(double length) const {
  const int units = m_Geometry ? m_Geometry->GetModelUnits() : Units::kMeter;
  return Value(Units::ConvertToSI(length, units), units);
}

void GDSIIGeometry3DExporter::CollectLayers() {
  if (!m_Geometry) return;
  const int units = m_Geometry->GetModelUnits();
  // m_Scale is the SI length of one model unit, 0.001 for millimetres. LoopToPolygon multiplies by
  // it, so it must be set before any face is collected.
  if (QUO_ASSERT_TEXT(Units::GetUnitDef(units) != nullptr, "udef"))
    m_Scale = Units::ConvertToSI(1.0, units);
  else
    m_Scale = 1.0;
  IGeomOperationsManager* ops = m_Geometry->GetOperationsManager();
  if (!ops) return;
  std::vector<IPart*> parts;
  ops->GetAllParts(parts);
  for (IPart* part : parts) {
    if (!part || !IsExportedPart(part)) continue;
    const IBody* body = part->GetBody(0);
    if (!body) continue;
    std::vector<IBody*> slabs;
    CollectSlabs(body, slabs);
    CFacePtrList faces;
    GetLayerFaces(slabs, faces.items);
    AddFacesToLayers(faces.items);
    DiscardAll(slabs);
  }
}

// A sheet passes before its material is looked at. For other bodies a missing project, material or
// property means the part is not exported.
bool GDSIIGeometry3DExporter::IsExportedPart(const IPart* part) const {
  const IBody* body = part->GetBody(0);
  if (body && body->IsSheet()) return true;
  IProject* project = m_Designs ? m_Designs->GetIProject() : nullptr;
  const CMaterialManager* materials = project ? project->GetMaterialManager() : nullptr;
  const CMaterial* material = materials ? materials->GetMaterial(part->GetMaterialName()) : nullptr;
  if (!material) return false;
  const CMatProperty* property = material->GetProperty(k_ConductorProperty);
  if (!property) return false;
  if (auto* simple = dynamic_cast<const CMatSimpleProperty*>(property))
    return simple->GetData().GetValue() >= k_ConductorMinimum;
  return true;
}

// Appends slabs that the caller must discard. Separation works on a copy, so the part's own body
// stays unchanged. A piece that is already a slab is handed over as it is; any other is cut and
// then discarded, because CutIntoSlabs works on its own copy.
void GDSIIGeometry3DExporter::CollectSlabs(const IBody* body, std::vector<IBody*>& slabs) {
  IKernelOperations* modeler = m_Geometry->GetKernelOperations();
  if (!modeler) return;
  IBody* copy = modeler->CopyBody(body, nullptr, -1);
  if (!copy) return;
  std::vector<IBody*> pieces;
  if (!modeler->SeparateBody(copy, pieces, -1)) pieces.clear();
  copy->Discard();
  for (IBody* piece : pieces) {
    if (!piece) continue;
    if (IsSlab(piece)) {
      slabs.push_back(piece);
    } else {
      CutIntoSlabs(piece, slabs);
      piece->Discard();
    }
  }
}

// A plain block has two horizontal elevations and passes; a stepped block with faces at 0, 1 and 3
// has three and must be cut. A body with no horizontal planar faces also passes, but GetLayerFaces
// later takes nothing from it.
bool GDSIIGeometry3DExporter::IsSlab(const IBody* body) const {
  CFacePtrList faces;
  body->GetFaces(faces.items);
  std::vector<double> elevations;
  for (IFace* face : faces.items) {
    double nz = 0, z = 0;
    if (!NormalZ(face, nz) || !(IsUp(nz) || IsDown(nz)) || !GetFaceElevation(face, z)) continue;
    // This tolerance is wider than k_ElevationTolerance: faces at 1 and 1.0000005 count as one
    // elevation here, so so small a step alone does not cause a cut.
    if (std::none_of(elevations.begin(), elevations.end(), [&](double e) { return std::fabs(e - z) < 1e-6; }))
      elevations.push_back(z);
  }
  return elevations.size() <= 2;
}

// Cuts from the bottom up. With faces at 0, 1 and 3 the first cut, at 1, yields the slab 0 to 1
// and keeps 1 to 3 as the rest; the cut at 3 yields the slab 1 to 3 and leaves nothing above,
// which ends the loop.
void GDSIIGeometry3DExporter::CutIntoSlabs(const IBody* body, std::vector<IBody*>& slabs) {
  IKernelOperations* modeler = m_Geometry->GetKernelOperations();
  CFacePtrList faces;
  if (GetHorizontalFaces(body, faces.items) == 0) return;
  IBody* rest = modeler->CopyBody(body, nullptr, -1);
  // Starts at the second face because nothing lies below the lowest one. The heights come from the
  // faces of body, which never moves, so they stay valid while the copy is shifted.
  for (size_t i = 1; i < faces.items.size() && rest; ++i) {
    CPos3D p;
    if (!FacePoint(faces.items[i], p)) continue;
    CTransf3D down, up;
    down.SetTranslation(CVec3D(0, 0, -p.z));
    up.SetTranslation(CVec3D(0, 0, p.z));
    // CutBodyAtPlane cuts only at z = 0, so the rest is lowered until the face lies there, and
    // both halves are raised again afterwards.
    if (!modeler->TransformBody(rest, down, -1)) break;
    IBody* lower = CutBodyAtPlane(modeler, rest, 0, 0);
    IBody* upper = CutBodyAtPlane(modeler, rest, 0, 1);
    rest->Discard();
    rest = nullptr;
    if (lower) {
      if (modeler->TransformBody(lower, up, -1))
        slabs.push_back(lower);
      else
        lower->Discard();
    }
    if (upper) {
      if (modeler->TransformBody(upper, up, -1))
        rest = upper;
      else
        upper->Discard();
    }
  }
  if (rest) rest->Discard();
}

// Takes faces pointing up or down, one for each distinct height. Handles that are not passed on
// are released here; the caller owns those appended to faces.
int GDSIIGeometry3DExporter::GetHorizontalFaces(const IBody* body, std::vector<IFace*>& faces) const {
  std::vector<IFace*> all;
  body->GetFaces(all);
  std::vector<std::pair<double, IFace*>> sorted;
  for (IFace* face : all) {
    double nz = 0;
    CPos3D p;
    if (!NormalZ(face, nz) || std::fabs(std::fabs(nz) - 1) >= k_NormalTolerance || !FacePoint(face, p)) {
      ReleaseHandle(face);
      continue;
    }
    if (std::any_of(sorted.begin(), sorted.end(),
                    [&](const auto& e) { return std::fabs(e.first - p.z) < k_ElevationTolerance; })) {
      ReleaseHandle(face);
      continue;
    }
    // Inserting before the first greater height keeps the list ascending, which the bottom-up
    // cutting in CutIntoSlabs relies on.
    auto at = std::find_if(sorted.begin(), sorted.end(), [&](const auto& e) { return e.first > p.z; });
    sorted.insert(at, {p.z, face});
  }
  for (const auto& e : sorted) faces.push_back(e.second);
  return static_cast<int>(sorted.size());
}

// A solid slab contributes its downward faces only, so it lands on the layer of its bottom and not
// on its top's as well. A sheet may face either way, so its upward faces count too. The caller
// releases the appended faces.
int GDSIIGeometry3DExporter::GetLayerFaces(const std::vector<IBody*>& slabs, std::vector<IFace*>& faces) const {
  const size_t before = faces.size();
  for (const IBody* slab : slabs) {
    std::vector<IFace*> all;
    slab->GetFaces(all);
    const bool sheet = slab->IsSheet();
    for (IFace* face : all) {
      double nz = 0;
      if (NormalZ(face, nz) && (IsDown(nz) || (sheet && IsUp(nz))))
        faces.push_back(face);
      else
        ReleaseHandle(face);
    }
  }
  return static_cast<int>(faces.size() - before);
}

// Reads the height from one vertex, which is meaningful only for a horizontal face; the callers
// select such faces beforehand. A face without vertices has no elevation here and is passed over.
bool GDSIIGeometry3DExporter::GetFaceElevation(const IFace* face, double& elevation) const {
  if (!face->IsPlanar()) return false;
  CVertexPtrList vertices;
  face->GetVertices(vertices.items);
  if (vertices.items.empty()) return false;
  elevation = vertices.items.front()->GetPosition().z;
  return true;
}

GDSIILayer* GDSIIGeometry3DExporter::FindOrAddLayer(double elevation, bool create) {
  for (const auto& layer : m_Layers)
    if (std::fabs(layer->m_Elevation - elevation) < k_ElevationTolerance) return layer.get();
  if (!create) return nullptr;
  auto layer = std::make_unique<GDSIILayer>();
  // The number follows creation and the position follows height: elevations 3 and then 0 give
  // Layer_1 at 3 and Layer_2 at 0, stored with Layer_2 first.
  const int ordinal = static_cast<int>(m_Layers.size()) + 1;
  layer->m_Name = AString::Formatted(L"Layer_%d", ordinal);
  layer->m_Number = ordinal;
  layer->m_Elevation = elevation;
  layer->m_Include = true;
  auto at = std::find_if(m_Layers.begin(), m_Layers.end(),
                         [&](const auto& l) { return l->m_Elevation > elevation; });
  // The list holds smart pointers, so the returned address stays valid when later insertions shift
  // the entries.
  return m_Layers.insert(at, std::move(layer))->get();
}

void GDSIIGeometry3DExporter::AddFacesToLayers(const std::vector<IFace*>& faces) {
  for (const IFace* face : faces) {
    double elevation = 0;
    if (!face || !GetFaceElevation(face, elevation)) continue;
    // The layer is made before the loops are converted, so it can end up with no polygons;
    // WriteFile checks for that.
    GDSIILayer* layer = FindOrAddLayer(elevation, true);
    Looplist loops;
    face->GetLoops(loops.items);
    std::vector<PolygonWithHoles> regions;
    for (const ILoop* loop : loops.items) {
      Polygon outline;
      if (loop->IsOuter() && LoopToPolygon(loop, outline)) regions.emplace_back(outline, PolygonCollection());
    }
    // Holes need a second pass because a loop list may name a hole before its outline. Each hole
    // goes to the first region that contains it, and one that fits inside no region is dropped.
    for (const ILoop* loop : loops.items) {
      Polygon hole;
      if (loop->IsOuter() || !LoopToPolygon(loop, hole)) continue;
      for (PolygonWithHoles& region : regions) {
        if (hole.GetRelationTo(region.GetOutline(), hole.GetEpsilon()) == k_ThisInsideOther) {
          region.AddHole(hole);
          break;
        }
      }
    }
    for (const PolygonWithHoles& region : regions) layer->m_Polygons.AddPolygonWithHoles(region);
  }
}

// Projects the loop onto xy by dropping z and scales the finished polygon. Returns false, leaving
// polygon unset, when fewer than two usable edges remain.
bool GDSIIGeometry3DExporter::LoopToPolygon(const ILoop* loop, Polygon& polygon) const {
  Coedgelist coedges;
  loop->GetCoedges(coedges.items);
  std::vector<Arc> edges;
  const Scaling scale{Point(0, 0), m_Scale};
  for (const ICoEdge* coedge : coedges.items) {
    CPos3D s, e, mid, centre;
    const bool hasStart = coedge->GetStartPoint(s);
    if (!coedge->GetEndPoint(e)) continue;
    // An edge with only an end point is treated as closed, which leads it into the full-circle
    // case below.
    if (!hasStart) s = e;
    const Point start(s.x, s.y), end(e.x, e.y);
    // On a closed circular edge the point at half the parameter lies opposite the start, so the
    // two points fix the circle. That circle is the entire loop, hence the immediate return.
    if (start == end && coedge->EvaluatePoint(0.5, mid)) {
      const Point opposite(mid.x, mid.y);
      if (opposite == start) continue;
      polygon = Polygon(Circle(start, opposite)).GetScaled(scale);
      return true;
    }
    if (start == end) continue;
    // The centre only tells that the edge is an arc; the arc itself is built from its start,
    // middle and end points.
    if (coedge->GetArcCenter(centre) && coedge->EvaluatePoint(0.5, mid))
      edges.emplace_back(start, Point(mid.x, mid.y), end);
    else
      edges.emplace_back(start, end);
  }
  // Two edges can already enclose an area, for example an arc and its chord; a single open edge
  // cannot.
  if (edges.size() < 2) return false;
  polygon = Polygon(edges, true).GetScaled(scale);
  return true;
}

// Returns false so that callers can report and leave in one statement.
bool GDSIIGeometry3DExporter::Fail(const std::string& reason) {
  m_LastError = reason;
  AfxMessageBox(AString::Formatted(L"The GDSII file %s was not written: %s", m_File.FilePath(),
                                   AString::FromUtf8(reason)),
                MB_OK | MB_ICONERROR);
  return false;
}

bool GDSIIGeometry3DExporter::Run() {
  // Cancelling sets no error, so clearing the old one lets a caller tell a cancelled run from a
  // failed one.
  m_LastError.clear();
  m_VertexLimit = 200;
  ArcDiscretization rules = m_ArcDiscretization;
  rules.tolerance = Unit(0.0002);
  rules.maxStepAngle = Angle(k_Degrees, 30.0);
  rules.maxPointCount = 200;

  GDSIIExportSettings settings;
  for (const auto& layer : m_Layers)
    settings.m_LayerMap[layer->m_Name] = GDSIILayerInfo{static_cast<std::int16_t>(layer->m_Number), true};
  settings.m_VertexLimit = 200;
  settings.m_Limited = false;
  settings.m_ArcTolerance = FloatValue(rules.tolerance.GetValue(), Units::kNoUnits);

  GDSIIExportDlg dlg(nullptr, &m_Layers);
  dlg.SetSettings(settings);
  if (dlg.DoModal() != IDOK) return false;
  settings = dlg.GetSettings();
  settings.m_LayerMap.clear();
  for (const auto& layer : m_Layers)
    settings.m_LayerMap[layer->m_Name] = GDSIILayerInfo{static_cast<std::int16_t>(layer->m_Number), layer->m_Include};
  m_VertexLimit = settings.GetVertexLimitInForce();
  // Only the vertex limit and the arc tolerance come from the dialog; the 30 degree step and the
  // 200 point cap stay as set above.
  rules.tolerance = Unit(settings.m_ArcTolerance.GetValue());
  return WriteFile(m_VertexLimit, rules);
}

bool GDSIIGeometry3DExporter::WriteFile(std::int32_t vertexLimit, const ArcDiscretization& rules) {
  GDSIILayerMap map;
  for (const auto& layer : m_Layers)
    map[layer->m_Name] = GDSIILayerInfo{static_cast<std::int16_t>(layer->m_Number), layer->m_Include};
  ExportFile file;
  std::string error;
  if (!file.Open(m_File.FilePath(), error)) return Fail(error);
  int skipped = 0;
  {
    // The writer uses the file's stream, so this block ends its life before Commit. The error and
    // the skipped count are copied out first.
    GDSIIExporter writer(map, m_File, file.stream(), vertexLimit, rules, m_Clock);
    for (const auto& layer : m_Layers) {
      // After a failed write the remaining layers are passed over and no closing records are
      // written.
      if (!layer->m_Include || !writer.IsGood()) continue;
      writer.SetCurrentLayer(layer->m_Name);
      if (layer->m_Polygons.size() > 0 && layer->m_Polygons.GetVertexCount() > 0)
        writer.WritePolygonWithHoles(PolygonWithHolesCollection(layer->m_Polygons));
    }
    if (writer.IsGood()) writer.WriteEndOfStructureAndLibrary();
    // A failed write names the file and the system's reason; the writer's own
    // reasons (a coordinate out of range) stand as they are.
    if (!writer.IsGood())
      error = !file.GetWriteError().empty()     ? file.GetWriteError()
              : writer.GetLastError().empty() ? "a write failed"
                                              : writer.GetLastError();
    skipped = writer.GetSkippedCount();
  }
  if (!error.empty()) return Fail(error);
  if (!file.Commit(error)) return Fail(error);
  // Skipped polygons bring a warning only; the file is already in place and the export counts as
  // written.
  if (skipped > 0)
    AfxMessageBox(AString::Formatted(L"%d polygons of the GDSII export gave no points and were left out.", skipped),
                  MB_OK | MB_ICONWARNING);
  return true;
}
