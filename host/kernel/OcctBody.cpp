// Bodies on Open CASCADE: topology numbering, IDs through history, and the
// face, edge, vertex, loop and coedge handles.
#include "host/kernel/OcctModel.hxx"

#include "host/kernel/FaceParams.h"

#include "host/kernel/Triangle.h"
#include "host/plinth/Assert.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Surface.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_ConstructionError.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace hostkernel {

gp_Trsf ToOcc(const CTransf3D& t) {
  gp_Trsf r;
  r.SetValues(t.r00, t.r01, t.r02, t.tx, t.r10, t.r11, t.r12, t.ty, t.r20, t.r21, t.r22, t.tz);
  return r;
}

// ---------------------------------------------------------------- leases

void LeaseOut(CKernelState& state, CLeasable* obj) { state.leases.emplace(obj, std::unique_ptr<CLeasable>(obj)); }

bool ReturnLease(CKernelState& state, CLeasable* obj) {
  auto it = state.leases.find(obj);
  if (it == state.leases.end()) return false;
  // The object may hold the last reference to `state`: nothing touches the
  // state once it is destroyed, at the end of this function.
  std::unique_ptr<CLeasable> owned = std::move(it->second);
  // The pointer has left the map entry before the entry goes, so erasing does not run the object's
  // destructor while the map is still at work; that destructor could free the state and this very
  // map.
  state.leases.erase(it);
  return true;
}

// ---------------------------------------------------------------- body data

namespace {

// Sorts a shape into one kind of body, trying solids first, then faces, then edges, and keeps only
// the parts of that kind: loose faces beside a solid are dropped. A shape with none of these, such
// as a lone vertex, comes back unchanged as k_UnknownBody.
TopoDS_Shape Normalise(const TopoDS_Shape& in, BodyKind& kind) {
  kind = k_UnknownBody;
  if (in.IsNull()) return in;
  BRep_Builder b;
  TopoDS_Compound c;
  b.MakeCompound(c);
  if (TopExp_Explorer(in, TopAbs_SOLID).More()) {
    kind = k_SolidBody;
    if (in.ShapeType() == TopAbs_SOLID) return in;
    for (TopExp_Explorer e(in, TopAbs_SOLID); e.More(); e.Next()) b.Add(c, e.Current());
    return c;
  }
  if (TopExp_Explorer(in, TopAbs_FACE).More()) {
    kind = k_SheetBody;
    for (TopExp_Explorer e(in, TopAbs_SHELL); e.More(); e.Next()) b.Add(c, e.Current());
    // The third argument skips faces that already lie in a shell. Each loose face gets a shell of
    // its own, so two loose faces count as two shells, and later as two lumps.
    for (TopExp_Explorer e(in, TopAbs_FACE, TopAbs_SHELL); e.More(); e.Next()) {
      TopoDS_Shell sh;
      b.MakeShell(sh);
      b.Add(sh, e.Current());
      b.Add(c, sh);
    }
    return c;
  }
  if (TopExp_Explorer(in, TopAbs_EDGE).More()) {
    kind = k_WireBody;
    for (TopExp_Explorer e(in, TopAbs_WIRE); e.More(); e.Next()) b.Add(c, e.Current());
    for (TopExp_Explorer e(in, TopAbs_EDGE, TopAbs_WIRE); e.More(); e.Next()) {
      TopoDS_Wire w;
      b.MakeWire(w);
      b.Add(w, e.Current());
      b.Add(c, w);
    }
    return c;
  }
  return in;
}

// The edges of a wire in order; as stored when the explorer cannot order them.
std::vector<TopoDS_Edge> WireEdges(const TopoDS_Wire& w, const TopoDS_Face* f) {
  std::vector<TopoDS_Edge> out;
  int n = 0;
  for (TopoDS_Iterator it(w); it.More(); it.Next()) ++n;
  if (f) {
    for (BRepTools_WireExplorer we(w, *f); we.More(); we.Next()) out.push_back(we.Current());
  } else {
    for (BRepTools_WireExplorer we(w); we.More(); we.Next()) out.push_back(we.Current());
  }
  // The wire explorer stops where it finds no connected next edge. If it gives 2 of 4 stored
  // edges, the partial list is dropped and all 4 are taken in stored order, so that no edge ends
  // up without a coedge.
  if (static_cast<int>(out.size()) != n) {
    out.clear();
    for (TopoDS_Iterator it(w); it.More(); it.Next()) {
      TopoDS_Edge e = TopoDS::Edge(it.Value());
      if (w.Orientation() == TopAbs_REVERSED) e.Reverse();
      out.push_back(e);
    }
  }
  return out;
}

}  // namespace

// Numbers the topology once: the shape maps count from 1, while the ID vectors, loops and coedges
// count from 0. Face, edge and vertex IDs start invalid and wait for one of the functions below to
// copy, carry or assign them. A null shape leaves the maps empty.
CBodyData::CBodyData(const TopoDS_Shape& in, KernelStatePtr kernelState) : state(std::move(kernelState)) {
  shape = Normalise(in, kind);
  if (shape.IsNull()) return;
  TopExp::MapShapes(shape, TopAbs_FACE, faceMap);
  TopExp::MapShapes(shape, TopAbs_EDGE, edgeMap);
  TopExp::MapShapes(shape, TopAbs_VERTEX, vertexMap);
  // Every new body passes here. One with a coordinate that is not a number or
  // lies far outside any model (a damaged stored value, a division by zero in
  // a script) is refused: the Boolean operations never end on such geometry.
  for (int i = 1; i <= vertexMap.Extent(); ++i) {
    const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(vertexMap(i)));
    // Written as a negated <=, the test also catches NaN, for which a plain > would be false. The
    // exception leaves the constructor, so no half-made body remains.
    for (const double c : {p.X(), p.Y(), p.Z()})
      if (!(std::fabs(c) <= k_ModelExtent))
        throw Standard_ConstructionError("the body has a point that is not a number or lies beyond 1e9 from the origin");
  }
  faceIDs.assign(faceMap.Extent(), id::invalidID);
  edgeIDs.assign(edgeMap.Extent(), id::invalidID);
  vertexIDs.assign(vertexMap.Extent(), id::invalidID);
  // A seam edge meets its one face twice, so a face can stand twice in an edge's list; readers
  // must drop the repeats.
  TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);

  TopTools_IndexedMapOfShape solidMap, shellMap;
  TopExp::MapShapes(shape, TopAbs_SOLID, solidMap);
  TopExp::MapShapes(shape, TopAbs_SHELL, shellMap);
  if (kind == k_SolidBody) {
    // Lumps and shells differ for a solid with a closed inner void: one lump, two shells. In a
    // sheet body each shell counts as a lump.
    lumps = solidMap.Extent();
    shells = shellMap.Extent();
  } else if (kind == k_SheetBody) {
    lumps = shells = shellMap.Extent();
  }

  faceLoops.resize(faceMap.Extent());
  for (int fi = 0; fi < faceMap.Extent(); ++fi) {
    const TopoDS_Face f = Face(fi);
    const TopoDS_Wire outer = BRepTools::OuterWire(f);
    std::vector<TopoDS_Wire> wires;
    for (TopoDS_Iterator it(f); it.More(); it.Next())
      if (it.Value().ShapeType() == TopAbs_WIRE) wires.push_back(TopoDS::Wire(it.Value()));
    // Brings the outer wire to the front and keeps the others in stored order. IsSame ignores
    // orientation, so the outer wire is found whichever way it is stored.
    std::stable_partition(wires.begin(), wires.end(), [&](const TopoDS_Wire& w) { return w.IsSame(outer); });
    for (const TopoDS_Wire& w : wires) {
      CLoopRec loop;
      loop.face = fi;
      loop.wire = w;
      loop.outer = w.IsSame(outer);
      const int li = static_cast<int>(loops.size());
      for (const TopoDS_Edge& e : WireEdges(w, &f)) {
        CCoEdgeRec ce;
        ce.loop = li;
        ce.edge = e;
        // The map lookup ignores orientation, so both uses of a seam edge give the same edgeIndex.
        // The side of a full cylinder has 3 edges but 4 coedges, as its seam is run up and down.
        ce.edgeIndex = edgeMap.FindIndex(e) - 1;
        loop.coedges.push_back(static_cast<int>(coedges.size()));
        coedges.push_back(ce);
      }
      faceLoops[fi].push_back(li);
      loops.push_back(std::move(loop));
    }
  }
  // Free wires are recorded for wire bodies only. Their coedges set freeWire instead of loop, and
  // later code tells the two kinds apart by which index is not negative.
  if (kind == k_WireBody) {
    for (TopExp_Explorer e(shape, TopAbs_WIRE); e.More(); e.Next()) {
      const TopoDS_Wire w = TopoDS::Wire(e.Current());
      const int wi = static_cast<int>(freeWires.size());
      freeWires.push_back(w);
      for (const TopoDS_Edge& edge : WireEdges(w, nullptr)) {
        CCoEdgeRec ce;
        ce.freeWire = wi;
        ce.edge = edge;
        ce.edgeIndex = edgeMap.FindIndex(edge) - 1;
        coedges.push_back(ce);
      }
    }
  }
}

CKernelTopologyCounts CBodyData::Counts() const {
  CKernelTopologyCounts c;
  c.lumps = lumps;
  c.wires = static_cast<int>(freeWires.size());
  c.shells = shells;
  c.faces = faceMap.Extent();
  c.loops = static_cast<int>(loops.size());
  c.edges = edgeMap.Extent();
  c.coedges = static_cast<int>(coedges.size());
  c.vertices = vertexMap.Extent();
  return c;
}

// Indices here are zero-based and the map's are not: Face(0) reads key 1. The face keeps the
// orientation it had in the body, on which the normals depend.
TopoDS_Face CBodyData::Face(int i) const { return TopoDS::Face(faceMap.FindKey(i + 1)); }
TopoDS_Edge CBodyData::Edge(int i) const {
  // Forward in every case, so start, end and parameter run with the curve and not with the face
  // that happened to list the edge first; the direction within a loop belongs to the coedge.
  return TopoDS::Edge(edgeMap.FindKey(i + 1).Oriented(TopAbs_FORWARD));
}
TopoDS_Shape CBodyData::Vertex(int i) const { return vertexMap.FindKey(i + 1); }

// Fills only the IDs still invalid, so it can run after copying or carrying without changing what
// those set. Without body, the body's own ID is left alone. The generation advances even if
// nothing was missing.
void CBodyData::AssignFreshIDs(CIdServer& ids, bool body) {
  if (body && id == id::invalidID) id = ids.New();
  for (auto* v : {&faceIDs, &edgeIDs, &vertexIDs})
    for (auto& x : *v)
      if (x == id::invalidID) x = ids.New();
  for (auto& l : loops)
    if (l.id == id::invalidID) l.id = ids.New();
  for (auto& c : coedges)
    if (c.id == id::invalidID) c.id = ids.New();
  ++state->generation;
}

bool CBodyData::CopyIDsByIndex(const CBodyData& from) {
  // Equal counts are all that is checked; the caller must know that both bodies list their
  // topology in the same order. On false nothing has been changed. The body's own ID is not
  // copied.
  if (!(Counts() == from.Counts())) return false;
  faceIDs = from.faceIDs;
  edgeIDs = from.edgeIDs;
  vertexIDs = from.vertexIDs;
  for (size_t i = 0; i < loops.size(); ++i) loops[i].id = from.loops[i].id;
  for (size_t i = 0; i < coedges.size(); ++i) coedges[i].id = from.coedges[i].id;
  ++state->generation;
  return true;
}

// Matches by shared topology instead of by position: a face, edge or vertex gets an ID only if the
// very same one occurs in the other body. Whatever finds no match keeps the ID it had, so new
// parts stay invalid for AssignFreshIDs.
void CBodyData::CopyIDsByShape(const CBodyData& from) {
  auto copy = [](const TopTools_IndexedMapOfShape& toMap, std::vector<std::int32_t>& toIDs,
                 const TopTools_IndexedMapOfShape& fromMap, const std::vector<std::int32_t>& fromIDs) {
    for (int i = 1; i <= toMap.Extent(); ++i)
      if (const int k = fromMap.FindIndex(toMap(i)); k > 0) toIDs[i - 1] = fromIDs[k - 1];
  };
  copy(faceMap, faceIDs, from.faceMap, from.faceIDs);
  copy(edgeMap, edgeIDs, from.edgeMap, from.edgeIDs);
  copy(vertexMap, vertexIDs, from.vertexMap, from.vertexIDs);
  for (auto& l : loops)
    for (const auto& fl : from.loops)
      if (fl.wire.IsSame(l.wire)) l.id = fl.id;
  for (auto& c : coedges) {
    for (const auto& fc : from.coedges) {
      // IsEqual compares orientation too, which separates the two uses of a seam edge. The loop or
      // free wire must match as well, since neighbouring faces share their edges.
      if (!fc.edge.IsEqual(c.edge)) continue;
      const bool sameLoop = (c.loop >= 0 && fc.loop >= 0 && loops[c.loop].wire.IsSame(from.loops[fc.loop].wire)) ||
                            (c.freeWire >= 0 && fc.freeWire >= 0 &&
                             freeWires[c.freeWire].IsSame(from.freeWires[fc.freeWire]));
      if (sameLoop) {
        c.id = fc.id;
        break;
      }
    }
  }
  ++state->generation;
}

// The order matters: faces and edges get their IDs first, because coedges and loops are matched by
// face and edge ID, and fresh IDs come last for whatever found no predecessor. An ID that this
// body already has is kept throughout.
void CBodyData::CarryIDs(const CBodyData& from, const BRepTools_History* history, CIdServer& ids,
                         CKernelIDMap* map) {
  if (id == id::invalidID) id = from.id;
  // Faces, edges and vertices: the first image (in this body's order) keeps the ID.
  auto carry = [&](const TopTools_IndexedMapOfShape& oldMap, const std::vector<std::int32_t>& oldIDs,
                   const TopTools_IndexedMapOfShape& newMap, std::vector<std::int32_t>& newIDs,
                   std::map<std::int32_t, std::int32_t>* idMap, std::map<std::int32_t, std::vector<std::int32_t>>* split) {
    // The old shapes are walked in their own order, so when two of them merge into one, the first
    // claims the new shape. If faces 7 and 9 become one, it keeps 7, and the map sends both 7 and
    // 9 to 7.
    for (int i = 1; i <= oldMap.Extent(); ++i) {
      const std::int32_t oldID = oldIDs[i - 1];
      if (oldID == id::invalidID) continue;
      const TopoDS_Shape& s = oldMap(i);
      std::vector<int> images;
      auto addImage = [&](const TopoDS_Shape& img) {
        if (const int k = newMap.FindIndex(img); k > 0) images.push_back(k - 1);
      };
      if (history && history->IsRemoved(s)) {
        // gone
      } else if (history && !history->Modified(s).IsEmpty()) {
        for (TopTools_ListIteratorOfListOfShape it(history->Modified(s)); it.More(); it.Next()) addImage(it.Value());
      } else {
        // Without a history, or with one that reports no change, the shape stands for itself; it
        // finds a place only if the new body still contains it.
        addImage(s);
      }
      // Sorting by index makes the heir depend on this body's order and not on the order of the
      // history's list; a repeated image would otherwise count as a split.
      std::sort(images.begin(), images.end());
      images.erase(std::unique(images.begin(), images.end()), images.end());
      std::vector<std::int32_t> pieceIDs;
      for (int k : images) {
        // If face 7 is split into indices 5 and 2, index 2 keeps 7 and index 5 gets a fresh ID,
        // say 31; the split map then holds 7 with the pieces 7 and 31. An image claimed earlier
        // keeps its ID and is listed with it.
        if (newIDs[k] == id::invalidID) newIDs[k] = pieceIDs.empty() ? oldID : ids.New();
        pieceIDs.push_back(newIDs[k]);
      }
      // A vanished shape is still entered, with the invalid ID, so a lookup can tell gone from
      // never known.
      if (idMap) (*idMap)[oldID] = pieceIDs.empty() ? id::invalidID : pieceIDs.front();
      if (split && pieceIDs.size() > 1) (*split)[oldID] = pieceIDs;
    }
  };
  carry(from.faceMap, from.faceIDs, faceMap, faceIDs, map ? &map->faces : nullptr, map ? &map->splitFaces : nullptr);
  carry(from.edgeMap, from.edgeIDs, edgeMap, edgeIDs, map ? &map->edges : nullptr, map ? &map->splitEdges : nullptr);
  carry(from.vertexMap, from.vertexIDs, vertexMap, vertexIDs, map ? &map->vertices : nullptr, nullptr);

  // Coedges follow (face, edge, direction); loops follow their face and edges.
  std::map<std::tuple<std::int32_t, std::int32_t, bool>, std::int32_t> oldCoedge;
  for (const auto& c : from.coedges) {
    if (c.loop < 0 || c.id == id::invalidID) continue;
    const std::int32_t f = from.faceIDs[from.loops[c.loop].face];
    // The direction is part of the key because a seam edge occurs twice in one face. emplace keeps
    // the first coedge if a key repeats.
    oldCoedge.emplace(std::make_tuple(f, from.edgeIDs[c.edgeIndex], c.edge.Orientation() == TopAbs_REVERSED), c.id);
  }
  std::set<std::int32_t> claimed;
  for (auto& c : coedges) {
    if (c.loop < 0 || c.id != id::invalidID) continue;
    const std::int32_t f = faceIDs[loops[c.loop].face];
    auto it = oldCoedge.find(std::make_tuple(f, edgeIDs[c.edgeIndex], c.edge.Orientation() == TopAbs_REVERSED));
    // The claimed set hands each old ID out once, even if two new coedges yield the same key.
    // Coedges that did not survive get no map entry, unlike faces, edges and vertices.
    if (it != oldCoedge.end() && claimed.insert(it->second).second) {
      c.id = it->second;
      if (map) map->coedges[it->second] = c.id;
    }
  }
  // Free-wire coedges follow their edge.
  std::map<std::int32_t, std::int32_t> oldFreeCoedge;
  for (const auto& c : from.coedges)
    if (c.freeWire >= 0 && c.id != id::invalidID) oldFreeCoedge.emplace(from.edgeIDs[c.edgeIndex], c.id);
  for (auto& c : coedges) {
    if (c.freeWire < 0 || c.id != id::invalidID) continue;
    auto it = oldFreeCoedge.find(edgeIDs[c.edgeIndex]);
    if (it != oldFreeCoedge.end() && claimed.insert(it->second).second) {
      c.id = it->second;
      if (map) map->coedges[it->second] = c.id;
    }
  }
  claimed.clear();
  for (auto& l : loops) {
    if (l.id != id::invalidID) continue;
    const std::int32_t f = faceIDs[l.face];
    std::set<std::int32_t> edges;
    for (int ci : l.coedges) edges.insert(edgeIDs[coedges[ci].edgeIndex]);
    for (const auto& ol : from.loops) {
      if (from.faceIDs[ol.face] != f || ol.id == id::invalidID || claimed.count(ol.id)) continue;
      bool shares = ol.outer == l.outer;
      for (int ci : ol.coedges)
        if (edges.count(from.edgeIDs[from.coedges[ci].edgeIndex])) shares = true;
      if (shares) {
        l.id = ol.id;
        claimed.insert(ol.id);
        if (map) map->loops[ol.id] = l.id;
        break;
      }
    }
  }
  AssignFreshIDs(ids, true);
}

void CBodyData::CollectIDs(std::vector<std::int32_t>& out) const {
  out.push_back(id);
  out.insert(out.end(), faceIDs.begin(), faceIDs.end());
  out.insert(out.end(), edgeIDs.begin(), edgeIDs.end());
  out.insert(out.end(), vertexIDs.begin(), vertexIDs.end());
  for (const auto& l : loops) out.push_back(l.id);
  for (const auto& c : coedges) out.push_back(c.id);
}

// ---------------------------------------------------------------- geometry helpers

bool ShapeBox(const TopoDS_Shape& s, CBox3D& box) {
  if (s.IsNull()) return false;
  Bnd_Box b;
  // The two flags leave out triangulation and tolerances, so the box comes from the exact geometry
  // and does not change once the shape has been meshed.
  BRepBndLib::AddOptimal(s, b, false, false);
  if (b.IsVoid()) return false;
  double x0, y0, z0, x1, y1, z1;
  b.Get(x0, y0, z0, x1, y1, z1);
  box.Set({x0, y0, z0}, {x1, y1, z1});
  return true;
}

void FaceUVBounds(const TopoDS_Face& f, double& u0, double& u1, double& v0, double& v1) {
  BRepTools::UVBounds(f, u0, u1, v0, v1);
}

// Takes the surface's own parameters, not fractions. OCCT gives the normal of the bare surface, so
// a reversed face flips it: (0, 0, 1) becomes (0, 0, -1). Fails where the first derivatives give
// no direction, as at the apex of a cone.
bool FaceNormalAtRaw(const TopoDS_Face& f, double u, double v, gp_Vec& n) {
  BRepAdaptor_Surface s(f);
  BRepLProp_SLProps props(s, u, v, 1, 1e-9);
  if (!props.IsNormalDefined()) return false;
  n = gp_Vec(props.Normal());
  if (f.Orientation() == TopAbs_REVERSED) n.Reverse();
  return true;
}

// Works in two steps: the distance search finds the nearest point on the trimmed face, and
// projecting that point onto the full surface then yields its parameters. un and vn are returned
// as fractions of the face's parameter box.
bool FaceNearestPoint(const TopoDS_Face& f, const gp_Pnt& p, gp_Pnt& q, double& un, double& vn) {
  BRepExtrema_DistShapeShape d(BRepBuilderAPI_MakeVertex(p).Vertex(), f);
  if (!d.IsDone() || d.NbSolution() < 1) return false;
  q = d.PointOnShape2(1);
  double u0, u1, v0, v1;
  FaceUVBounds(f, u0, u1, v0, v1);
  double u = u0, v = v0;
  Handle(Geom_Surface) s = BRep_Tool::Surface(f);
  GeomAPI_ProjectPointOnSurf proj(q, s);
  if (proj.NbPoints() > 0) proj.LowerDistanceParameters(u, v);
  // The projection may answer in another turn of a closed surface. For a face from 5.5 to 7.0 on a
  // cylinder, 0.3 is moved by one period to about 6.583, and un becomes (6.583 - 5.5) / 1.5 =
  // 0.722. The 1e-9 keeps a value on the border from jumping a whole turn.
  if (s->IsUPeriodic()) {
    const double P = s->UPeriod();
    while (u < u0 - 1e-9) u += P;
    while (u > u1 + 1e-9) u -= P;
  }
  if (s->IsVPeriodic()) {
    const double P = s->VPeriod();
    while (v < v0 - 1e-9) v += P;
    while (v > v1 + 1e-9) v -= P;
  }
  // A range of no width gives 0 instead of a division by zero.
  un = u1 > u0 ? (u - u0) / (u1 - u0) : 0;
  vn = v1 > v0 ? (v - v0) / (v1 - v0) : 0;
  return true;
}

double FaceArea(const TopoDS_Face& f) {
  GProp_GProps g;
  BRepGProp::SurfaceProperties(f, g);
  return g.Mass();
}

// Accepts only surfaces stored as planes; a flat spline surface is refused. The normal is turned
// with the face's orientation.
bool FacePlane(const TopoDS_Face& f, CPlane3D& plane) {
  BRepAdaptor_Surface s(f);
  if (s.GetType() != GeomAbs_Plane) return false;
  const gp_Pln pl = s.Plane();
  gp_Vec n(pl.Axis().Direction());
  if (f.Orientation() == TopAbs_REVERSED) n.Reverse();
  plane = CPlane3D(FromOcc(pl.Location()), FromOcc(n));
  return true;
}

// The overlap is found with a Boolean, so the cheap answers come first: a face against itself,
// then boxes that are separate. A failed operation also gives 0, so 0 does not prove that the
// faces lie apart.
double CoincidentArea(const TopoDS_Face& a, const TopoDS_Face& b, double tol) {
  if (a.IsSame(b)) return FaceArea(a);
  CBox3D ba, bb;
  if (!ShapeBox(a, ba) || !ShapeBox(b, bb) || ba.IsSeparate(bb, tol)) return 0;
  BRepAlgoAPI_Common op;
  TopTools_ListOfShape args, tools;
  args.Append(a);
  tools.Append(b);
  op.SetArguments(args);
  op.SetTools(tools);
  op.SetFuzzyValue(tol);
  // Keeps the operation from changing the tolerances of the faces passed in.
  op.SetNonDestructive(true);
  op.Build();
  if (!op.IsDone()) return 0;
  double area = 0;
  for (TopExp_Explorer e(op.Shape(), TopAbs_FACE); e.More(); e.Next()) area += FaceArea(TopoDS::Face(e.Current()));
  return area;
}

bool FacesIntersect(const TopoDS_Face& a, const TopoDS_Face& b, double tol) {
  CBox3D ba, bb;
  if (!ShapeBox(a, ba) || !ShapeBox(b, bb) || ba.IsSeparate(bb, tol)) return false;
  BRepAlgoAPI_Section sec(a, b, false);
  sec.SetNonDestructive(true);
  sec.Build();
  if (!sec.IsDone()) return false;
  double len = 0;
  for (TopExp_Explorer e(sec.Shape(), TopAbs_EDGE); e.More(); e.Next()) {
    GProp_GProps g;
    BRepGProp::LinearProperties(e.Current(), g);
    len += g.Mass();
  }
  // Only the length of the common curves counts: faces that touch in a point give no edge and so
  // no intersection.
  return len > tol;
}

// Appends to out; the new triangles belong to the caller. Nothing has been added when it answers
// false. With params, each triangle adds six numbers, u and v of its three corners in the
// triangle's own order, so both lists stay in step.
bool FacetFace(const TopoDS_Face& f, double surfaceTol, double normalTolDeg, std::vector<CTriangle*>& out,
               std::vector<double>* params, const double* uvBounds) {
  // The face's size only matters when the caller leaves the chord tolerance
  // to us (its box is not cheap).
  double defl = surfaceTol;
  // Written this way, NaN counts as no tolerance too. A face with a box diagonal of 200 gets 0.2;
  // the floor of 1e-7 keeps a tiny face from a zero tolerance.
  if (!(defl > 0)) {
    CBox3D box;
    if (!ShapeBox(f, box)) return false;
    defl = std::max(box.Size().Length() * 1e-3, 1e-7);
  }
  // An angle that is not above 0 and at most 90 degrees falls back to 15 degrees, about 0.262 in
  // the radians OCCT wants.
  const double ang = (normalTolDeg > 0 && normalTolDeg <= 90 ? normalTolDeg : 15.0) * M_PI / 180.0;
  // The mesh is stored in the face's shared data, not in this object. A mesh already there that
  // meets the tolerances is used again, so the triangles can be finer than asked for.
  BRepMesh_IncrementalMesh mesh(f, defl, false, ang, false);
  TopLoc_Location loc;
  const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(f, loc);
  if (tri.IsNull()) return false;
  // The nodes are kept in the face's own frame; this transformation brings them to where the face
  // lies in the body.
  const gp_Trsf tr = loc.Transformation();
  const bool rev = f.Orientation() == TopAbs_REVERSED;
  const bool hasUV = params && tri->HasUVNodes();
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  if (params && uvBounds) {
    u0 = uvBounds[0];
    u1 = uvBounds[1];
    v0 = uvBounds[2];
    v1 = uvBounds[3];
  } else if (params) {
    FaceUVBounds(f, u0, u1, v0, v1);
  }
  // A caller collecting several faces into one list keeps its own growth.
  if (out.empty()) out.reserve(static_cast<size_t>(tri->NbTriangles()));
  if (params && params->empty()) params->reserve(6 * static_cast<size_t>(tri->NbTriangles()));
  for (int i = 1; i <= tri->NbTriangles(); ++i) {
    int n1, n2, n3;
    tri->Triangle(i).Get(n1, n2, n3);
    // Triangles follow the bare surface, so on a reversed face two corners change places; the
    // normal from the cross product then points the way the face does.
    if (rev) std::swap(n2, n3);
    const CPos3D a = FromOcc(tri->Node(n1).Transformed(tr));
    const CPos3D b = FromOcc(tri->Node(n2).Transformed(tr));
    const CPos3D c = FromOcc(tri->Node(n3).Transformed(tr));
    out.push_back(new CFlatTriangle(a, b, c, (b - a).Cross(c - a).Normalized()));
    if (params)
      for (int n : {n1, n2, n3}) {
        // The mesh is made in the surface's parameters: its nodes carry them.
        double u = 0, v = 0;
        if (hasUV) {
          const gp_Pnt2d uv = tri->UVNode(n);
          u = u1 > u0 ? (uv.X() - u0) / (u1 - u0) : 0;
          v = v1 > v0 ? (uv.Y() - v0) / (v1 - v0) : 0;
        } else {
          gp_Pnt q;
          // Zeros still go in on failure: skipping them would shift the parameters of all later
          // corners.
          if (!FaceNearestPoint(f, tri->Node(n).Transformed(tr), q, u, v)) u = v = 0;
        }
        params->push_back(u);
        params->push_back(v);
      }
  }
  return true;
}

// ---------------------------------------------------------------- handles

namespace {

SurfaceKind KindOf(const TopoDS_Face& f) {
  switch (BRepAdaptor_Surface(f).GetType()) {
    case GeomAbs_Plane: return SurfaceKind::Plane;
    case GeomAbs_Cylinder: return SurfaceKind::Cylinder;
    case GeomAbs_Cone: return SurfaceKind::Cone;
    case GeomAbs_Sphere: return SurfaceKind::Sphere;
    case GeomAbs_Torus: return SurfaceKind::Torus;
    default: return SurfaceKind::Other;
  }
}

CurveKind KindOf(const TopoDS_Edge& e) {
  // A degenerate edge, such as the pole of a sphere, has no curve in space to ask for a type.
  if (BRep_Tool::Degenerated(e)) return CurveKind::Other;
  switch (BRepAdaptor_Curve(e).GetType()) {
    case GeomAbs_Line: return CurveKind::Line;
    case GeomAbs_Circle: return CurveKind::Circle;
    case GeomAbs_Ellipse: return CurveKind::Ellipse;
    default: return CurveKind::Other;
  }
}

// t runs from 0 to 1 over the edge. With curve parameters from 2 to 6, t = 0.25 gives 3 forwards
// and 5 reversed. A degenerate edge answers with its vertex for every t.
bool CurvePoint(const TopoDS_Edge& e, double t, bool reversed, CPos3D& p) {
  if (BRep_Tool::Degenerated(e)) {
    p = FromOcc(BRep_Tool::Pnt(TopExp::FirstVertex(e)));
    return true;
  }
  BRepAdaptor_Curve c(e);
  const double f = c.FirstParameter(), l = c.LastParameter();
  const double u = reversed ? l - t * (l - f) : f + t * (l - f);
  p = FromOcc(c.Value(u));
  return true;
}

bool ArcCenter(const TopoDS_Edge& e, CPos3D& centre) {
  if (BRep_Tool::Degenerated(e)) return false;
  BRepAdaptor_Curve c(e);
  if (c.GetType() != GeomAbs_Circle) return false;
  centre = FromOcc(c.Circle().Location());
  return true;
}

std::int32_t VertexIDOf(const CBodyData& b, const TopoDS_Vertex& v) {
  if (v.IsNull()) return id::invalidID;
  const int k = b.vertexMap.FindIndex(v);
  return k > 0 ? b.vertexIDs[k - 1] : id::invalidID;
}

// A leased object belongs to the state until ReturnLease; otherwise the receiver of the pointer
// has to own it.
void Give(const BodyDataPtr& b, CLeasable* obj, bool leased) {
  if (leased) LeaseOut(*b->state, obj);
}

// Holds the body data and an index, not a copy of the vertex, so other handles on the same data
// see a changed ID at once. The handle classes below work the same way.
class CVertexImpl final : public IEditableVertex, public CLeasable {
public:
  CVertexImpl(BodyDataPtr b, int i) : m_B(std::move(b)), m_I(i) {}
  std::int32_t GetID() const override { return m_B->vertexIDs[m_I]; }
  std::int32_t GetBodyID() const override { return m_B->id; }
  CPos3D GetPosition() const override { return FromOcc(BRep_Tool::Pnt(TopoDS::Vertex(m_B->Vertex(m_I)))); }
  void SetID(std::int32_t id) override {
    CChangeScope change(m_B->owner.lock());
    m_B->vertexIDs[m_I] = id;
    m_B->state->NoteSetID(id);
  }
  // Destroys this very object, so neither the caller nor this function may use it afterwards.
  void Release() override { QUO_ASSERT_TEXT(ReturnLease(*m_B->state, this), "leased vertex"); }

private:
  BodyDataPtr m_B;
  int m_I;
};

class CEdgeImpl final : public IEditableEdge, public CLeasable {
public:
  CEdgeImpl(BodyDataPtr b, int i) : m_B(std::move(b)), m_I(i) {}
  TopoDS_Edge E() const { return m_B->Edge(m_I); }
  std::int32_t GetID() const override { return m_B->edgeIDs[m_I]; }
  std::int32_t GetBodyID() const override { return m_B->id; }
  CurveKind GetCurveKind() const override { return KindOf(E()); }
  double GetLength() const override {
    GProp_GProps g;
    BRepGProp::LinearProperties(E(), g);
    return g.Mass();
  }
  bool GetStartPoint(CPos3D& p) const override {
    const TopoDS_Vertex v = TopExp::FirstVertex(E(), true);
    if (v.IsNull()) return false;
    p = FromOcc(BRep_Tool::Pnt(v));
    return true;
  }
  bool GetEndPoint(CPos3D& p) const override {
    const TopoDS_Vertex v = TopExp::LastVertex(E(), true);
    if (v.IsNull()) return false;
    p = FromOcc(BRep_Tool::Pnt(v));
    return true;
  }
  std::int32_t GetStartVertexID() const override { return VertexIDOf(*m_B, TopExp::FirstVertex(E(), true)); }
  std::int32_t GetEndVertexID() const override { return VertexIDOf(*m_B, TopExp::LastVertex(E(), true)); }
  bool EvaluatePoint(double t, CPos3D& p) const override { return CurvePoint(E(), t, false, p); }
  bool GetBox(CBox3D& box) const override { return ShapeBox(E(), box); }
  bool GetArcCenter(CPos3D& centre) const override { return ArcCenter(E(), centre); }
  void GetAttachedFaceIDs(std::vector<std::int32_t>& faceIDs) const override {
    faceIDs.clear();
    const int k = m_B->edgeFaces.FindIndex(E());
    if (k <= 0) return;
    // The set drops the second mention of a seam's face and puts the IDs in the order of the face
    // indices.
    std::set<int> idx;
    for (TopTools_ListIteratorOfListOfShape it(m_B->edgeFaces(k)); it.More(); it.Next())
      if (const int fi = m_B->faceMap.FindIndex(it.Value()); fi > 0) idx.insert(fi - 1);
    for (int fi : idx) faceIDs.push_back(m_B->faceIDs[fi]);
  }
  void GetVertices(std::vector<IVertex*>& vertices) const override {
    // A closed edge, such as a full circle, begins and ends in one vertex and adds only that one.
    // The vertices are leased, so each has to be released.
    const TopoDS_Vertex a = TopExp::FirstVertex(E(), true), b = TopExp::LastVertex(E(), true);
    auto add = [&](const TopoDS_Vertex& v) {
      if (const int k = v.IsNull() ? 0 : m_B->vertexMap.FindIndex(v); k > 0)
        vertices.push_back(NewVertex(m_B, k - 1, true));
    };
    add(a);
    if (!b.IsSame(a)) add(b);
  }
  bool Discretize(double surfaceTol, double normalTolDeg, std::vector<CPos3D>& points) const override {
    const TopoDS_Edge e = E();
    if (BRep_Tool::Degenerated(e)) return false;
    BRepAdaptor_Curve c(e);
    // The length (an integration) only matters when the caller leaves the
    // chord tolerance to us.
    const double defl = surfaceTol > 0 ? surfaceTol : std::max(GetLength() * 1e-3, 1e-7);
    const double ang = (normalTolDeg > 0 && normalTolDeg <= 90 ? normalTolDeg : 15.0) * M_PI / 180.0;
    GCPnts_TangentialDeflection d(c, ang, defl);
    for (int i = 1; i <= d.NbPoints(); ++i) points.push_back(FromOcc(d.Value(i)));
    return d.NbPoints() > 0;
  }
  void SetID(std::int32_t id) override {
    CChangeScope change(m_B->owner.lock());
    m_B->edgeIDs[m_I] = id;
    m_B->state->NoteSetID(id);
  }
  void Release() override { QUO_ASSERT_TEXT(ReturnLease(*m_B->state, this), "leased edge"); }

private:
  BodyDataPtr m_B;
  int m_I;
};

// An edge as one loop or free wire uses it: start, end and parameter follow the stored
// orientation, where CEdgeImpl goes by the curve. A reversed coedge therefore starts at its edge's
// end vertex.
class CCoEdgeImpl final : public ICoEdge, public CLeasable {
public:
  CCoEdgeImpl(BodyDataPtr b, int i) : m_B(std::move(b)), m_I(i) {}
  const CCoEdgeRec& R() const { return m_B->coedges[m_I]; }
  std::int32_t GetID() const override { return R().id; }
  std::int32_t GetEdgeID() const override { return m_B->edgeIDs[R().edgeIndex]; }
  std::int32_t GetLoopID() const override { return R().loop >= 0 ? m_B->loops[R().loop].id : id::invalidID; }
  bool IsReversed() const override { return R().edge.Orientation() == TopAbs_REVERSED; }
  std::int32_t GetStartVertexID() const override { return VertexIDOf(*m_B, TopExp::FirstVertex(R().edge, true)); }
  std::int32_t GetEndVertexID() const override { return VertexIDOf(*m_B, TopExp::LastVertex(R().edge, true)); }
  bool GetStartPoint(CPos3D& p) const override {
    const TopoDS_Vertex v = TopExp::FirstVertex(R().edge, true);
    if (v.IsNull()) return false;
    p = FromOcc(BRep_Tool::Pnt(v));
    return true;
  }
  bool GetEndPoint(CPos3D& p) const override {
    const TopoDS_Vertex v = TopExp::LastVertex(R().edge, true);
    if (v.IsNull()) return false;
    p = FromOcc(BRep_Tool::Pnt(v));
    return true;
  }
  bool EvaluatePoint(double t, CPos3D& p) const override { return CurvePoint(R().edge, t, IsReversed(), p); }
  bool GetArcCenter(CPos3D& centre) const override { return ArcCenter(R().edge, centre); }
  void Release() override { QUO_ASSERT_TEXT(ReturnLease(*m_B->state, this), "leased coedge"); }

private:
  BodyDataPtr m_B;
  int m_I;
};

class CLoopImpl final : public ILoop, public CLeasable {
public:
  CLoopImpl(BodyDataPtr b, int i) : m_B(std::move(b)), m_I(i) {}
  std::int32_t GetID() const override { return m_B->loops[m_I].id; }
  std::int32_t GetFaceID() const override { return m_B->faceIDs[m_B->loops[m_I].face]; }
  bool IsOuter() const override { return m_B->loops[m_I].outer; }
  void GetCoedges(std::vector<ICoEdge*>& coedges) const override {
    for (int ci : m_B->loops[m_I].coedges) coedges.push_back(NewCoEdge(m_B, ci, true));
  }
  void Release() override { QUO_ASSERT_TEXT(ReturnLease(*m_B->state, this), "leased loop"); }

private:
  BodyDataPtr m_B;
  int m_I;
};

// Points on the face are given as fractions of its parameter box, 0 to 1 in u and v; Raw and
// Bounds turn them into the surface's parameters. GetParamRange is the exception and answers with
// the surface's own values.
class CFaceImpl final : public IEditableFace, public CLeasable, public IFaceParamsNear {
public:
  CFaceImpl(BodyDataPtr b, int i) : m_B(std::move(b)), m_I(i) {}
  TopoDS_Face F() const { return m_B->Face(m_I); }
  std::int32_t GetID() const override { return m_B->faceIDs[m_I]; }
  std::int32_t GetBodyID() const override { return m_B->id; }
  SurfaceKind GetSurfaceKind() const override { return KindOf(F()); }
  bool IsPlanar(CVec3D* normal) const override {
    CPlane3D pl;
    if (!FacePlane(F(), pl)) return false;
    if (normal) *normal = pl.GetNormal();
    return true;
  }
  bool GetPlane(CPlane3D& plane) const override { return FacePlane(F(), plane); }
  bool GetBox(CBox3D& box) const override { return ShapeBox(F(), box); }
  double GetArea() const override { return FaceArea(F()); }
  bool GetParamRange(double& uMin, double& uMax, double& vMin, double& vMax) const override {
    Bounds(uMin, uMax, vMin, vMax);
    return true;
  }
  // The face's parameter box, read from its curves once per handle and face
  // (points, normals and facets of one face all need it).
  void Bounds(double& u0, double& u1, double& v0, double& v1) const {
    const TopoDS_Face f = F();
    // The stored face is compared with IsEqual, so the bounds are read again if the face at this
    // index no longer has the same shape, location or orientation.
    if (!m_HaveBounds || !f.IsEqual(m_BoundsOf)) {
      FaceUVBounds(f, m_Bounds[0], m_Bounds[1], m_Bounds[2], m_Bounds[3]);
      m_BoundsOf = f;
      m_HaveBounds = true;
    }
    u0 = m_Bounds[0];
    u1 = m_Bounds[1];
    v0 = m_Bounds[2];
    v1 = m_Bounds[3];
  }
  bool Raw(double u, double v, double& ru, double& rv) const {
    double u0, u1, v0, v1;
    Bounds(u0, u1, v0, v1);
    // With a range of 2 to 6, a fraction of 0.25 gives 3. Fractions outside 0 to 1 are not clamped
    // and lead past the box.
    ru = u0 + u * (u1 - u0);
    rv = v0 + v * (v1 - v0);
    return true;
  }
  bool EvaluatePoint(double u, double v, CPos3D& p) const override {
    double ru, rv;
    Raw(u, v, ru, rv);
    p = FromOcc(BRepAdaptor_Surface(F()).Value(ru, rv));
    return true;
  }
  bool GetNormal(double u, double v, CVec3D& n) const override {
    double ru, rv;
    Raw(u, v, ru, rv);
    gp_Vec g;
    if (!FaceNormalAtRaw(F(), ru, rv, g)) return false;
    n = FromOcc(g);
    return true;
  }
  bool GetNormalAt(const CPos3D& p, CVec3D& n) const override {
    CPos3D q;
    double u, v;
    return GetNearestPoint(p, q, u, v) && GetNormal(u, v, n);
  }
  bool GetNearestPoint(const CPos3D& p, CPos3D& nearest, double& u, double& v) const override {
    gp_Pnt q;
    if (!FaceNearestPoint(F(), ToOcc(p), q, u, v)) return false;
    nearest = FromOcc(q);
    return true;
  }
  bool Facet(double surfaceTol, double normalTolDeg, std::vector<CTriangle*>& triangles) const override {
    return FacetFace(F(), surfaceTol, normalTolDeg, triangles, nullptr);
  }
  void GetPeriodicity(bool& uPeriodic, bool& vPeriodic) const override {
    BRepAdaptor_Surface s(F());
    uPeriodic = s.IsUPeriodic();
    vPeriodic = s.IsVPeriodic();
  }
  // Starts the search from the guess, which is given in fractions, and so suits a walk along
  // neighbouring points. The result is neither clamped nor moved by a period here, so it can lie
  // outside 0 to 1.
  bool GetParamsNear(const CPos3D& p, double uGuess, double vGuess, double& u, double& v) const override {
    const TopoDS_Face f = F();
    double u0, u1, v0, v1;
    Bounds(u0, u1, v0, v1);
    Handle(Geom_Surface) surface = BRep_Tool::Surface(f);
    if (surface.IsNull()) return false;
    Handle(ShapeAnalysis_Surface) sas = new ShapeAnalysis_Surface(surface);
    const gp_Pnt2d uv = sas->NextValueOfUV(gp_Pnt2d(u0 + uGuess * (u1 - u0), v0 + vGuess * (v1 - v0)), ToOcc(p),
                                           BRep_Tool::Tolerance(f));
    u = u1 > u0 ? (uv.X() - u0) / (u1 - u0) : 0;
    v = v1 > v0 ? (uv.Y() - v0) / (v1 - v0) : 0;
    return std::isfinite(u) && std::isfinite(v);
  }
  bool FacetWithParams(double surfaceTol, double normalTolDeg, std::vector<CTriangle*>& triangles,
                       std::vector<double>& params) const override {
    double bounds[4];
    Bounds(bounds[0], bounds[1], bounds[2], bounds[3]);
    return FacetFace(F(), surfaceTol, normalTolDeg, triangles, &params, bounds);
  }
  void GetLoops(std::vector<ILoop*>& loops) const override {
    for (int li : m_B->faceLoops[m_I]) loops.push_back(NewLoop(m_B, li, true));
  }
  // The map holds each edge once, so a seam that the face uses twice gives one index here, though
  // its loops show two coedges.
  std::vector<int> EdgeIndices() const {
    TopTools_IndexedMapOfShape em;
    TopExp::MapShapes(F(), TopAbs_EDGE, em);
    std::vector<int> out;
    for (int i = 1; i <= em.Extent(); ++i)
      if (const int k = m_B->edgeMap.FindIndex(em(i)); k > 0) out.push_back(k - 1);
    return out;
  }
  void GetEdges(std::vector<IEdge*>& edges) const override {
    for (int k : EdgeIndices()) edges.push_back(NewEdge(m_B, k, true));
  }
  void GetEdgeIDs(std::vector<std::int32_t>& edgeIDs) const override {
    edgeIDs.clear();
    for (int k : EdgeIndices()) edgeIDs.push_back(m_B->edgeIDs[k]);
  }
  void GetVertices(std::vector<IVertex*>& vertices) const override {
    TopTools_IndexedMapOfShape vm;
    TopExp::MapShapes(F(), TopAbs_VERTEX, vm);
    for (int i = 1; i <= vm.Extent(); ++i)
      if (const int k = m_B->vertexMap.FindIndex(vm(i)); k > 0) vertices.push_back(NewVertex(m_B, k - 1, true));
  }
  bool IsSameFace(const IFace& other) const override {
    // A face of another implementation does not count as the same. IsSame ignores orientation, so
    // a face and its reversed twin do.
    auto* o = dynamic_cast<const CFaceImpl*>(&other);
    return o && o->F().IsSame(F());
  }
  void SetID(std::int32_t id) override {
    CChangeScope change(m_B->owner.lock());
    m_B->faceIDs[m_I] = id;
    m_B->state->NoteSetID(id);
  }
  void Release() override { QUO_ASSERT_TEXT(ReturnLease(*m_B->state, this), "leased face"); }

private:
  BodyDataPtr m_B;
  int m_I;
  // Written by const calls through Bounds, so one handle must not be used from two threads at
  // once.
  mutable bool m_HaveBounds = false;
  mutable TopoDS_Face m_BoundsOf;
  mutable double m_Bounds[4] = {0, 0, 0, 0};
};

}  // namespace

// Makes a handle for a zero-based index, which is not checked here. Without leased, the caller
// must take ownership, as the state then knows nothing of the handle. The four functions below do
// the same for their kinds.
IEditableFace* NewFace(const BodyDataPtr& b, int index, bool leased) {
  auto* f = new CFaceImpl(b, index);
  Give(b, f, leased);
  return f;
}
IEditableEdge* NewEdge(const BodyDataPtr& b, int index, bool leased) {
  auto* e = new CEdgeImpl(b, index);
  Give(b, e, leased);
  return e;
}
IEditableVertex* NewVertex(const BodyDataPtr& b, int index, bool leased) {
  auto* v = new CVertexImpl(b, index);
  Give(b, v, leased);
  return v;
}
ILoop* NewLoop(const BodyDataPtr& b, int index, bool leased) {
  auto* l = new CLoopImpl(b, index);
  Give(b, l, leased);
  return l;
}
ICoEdge* NewCoEdge(const BodyDataPtr& b, int index, bool leased) {
  auto* c = new CCoEdgeImpl(b, index);
  Give(b, c, leased);
  return c;
}

// ---------------------------------------------------------------- body

bool CBodyImpl::IsValid() const {
  // Asked first, so that the analyser never sees a null shape. The check goes through the body on
  // each call and is not cached.
  if (m_Data->shape.IsNull() || m_Data->kind == k_UnknownBody) return false;
  return BRepCheck_Analyzer(m_Data->shape).IsValid();
}

void CBodyImpl::GetTopologyCounts(int& lumps, int& wires, int& shells, int& faces, int& loops, int& edges,
                                  int& coedges, int& vertices) const {
  const CKernelTopologyCounts c = m_Data->Counts();
  lumps = c.lumps;
  wires = c.wires;
  shells = c.shells;
  faces = c.faces;
  loops = c.loops;
  edges = c.edges;
  coedges = c.coedges;
  vertices = c.vertices;
}

// Faces come in index order, the order of faceIDs. Each is a lease, to be ended by Release; edges
// and vertices below are handed out likewise.
void CBodyImpl::GetFaces(std::vector<IFace*>& faces) const {
  for (int i = 0; i < m_Data->faceMap.Extent(); ++i) faces.push_back(NewFace(m_Data, i, true));
}
void CBodyImpl::GetEdges(std::vector<IEdge*>& edges) const {
  for (int i = 0; i < m_Data->edgeMap.Extent(); ++i) edges.push_back(NewEdge(m_Data, i, true));
}
void CBodyImpl::GetVertices(std::vector<IVertex*>& vertices) const {
  for (int i = 0; i < m_Data->vertexMap.Extent(); ++i) vertices.push_back(NewVertex(m_Data, i, true));
}

bool CBodyImpl::GetBox(CPos3D& min, CPos3D& max) const {
  CBox3D b;
  if (!ShapeBox(m_Data->shape, b)) return false;
  min = b.GetMin();
  max = b.GetMax();
  return true;
}

double CBodyImpl::GetVolume() const {
  // The volume integral of an open sheet would depend on where the origin lies, so only solids get
  // a number.
  if (m_Data->kind != k_SolidBody) return 0;
  GProp_GProps g;
  BRepGProp::VolumeProperties(m_Data->shape, g);
  return g.Mass();
}

double CBodyImpl::GetArea() const {
  GProp_GProps g;
  // Sums the faces, so a wire body gives 0, and a face shared by two solids counts twice.
  BRepGProp::SurfaceProperties(m_Data->shape, g);
  return g.Mass();
}

void CBodyImpl::Discard() {
  // A body still tied to a part is refused and lives on. Otherwise the lease is returned, which
  // destroys this object, so that has to be the last thing done here.
  if (!QUO_ASSERT_TEXT(m_Part == nullptr, "body is not a part's body")) return;
  QUO_ASSERT_TEXT(ReturnLease(*m_Data->state, this), "leased body");
}

}  // namespace hostkernel
