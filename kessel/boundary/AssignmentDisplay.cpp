/*
 * Holds the cached geometry and display list of an assignment and turns assignments into graphics:
 * textured faces, edge polylines, labels, arrows and normals. Faces and edges are read from the
 * kernel model at its display tolerances and written into a display list, while labels and arrows
 * go to a device and take normals and most positions from the cache. A temporary assignment can be
 * shown through a UI object registered with the module's 3D editor. A frame keeps its own cache,
 * filled for one set of variable values, and draws from that.
 */
#include "kessel/boundary/AssignmentDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "geomkernel/FacetTolerances.h"
#include "host/appframe/Geometry3D.h"
#include "host/kernel/FaceParams.h"
#include "host/kernel/GeometryManager.h"
#include "host/kernel/KernelEntities.h"
#include "host/kernel/Triangle.h"
#include "host/meshviz/Draw3DDevice.h"
#include "host/plinth/Assert.h"
#include "host/plinth/VariableValues.h"
#include "geometry3dutils/EntityIDList.h"
#include "kessel/boundary/Assignable.h"
#include "kessel/boundary/AssignableModule.h"

// ---- CAssignableVisDataCache

CAssignableVisDataCache::CAssignableVisDataCache(const CAssignableVisDataCache& other)
    : m_Box(other.m_Box),
      m_Faces(other.m_Faces),
      m_LineEndpoints(other.m_LineEndpoints),
      m_DList(other.m_DList ? new vgl_DList(*other.m_DList) : nullptr),
      m_NeedRefresh(other.m_NeedRefresh),
      m_FirstFace(other.m_FirstFace),
      m_FirstEdge(other.m_FirstEdge),
      m_FirstEdgeBegin(other.m_FirstEdgeBegin),
      m_InEdgeMode(other.m_InEdgeMode),
      m_FacesOfFirstEdge(other.m_FacesOfFirstEdge),
      m_FirstEdgeBox(other.m_FirstEdgeBox) {}

// The full copy is made before anything here changes, so an exception while copying leaves this
// cache as it was. The display list has to be swapped, not assigned: the temporary then ends the
// old list in its destructor, and no list has two owners. The plain values can simply be assigned
// because the temporary is discarded.
CAssignableVisDataCache& CAssignableVisDataCache::operator=(const CAssignableVisDataCache& other) {
  if (this == &other) return *this;
  CAssignableVisDataCache copy(other);
  std::swap(m_Box, copy.m_Box);
  std::swap(m_Faces, copy.m_Faces);
  std::swap(m_LineEndpoints, copy.m_LineEndpoints);
  std::swap(m_DList, copy.m_DList);
  m_NeedRefresh = copy.m_NeedRefresh;
  m_FirstFace = copy.m_FirstFace;
  m_FirstEdge = copy.m_FirstEdge;
  m_FirstEdgeBegin = copy.m_FirstEdgeBegin;
  m_InEdgeMode = copy.m_InEdgeMode;
  std::swap(m_FacesOfFirstEdge, copy.m_FacesOfFirstEdge);
  m_FirstEdgeBox = copy.m_FirstEdgeBox;
  return *this;
}

CAssignableVisDataCache::~CAssignableVisDataCache() { vgl_DListEnd(m_DList); }

// Ends any earlier list before beginning a new one. The refresh flag stays set, so opening a list
// does not by itself mark the cache as filled.
void CAssignableVisDataCache::Initialize() {
  ClearData();
  m_DList = vgl_DListBegin();
}

void CAssignableVisDataCache::ClearData() {
  vgl_DListEnd(m_DList);
  // Reset at once, because the destructor and SetDList would otherwise end the same list a second
  // time.
  m_DList = nullptr;
  m_Faces.clear();
  m_NeedRefresh = true;
}

// The cache takes ownership: the list passed in is ended by a later replacement, by ClearData or
// by the destructor. Passing the current list again must do nothing, or the cache would end the
// list it goes on to hold.
void CAssignableVisDataCache::SetDList(vgl_DList* list) {
  if (list == m_DList) return;
  vgl_DListEnd(m_DList);
  m_DList = list;
}

CPos3D CAssignableVisDataCache::GetFaceCenter(long face) const {
  auto it = m_Faces.find(face);
  return it == m_Faces.end() ? CPos3D() : it->second.center;
}

// A face that is not cached yields +Z instead of a zero vector, so callers always have a direction
// to draw or compare with.
CVec3D CAssignableVisDataCache::GetFaceNormal(long face) const {
  auto it = m_Faces.find(face);
  return it == m_Faces.end() ? CVec3D(0, 0, 1) : it->second.normal;
}

CBox3D CAssignableVisDataCache::GetFaceBoundingBox(long face) const {
  auto it = m_Faces.find(face);
  return it == m_Faces.end() ? CBox3D() : it->second.box;
}

// Builds the map key for an endpoint: id 7, index 2 and a true flag give "7:2:1". SetLineEndpoint
// and GetLineEndpoint both go through here, so their keys agree.
AString CAssignableVisDataCache::FormatLineEndpointName(long id, int index, bool flag) {
  char text[80];
  std::snprintf(text, sizeof text, "%d:%d:%d", static_cast<int>(id), index, flag ? 1 : 0);
  return AString(text);
}

// Reverses FormatLineEndpointName. Only the number of parts is checked: text without digits reads
// as 0, so "7::1" gives index 0, and a flag other than 1 reads as false. With a wrong number of
// parts the outputs are left untouched.
bool CAssignableVisDataCache::UnFormatLineEndpointName(const AString& key, long& id, int& index, bool& flag) {
  std::vector<std::string> parts(1);
  for (char c : key.ToUtf8()) {
    if (c == ':') parts.emplace_back();
    else parts.back() += c;
  }
  if (parts.size() != 3) return false;
  id = std::strtol(parts[0].c_str(), nullptr, 10);
  index = static_cast<int>(std::strtol(parts[1].c_str(), nullptr, 10));
  flag = std::strtol(parts[2].c_str(), nullptr, 10) == 1;
  return true;
}

void CAssignableVisDataCache::SetLineEndpoint(const CPos3D& p, long id, int index, bool flag) {
  m_LineEndpoints[FormatLineEndpointName(id, index, flag)] = p;
}

CPos3D CAssignableVisDataCache::GetLineEndpoint(long id, int index, bool flag) const {
  // Uses find, not operator[], so asking for an unknown endpoint adds no entry to the map.
  auto it = m_LineEndpoints.find(FormatLineEndpointName(id, index, flag));
  return it == m_LineEndpoints.end() ? CPos3D() : it->second;
}

// ---- CAssignableVisualization: colours

const float CAssignableVisualization::k_red[3] = {0.8f, 0.2f, 0.2f};
const float CAssignableVisualization::k_green[3] = {0.f, 1.f, 0.f};
const float CAssignableVisualization::k_blue[3] = {0.2f, 0.2f, 0.8f};
const float CAssignableVisualization::k_white[3] = {1.f, 1.f, 1.f};
const float CAssignableVisualization::k_grey[3] = {0.486f, 0.569f, 0.686f};
const float CAssignableVisualization::k_black[3] = {0.f, 0.f, 0.f};
// These three are static: setting one changes the colour for every visualization object, not just
// the caller's.
float CAssignableVisualization::mTextColor[3] = {0.f, 0.f, 0.f};
float CAssignableVisualization::mLineColor[3] = {0.f, 0.f, 0.f};
float CAssignableVisualization::mFaceColor[3] = {0.f, 0.f, 0.f};

void CAssignableVisualization::SetTextColor(const float* rgb) { std::copy(rgb, rgb + 3, mTextColor); }
void CAssignableVisualization::SetLineColor(const float* rgb) { std::copy(rgb, rgb + 3, mLineColor); }
void CAssignableVisualization::SetFaceColor(const float* rgb) { std::copy(rgb, rgb + 3, mFaceColor); }

// ---- CAssignableVisualization: the temporary assignment

CAssignableVisualization::CAssignableVisualization() = default;

CAssignableVisualization::CAssignableVisualization(CAssignableModule* module) : m_Module(module) {}

// The order matters. The drawing is taken out of the editor while the UI object still exists, and
// the UI object goes before the assignable it was built to point to. The module is used here, so
// it must outlive this object.
CAssignableVisualization::~CAssignableVisualization() {
  if (m_UI && m_Module)
    if (IEditor3D* editor = m_Module->GetEditor3D()) editor->RemoveDrawing(m_UI.get(), 0, 1);
  m_UI.reset();
  m_Assignable.reset();
}

// Works on a clone, so the caller keeps its own list. The assignable and its UI object are created
// on the first call and reused afterwards, which means the drawing is registered with the editor
// only once and later calls just swap the contents.
void CAssignableVisualization::SetAssignmentToVisualize(const CEntityIDList& list, const AString& name) {
  if (!m_Assignable) m_Assignable = std::make_unique<CAssignable>(list.Clone().release());
  else m_Assignable->SetAssignment(list.Clone().release());
  m_Assignable->SetName(name);
  if (!m_UI) {
    m_UI = std::make_unique<CUIAssignable>(m_Assignable.get(), m_Module);
    if (m_Module)
      if (IEditor3D* editor = m_Module->GetEditor3D()) editor->AddDrawing(m_UI.get(), 0, 1, 1);
  }
  // A null command forces the clear, since no command describes this change of assignment; only
  // then is the redraw requested.
  m_UI->ClearVisCacheIfNeeded(nullptr);
  m_UI->RefreshVisualization();
}

// ---- CAssignableVisualization: drawing

void CAssignableVisualization::SetColor(IDraw3DDevice* device, const float* rgb) {
  if (device) device->GetDrawFun().Color(rgb);
}

// True only when both parameters lie within 0.001 of an end of the 0 to 1 range: (0.0005, 0.9995)
// is a corner, (0.0005, 0.5) is merely on a side.
bool CAssignableVisualization::IsCorner(double u, double v) {
  return (u < 0.001 || u > 0.999) && (v < 0.001 || v > 0.999);
}

// Averages the three extents, so a flat box still has a size: 2 by 4 by 0 gives 2.
double CAssignableVisualization::GetAverageSideOfBoundingBox(const CPos3D& min, const CPos3D& max) {
  const CVec3D d = max - min;
  return (std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z)) / 3;
}

void CAssignableVisualization::GetTextureCounts(double uRange, double vRange, double repeat, double& cu,
                                                double& cv) {
  cu = std::fabs(uRange) * repeat;
  cv = std::fabs(vRange) * repeat;
  // A degenerate or unknown range has nothing to scale by: one repeat.
  if (!(std::isfinite(cu) && cu > 0)) cu = 1;
  if (!(std::isfinite(cv) && cv > 0)) cv = 1;
  // Lifting the smaller count to 1 scales the other by the same factor and so keeps their ratio:
  // 0.5 by 2 becomes 1 by 4. The upper limit of 10 below works the same way.
  if (cu < 1) {
    cv /= cu;
    cu = 1;
  }
  if (cv < 1) {
    cu /= cv;
    cv = 1;
  }
  if (cu > 10) {
    cv *= 10 / cu;
    cu = 10;
  }
  if (cv > 10) {
    cu *= 10 / cv;
    cv = 10;
  }
  // A very uneven pair cannot keep its ratio within 1 to 10: 40 by 2 is scaled to 10 by 0.5 above,
  // and the 0.5 is raised to 1 here.
  cu = std::clamp(cu, 1.0, 10.0);
  cv = std::clamp(cv, 1.0, 10.0);
}

namespace {

// Writes uv only on success. Callers rely on this to keep the previous parameters when the search
// fails or returns a value that is not finite.
bool ParamsAt(const IFace& face, const CPos3D& p, std::array<double, 2>& uv) {
  CPos3D nearest;
  double u = 0, v = 0;
  if (!face.GetNearestPoint(p, nearest, u, v) || !std::isfinite(u) || !std::isfinite(v)) return false;
  uv = {u, v};
  return true;
}

CPos3D Mid(const CPos3D& a, const CPos3D& b) { return CPos3D((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2); }

}  // namespace

void CAssignableVisualization::PrepareTriangleParams(const IFace& face, std::array<CPos3D, 3>& points,
                                                     std::array<std::array<double, 2>, 3>& uv) {
  // A vertex on a corner of the parameter box can read as any of the box's
  // corners: step it into the triangle and read it again.
  for (int k = 0; k < 3; ++k) {
    if (!IsCorner(uv[k][0], uv[k][1])) continue;
    const int n = (k + 1) % 3;
    // The step is one ten-thousandth of the way to the next vertex. The moved point replaces the
    // original in the caller's array, so it is also the one drawn.
    const CPos3D& next = points[n];
    points[k] = CPos3D(0.9999 * points[k].x + 0.0001 * next.x, 0.9999 * points[k].y + 0.0001 * next.y,
                       0.9999 * points[k].z + 0.0001 * next.z);
    // The moved point lies next to the corner: search its parameters there
    // (a plane's parameters are affine: they move as the point does).
    double u = 0, v = 0;
    const double uGuess = 0.9999 * uv[k][0] + 0.0001 * uv[n][0], vGuess = 0.9999 * uv[k][1] + 0.0001 * uv[n][1];
    // A plane takes the interpolated guess as it stands, a face without the near search is
    // searched as a whole, and the rest search from the guess. If a search fails, the old corner
    // parameters remain.
    const auto* near = dynamic_cast<const IFaceParamsNear*>(&face);
    if (face.GetSurfaceKind() == SurfaceKind::Plane) uv[k] = {uGuess, vGuess};
    else if (!near) ParamsAt(face, points[k], uv[k]);
    else if (near->GetParamsNear(points[k], uGuess, vGuess, u, v) &&
             std::isfinite(u) && std::isfinite(v))
      uv[k] = {u, v};
  }
  // A vertex more than half a period from the first whose edge midpoint lies
  // outside the two is across the seam: unwrap it next to the first. Only a
  // parameter that runs round the surface has a seam.
  bool periodic[2] = {true, true};
  // A face that cannot report its periodicity keeps both directions marked periodic, and the
  // midpoint test below decides alone.
  if (const auto* near = dynamic_cast<const IFaceParamsNear*>(&face)) near->GetPeriodicity(periodic[0], periodic[1]);
  for (int k = 1; k < 3; ++k) {
    std::array<double, 2> mid{};
    bool haveMid = false;
    for (int p = 0; p < 2; ++p) {
      const double p0 = uv[0][p];
      double& pk = uv[k][p];
      if (!periodic[p] || std::fabs(p0 - pk) < 0.5) continue;
      if (!haveMid) {
        mid = uv[k];
        // Found at most once per vertex and only when a parameter is suspect, since it costs a
        // surface search. If it fails, the vertex keeps its parameters.
        if (!ParamsAt(face, Mid(points[0], points[k]), mid)) break;
        haveMid = true;
      }
      const double m = mid[p];
      // The product is negative when the midpoint lies outside the two values. With p0 = 0.95, pk
      // = 0.05 and m = 0.98, pk becomes 1.05; with p0 = 0.05, pk = 0.95 and m = 0.02, adding 1
      // would land 1.9 away, so pk becomes -0.05. A midpoint between the two, such as 0.5, changes
      // nothing.
      if ((p0 - m) * (m - pk) < 0) pk = std::fabs(pk + 1 - p0) <= 1 ? pk + 1 : pk - 1;
    }
  }
}

void CAssignableVisualization::DrawPolylineRuns(vgl_DrawFun& draw, const std::vector<CPos3D>& points) {
  constexpr size_t kRun = 1024;
  std::vector<std::array<float, 3>> run;
  run.reserve(kRun);
  for (size_t first = 0; first < points.size(); first += kRun) {
    const size_t last = std::min(points.size(), first + kRun);
    run.clear();
    for (size_t i = first; i < last; ++i)
      run.push_back({static_cast<float>(points[i].x), static_cast<float>(points[i].y), static_cast<float>(points[i].z)});
    draw.PolyLine(static_cast<int>(run.size()), reinterpret_cast<const float(*)[3]>(run.data()));
  }
}

namespace {

IGeometryModel* ModelOf(IGeometry3D* geometry, const VariableValues* values) {
  IGeometryManager* manager = geometry ? geometry->GetGeometryManager() : nullptr;
  return manager ? manager->GetGeometryModel(values) : nullptr;
}

// The display tolerances: (0, 15) filled in by the model.
CFacetTolerances DisplayTolerances(const IGeometryModel& model) {
  CFacetTolerances tol(0, 15);
  model.GetFacetTolerances(tol.SurfaceTol, tol.NormalTol);
  return tol;
}

bool IsFinite(const CPos3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

// Faces that are missing or fail to facet are skipped and the rest are still drawn. Texture
// coordinates are the surface parameters times the repeat counts for that face, so a parameter of
// 0.5 with a count of 4 maps to 2.
void CAssignableVisualization::DrawFacesWithTexture(int texture, double repeat, const float* rgb,
                                                    const std::vector<std::int32_t>& faces, vgl_DList* list,
                                                    IGeometry3D* geometry, const VariableValues* values) {
  IGeometryModel* model = ModelOf(geometry, values);
  if (!list || !model) return;
  vgl_DrawFun draw(list);
  draw.Color(rgb);
  // Stays in force for all the faces written below; the last statement of the function puts the
  // full range back.
  draw.DepthRange(0, 0.99998f);
  const CFacetTolerances tol = DisplayTolerances(*model);
  std::vector<CTriangle*> triangles;
  std::vector<double> params;
  for (std::int32_t id : faces) {
    KernelRef_T<IFace> face = model->GetFace(id);
    if (face.IsNull()) continue;
    triangles.clear();
    params.clear();
    if (!face->FacetWithParams(tol.SurfaceTol, tol.NormalTol, triangles, params)) {
      // The triangles belong to this function even when faceting fails, as some may have been
      // added by then. The next face clears only the vector of pointers.
      for (CTriangle* t : triangles) delete t;
      continue;
    }
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    face->GetParamRange(u0, u1, v0, v1);
    double cu = 1, cv = 1;
    GetTextureCounts(u1 - u0, v1 - v0, repeat, cu, cv);
    for (size_t t = 0; t < triangles.size(); ++t) {
      const CTriangle& tri = *triangles[t];
      std::array<CPos3D, 3> p{*tri.GetVertex1(), *tri.GetVertex2(), *tri.GetVertex3()};
      std::array<std::array<double, 2>, 3> uv{};
      // Each triangle has six values, u and v per vertex: for t = 1 and k = 2 they are at 10 and
      // 11.
      for (int k = 0; k < 3; ++k) uv[k] = {params[6 * t + 2 * k], params[6 * t + 2 * k + 1]};
      PrepareTriangleParams(*face, p, uv);
      // Skips drawing only; the triangle is still deleted after the loop.
      if (!IsFinite(p[0]) || !IsFinite(p[1]) || !IsFinite(p[2])) continue;
      float pts[3][3];
      float tex[6];
      for (int k = 0; k < 3; ++k) {
        pts[k][0] = static_cast<float>(p[k].x);
        pts[k][1] = static_cast<float>(p[k].y);
        pts[k][2] = static_cast<float>(p[k].z);
        tex[2 * k] = static_cast<float>(uv[k][0] * cu);
        tex[2 * k + 1] = static_cast<float>(uv[k][1] * cv);
      }
      draw.Texture(texture);
      draw.Polygon(0, 3, pts, 8, tex);
      // Switched off after each triangle so that whatever follows in the list is not textured by
      // accident.
      draw.Texture(0);
    }
    for (CTriangle* tri : triangles) delete tri;
  }
  draw.DepthRange(0, 1);
}

void CAssignableVisualization::DrawEdges(const std::vector<std::int32_t>& edges, const float* rgb, double width,
                                         vgl_DList* list, IGeometry3D* geometry, const VariableValues* values) {
  if (edges.empty()) return;
  IGeometryModel* model = ModelOf(geometry, values);
  if (!list || !model) return;
  vgl_DrawFun draw(list);
  draw.Color(rgb);
  // The width is cut to a whole number: 2.9 is drawn as 2.
  draw.LineWidth(static_cast<int>(width));
  const CFacetTolerances tol = DisplayTolerances(*model);
  std::vector<CPos3D> points;
  for (std::int32_t id : edges) {
    KernelRef_T<IEdge> edge = model->GetEdge(id);
    if (edge.IsNull()) continue;
    points.clear();
    if (!edge->Discretize(tol.SurfaceTol, tol.NormalTol, points)) continue;
    // Dropping bad points lets the remaining ones join up, so a single unusable point does not
    // lose the whole edge.
    points.erase(std::remove_if(points.begin(), points.end(), [](const CPos3D& p) { return !IsFinite(p); }),
                 points.end());
    DrawPolylineRuns(draw, points);
  }
}

// Places the label beside the first edge or at the centre of the first face, depending on the
// cache's mode. It is left out when the item is small compared with the size measure at that spot
// or, unless always is set, when none of its faces is turned towards the viewer.
void CAssignableVisualization::DrawName3D(IDraw3DDevice* device, const CAssignableVisDataCache& cache,
                                          const AString& name, bool colorFlag, bool always) {
  if (!device) return;
  CPos3D position;
  std::vector<long> faces;
  double s = 0;
  CBox3D box;
  if (cache.GetInEdgeMode()) {
    position = cache.GetFirstEdgeBeginPt();
    s = device->GetSizeMeasure(position);
    // Beside the edge by a fixed screen amount, wherever the edge lies.
    position = position + CVec3D(0.1 * s, 0.1 * s, 0.1 * s);
    faces = cache.GetFacesAttachedToFirstEdge();
    box = cache.GetFirstEdgeBoundingBox();
  } else {
    position = cache.GetFaceCenter(cache.GetFirstFace());
    faces = {cache.GetFirstFace()};
    s = device->GetSizeMeasure(position);
    box = cache.GetFaceBoundingBox(cache.GetFirstFace());
  }
  // A missing face or edge has no box and no place for a label.
  if (box.IsEmpty() || !IsFinite(position)) return;
  // With a size measure of 3, a box of 2 by 4 by 0 averages 2 and gets no label.
  if (GetAverageSideOfBoundingBox(box.GetMin(), box.GetMax()) < s) return;
  if (!always) {
    const CVec3D d = device->GetViewDirection(CVec3D(0, 0, 1));
    // A negative product means the normal points against the view direction. In edge mode one such
    // face among those attached to the edge is enough.
    const bool facing = std::any_of(faces.begin(), faces.end(), [&](long f) {
      return d.Dot(cache.GetFaceNormal(f)) < 0;
    });
    if (!facing) return;
  }
  SetColor(device, colorFlag ? k_black : mTextColor);
  device->GetDrawFun().DepthRange(0, 0.9f);
  device->DrawText(position, name);
  device->GetDrawFun().DepthRange(0, 1);
}

void CAssignableVisualization::DrawNormal3D(IDraw3DDevice* device, const CAssignableVisDataCache& cache, long face,
                                            bool selected) {
  if (!device) return;
  SetColor(device, selected ? k_red : mLineColor);
  device->DrawVectorArrow(cache.GetFaceCenter(face), cache.GetFaceNormal(face), {1, 2.5, 0.25, 0.5, 1, 1, 0});
}

// Draws an arrow from start towards end and a label near it. A positive length is counted in size
// measures at the start point and replaces the real distance; otherwise the arrow reaches end
// itself. An arrowMode of -1 draws it from tip to start.
void CAssignableVisualization::DrawLabeledLine(IDraw3DDevice* device, const CAssignableVisDataCache& cache, long face,
                                               const CPos3D& start, const CPos3D& end, const AString& label,
                                               bool selected, double length, int arrowMode) {
  if (!device) return;
  SetColor(device, selected ? k_red : mLineColor);
  const CVec3D D = end - start;
  const double dLength = D.Length();
  if (!(dLength > 0) || !std::isfinite(dLength) || !IsFinite(start)) {
    // No direction: nothing to point along and no side to put a label on.
    static bool silenced = false;
    // The flag is static, so its state is shared by all calls rather than kept per line.
    ProcessAssertFailure_G("AssignableVisualization", __LINE__, "line length > 0", &silenced);
    return;
  }
  const CVec3D dir = D * (1 / dLength);
  const double s = device->GetSizeMeasure(start);
  CPos3D tip = end;
  // With length 2 and a size measure of 0.5, the tip lies 1 unit from start, however far away end
  // is.
  if (length > 0) tip = start + dir * (length * s);
  if (arrowMode == -1) device->DrawArrow(tip, start, 1, {0.35, 0.7, 1, 1, 0});
  else device->DrawArrow(start, tip, arrowMode, {0.35, 0.7, 1, 1, 0});

  const CVec3D n = cache.GetFaceNormal(face);
  CVec3D side = D.Cross(n);
  // The cross product vanishes when the line runs along the face normal, as with a line drawn
  // straight out of the face; the x axis then stands in, because a zero vector has no direction to
  // normalize.
  side = side.IsZero() ? CVec3D(1, 0, 0) : side.Normalized();
  CPos3D position;
  double s2 = 0;
  if (face == id::invalidID) {
    s2 = device->GetSizeMeasure(tip);
    position = tip + CVec3D(0.1 * s2, 0.1 * s2, 0.1 * s2);
  } else {
    // For a line on a face the label sits a fifth of the way from start to end, lifted off the
    // face and moved sideways so that it does not cover the line. Without a face it goes beside
    // the tip.
    const CPos3D m = start + D * 0.2;
    s2 = device->GetSizeMeasure(m);
    position = m + n * (0.1 * s2) + side * (0.25 * s2);
  }
  // Short lines lose their label only when drawn at real length: with s2 = 1, a line of 0.4 goes
  // unlabelled. A positive length sets the arrow's size by the size measure, so that limit does
  // not apply.
  if ((length <= 0 && dLength < 0.5 * s2) || label.empty()) return;
  SetColor(device, selected ? k_black : mTextColor);
  device->DrawText(position, label);
}

// ---- CAssignableFrame

CAssignableFrame::CAssignableFrame(CUIAssignable* ui, const VariableValues& values)
    : m_UI(ui), m_Values(std::make_unique<VariableValues>(values)) {
  // The cache is filled once, here, from the frame's own copy of the values, so later changes to
  // the caller's values do not reach it.
  if (m_UI) m_UI->RefreshVisCache(m_Cache, m_Values.get());
}

CAssignableFrame::~CAssignableFrame() = default;

bool CAssignableFrame::RefreshFrame(IDraw3DDevice* device, IView3DContext* view, bool annotationPass) {
  if (!m_UI) return true;
  CTransf3D t;
  // Remembered so that the pop below happens exactly when a push did; an unmatched one would upset
  // the transforms of whatever is drawn next. Without a device the transform is not even asked
  // for, though DoRefresh still runs.
  const bool pushed = device && m_UI->GetObjectTransform(view, t);
  if (pushed) device->PushTransform(ToMatrix4(t));
  m_UI->DoRefresh(device, view, annotationPass, m_Cache);
  if (pushed) device->PopTransform();
  return true;
}

// Ends the cached display list and marks the cache for refresh; the frame object itself is not
// destroyed.
void CAssignableFrame::Delete() { m_Cache.ClearData(); }
