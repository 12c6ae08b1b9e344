/*
 * Surrounds the geometry kernel with helpers that name length units, exchange positions with
 * blocks, cut and scale bodies, move entity IDs and check expressions. A cut runs from
 * CutBodyWithAxisPlane through MakeHalfSpaceToolBody, which sizes, clamps and places a box, to the
 * kernel's Boolean. An ID transfer first collects the IDs into maps, then clears the body and
 * assigns them again; in another order the IDs would be lost. The functions keep no state between
 * calls, and the kernel operations come from the caller.
 */
#include "geomkernel/GeometryOperations.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "geomkernel/ACISExpressionMapper.h"
#include "host/plinth/Assert.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/plinth/Units.h"
#include "host/plinth/Value.h"
#include "host/plinth/ValueTextGenerator.h"
#include "kessel/KesselInit.h"

namespace {

struct LengthUnit {
  int unit;
  const wchar_t* name;
  double mm;  // millimetres per unit
};

// The lengths lie much further apart than the relative 1e-6 used by GetUnitNameFromFactor, so a
// factor fits one entry at most. A new entry must keep that distance or the earlier one wins.
constexpr LengthUnit k_LengthUnits[] = {
    {34, L"nm", 1e-6},       {35, L"microns", 0.001}, {36, L"mm", 1},           {37, L"meters", 1000},
    {38, L"cm", 10},         {39, L"feet", 304.8},    {40, L"inches", 25.4},    {41, L"mils", 0.0254},
    {42, L"uin", 0.0000254}, {157, L"km", 1000000},
};

// Not in the table, so GetUnitFromName does not turn it back into a unit: it reports and gives
// k_NoLengthUnit.
const wchar_t* const k_UnknownUnitName = L"DraftixUnits";

// Arguments are numbered from 0 in list order. Without an application message manager the message
// is dropped.
void PostKernelMessage(int severity, int number, const std::vector<AString>& args) {
  QuorraMessage msg(severity, 7, number, -1, 6, AString(), AString(), false);
  for (size_t i = 0; i < args.size(); ++i) msg.AddArg(args[i], static_cast<int>(i));
  if (QuorraMessageManager* mm = GetAppMessageManager()) mm->PostQuorraMessage(msg);
}

// Takes positional argument `i` of a function as a double.
double FuncDouble(const io::CBlock_func& func, size_t i, const char* check) {
  double v = 0;
  // The size is tested first, so GetArg is not asked for an index past the end.
  const bool found = i < func.GetArgs().size() && func.GetArg(i).GetValue().GetDouble(v);
  if (!found) {
    // File and line are the same for all callers of this helper; the check text tells them apart.
    ProcessAssertFailure_G(__FILE__, __LINE__, check);
    v = 0;
  }
  return v;
}

}  // namespace

// ---------------------------------------------------------------- units

AString GetUnitName(int unit) {
  for (const LengthUnit& u : k_LengthUnits)
    if (u.unit == unit) return u.name;
  return k_UnknownUnitName;
}

AString GetUnitNameFromFactor(double mmPerUnit) {
  // The slack grows with the factor: 25.4 accepts a deviation below 0.0000254. A zero or negative
  // factor leaves no slack, matches nothing and gets the unknown name.
  for (const LengthUnit& u : k_LengthUnits)
    if (std::fabs(mmPerUnit - u.mm) < mmPerUnit * 1e-6) return u.name;
  return k_UnknownUnitName;
}

int GetUnitFromName(const AString& name) {
  for (const LengthUnit& u : k_LengthUnits)
    if (name == u.name) return u.unit;
  QUO_ASSERT_TEXT(false, "0");
  return k_NoLengthUnit;
}

// ---------------------------------------------------------------- guards

void ClampAwayFromZero(IKernelOperations* ops, double& x, double& y, double& z) {
  if (!QUO_ASSERT(ops)) return;
  // With a model tolerance of 1e-6 the limit is 1e-5: -3e-6 becomes -1e-5, 0 becomes 1e-5, and
  // 2e-5 stays. Without ops the values are left unchanged.
  const double limit = 10 * ops->GetModelTolerance();
  for (double* v : {&x, &y, &z})
    if (std::fabs(*v) < limit) *v = *v < 0 ? -limit : limit;
}

bool IsNonDegenerateTriangle(const CPos3D& p1, const CPos3D& p2, const CPos3D& p3) {
  const double d12 = p1.Distance(p2), d23 = p2.Distance(p3), d13 = p1.Distance(p3);
  if (d12 < 1e-10 || d23 < 1e-10 || d13 < 0.0001) return false;
  // Points in a line fail here: at 0, 1 and 2 the distances are 1, 1 and 2, and 1 + 1 - 2 is below
  // the margin.
  return d23 + d12 - d13 >= 1e-10 && d13 + d23 - d12 >= 1e-10 && d13 + d12 - d23 >= 1e-10;
}

void ReportKernelNote() { PostKernelMessage(QuorraMessage::k_Note, 66, {}); }

// ---------------------------------------------------------------- positions

io::ReadError ExchangePosition(io::CBlock& block, bool reading, CPos3D& position, const AString& keyX,
                               const AString& keyY, const AString& keyZ) {
  // The locals start from the current position, so a missing key keeps its old coordinate.
  double x = position.x, y = position.y, z = position.z;
  io::CReadError result;
  result += io::DoDataExchange(block, reading, keyX, x);
  result += io::DoDataExchange(block, reading, keyY, y);
  result += io::DoDataExchange(block, reading, keyZ, z);
  if (reading) position = CPos3D(x, y, z);
  return result;
}

io::ReadError ExchangePositionArguments(io::CBlock_func& func, bool reading, CPos3D& position) {
  if (!reading) {
    func << position.x << position.y << position.z;
    return io::k_Read;
  }
  // The indexes follow the order in which the writing branch appends x, y and z.
  const double x = FuncDouble(func, 0, "func->Found()");
  const double y = FuncDouble(func, 1, "func->Found()");
  const double z = FuncDouble(func, 2, "func->Found()");
  position = CPos3D(x, y, z);
  return io::k_Read;
}

bool WriteVerticesWithTolerance(const std::vector<VertexWithTolerance>& vertices, io::CBlock& block) {
  for (const VertexWithTolerance& v : vertices) {
    io::CBlock_func f(L"TolVt");
    f << v.m_Position.x << v.m_Position.y << v.m_Position.z << v.m_Tolerance;
    block << f;
  }
  return true;
}

io::ReadError ReadVerticesWithTolerance(const io::CBlock& block, std::vector<VertexWithTolerance>& vertices) {
  for (const auto& item : block) {
    const io::CBlock_func* f = item->AsFunc();
    if (!QUO_ASSERT_TEXT(f, "0")) continue;
    VertexWithTolerance v;
    v.m_Position.x = FuncDouble(*f, 0, "vertWithTolFuncPtr->Found()");
    v.m_Position.y = FuncDouble(*f, 1, "vertWithTolFuncPtr->Found()");
    v.m_Position.z = FuncDouble(*f, 2, "vertWithTolFuncPtr->Found()");
    double tol = 0;
    // The tolerance is optional: a function with three arguments gives 0 without a report, unlike
    // a missing coordinate.
    if (f->GetArgs().size() > 3) f->GetArg(3).GetValue().GetDouble(tol);
    v.m_Tolerance = tol;
    vertices.push_back(v);
  }
  return io::k_Read;
}

// ---------------------------------------------------------------- cutting

bool MakeHalfSpaceToolBody(IKernelOperations* ops, const IBody* body, int plane, IBody*& toolBody, bool keepPositive,
                           bool useExtent, int context) {
  if (!QUO_ASSERT(ops && body)) return false;
  CPos3D m, M;
  if (!ops->GetBoundingBox(body, m, M, context)) return false;
  const CVec3D s = M - m;
  const CPos3D c((m.x + M.x) / 2, (m.y + M.y) / 2, (m.z + M.z) / 2);
  // Only reports; a successful call replaces the pointer at the end, a failed one leaves it alone.
  QUO_ASSERT(toolBody == 0);
  // The plane's normal axis n and its two in-plane axes. Any other plane has
  // no half space: answering true here would hand the Boolean no tool.
  int n;
  switch (plane) {
    case 0: n = 2; break;
    case 1: n = 0; break;
    case 2: n = 1; break;
    default: return false;
  }
  double extent[3];
  // The box is centred on the body in the plane's two directions, so 2.5 times the size leaves
  // 0.75 of it spare on each side.
  for (int a = 0; a < 3; ++a) extent[a] = 2.5 * s[a];
  // Length from the plane at 0 to past the body's far side. For a body from -1 to 3 the centre is
  // 1 and the size 4, so L is 11 and the box spans 0 to 11, or -11 to 0 once L is negated.
  double L = std::fabs(c[n]) + 2.5 * s[n];
  // Without useExtent, keepPositive alone picks the side. With it the box lies on the kept side
  // too, unless the body is already wholly there; then it goes to the other side. Keeping the
  // positive side, m[n] = 2 negates L, while m[n] = -1 does not.
  if ((!useExtent && !keepPositive) || (useExtent && ((keepPositive && m[n] >= 0) || (!keepPositive && M[n] > 0))))
    L = -L;
  extent[n] = L;
  // A flat body has size 0 in one direction, which would give a box without thickness. This must
  // come before the shift, which uses the clamped length.
  ClampAwayFromZero(ops, extent[0], extent[1], extent[2]);
  IBody* tool = ops->MakeBox(extent[0], extent[1], extent[2], context);
  if (!tool) return false;
  // One face of the box in the plane, the box over the body's side of it.
  CVec3D shift(c.x, c.y, c.z);
  shift[n] = extent[n] / 2;
  if (!ops->TransformBody(tool, CTransf3D::Translation(shift), context)) {
    // toolBody is not set yet, so the caller could not discard this box.
    tool->Discard();
    return false;
  }
  toolBody = tool;
  return true;
}

IBody* CutBodyWithAxisPlane(IKernelOperations* ops, const IBody* body, int plane, bool keepPositive,
                            CKernelIDMap* toolMap, CKernelIDMap* bodyMap, int context) {
  IBody* toolBody = nullptr;
  if (!MakeHalfSpaceToolBody(ops, body, plane, toolBody, keepPositive, false, context)) return nullptr;
  if (!QUO_ASSERT(toolBody)) return nullptr;
  // What of the body lies in the tool: the kept side.
  IBody* result = ops->Boolean(0, toolBody, body, toolMap, bodyMap, context);
  // Discarded before the result is tested, so the tool is given back on both paths.
  toolBody->Discard();
  if (!result) return nullptr;
  const CKernelTopologyCounts counts = result->GetTopologyCounts();
  // A Boolean that leaves nothing can still hand out a body; it is discarded here, so callers need
  // to test only for null.
  if (counts.lumps == 0 && counts.wires == 0) {
    result->Discard();
    return nullptr;
  }
  return result;
}

bool ScaleBodies(const std::vector<IBody*>& bodies, double factor, IKernelOperations* ops) {
  if (!QUO_ASSERT(ops)) return false;
  // Null entries are skipped, and an empty list still gives true.
  for (IBody* b : bodies)
    if (b) ops->ScaleBody(b, CVec3D(factor, factor, factor), -1);
  return true;
}

// ---------------------------------------------------------------- IDs

void DumpEntityIDs(const IBody* body, const AString& fileName) {
  if (!QUO_ASSERT(body)) return;
  // The pointer closes the file on each way out; fclose is not called when fopen failed.
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(fileName.ToUtf8().c_str(), "w"), &std::fclose);
  if (!QUO_ASSERT_TEXT(f, "0")) return;
  auto line = [&](const char* head, const std::vector<std::int32_t>& ids) {
    std::fputs(head, f.get());
    for (std::int32_t id : ids) std::fprintf(f.get(), "%d ", static_cast<int>(id));
    std::fputs("\n", f.get());
  };
  std::fprintf(f.get(), "Body ID = %d\n", static_cast<int>(body->GetID()));
  std::vector<std::int32_t> ids;
  body->GetFaceIDs(ids);
  line("Face IDs = ", ids);
  body->GetEdgeIDs(ids);
  line("Edge IDs = ", ids);
  body->GetVertexIDs(ids);
  line("Vertex IDs = ", ids);
  std::fputs("END OF IDS.\n", f.get());
}

void ClearEntityIDs(IBody* body, bool includeBody) {
  if (!QUO_ASSERT(body)) return;
  // The lists own the handles and release them on return. Entities without the editable interface
  // keep their IDs.
  CFacePtrList faces;
  body->GetFaces(faces);
  for (IFace* f : faces)
    if (auto* e = dynamic_cast<IEditableFace*>(f)) e->SetID(id::invalidID);
  CEdgePtrList edges;
  body->GetEdges(edges);
  for (IEdge* x : edges)
    if (auto* e = dynamic_cast<IEditableEdge*>(x)) e->SetID(id::invalidID);
  CVertexPtrList vertices;
  body->GetVertices(vertices);
  for (IVertex* x : vertices)
    if (auto* e = dynamic_cast<IEditableVertex*>(x)) e->SetID(id::invalidID);
  if (includeBody) body->SetID(id::invalidID);
}

void AssignEntityIDs(IEditableFace* bottomFace, const EdgeIDMap& edgeMap, std::int32_t idForBottomFace,
                     const VertexIDMap& vertexMap, bool skipFace) {
  if (bottomFace && !skipFace) {
    // Only reports: an unset ID is still assigned.
    QUO_ASSERT(idForBottomFace != id::invalidID);
    bottomFace->SetID(idForBottomFace);
  }
  for (const auto& [edge, id] : edgeMap) edge->SetID(id);
  for (const auto& [vertex, id] : vertexMap) vertex->SetID(id);
}

namespace {

// The maps are keyed by handle, so finding an ID takes a search through the values.
template <class Map>
bool HasValue(const Map& map, std::int32_t id) {
  for (const auto& entry : map)
    if (entry.second == id) return true;
  return false;
}

template <class Map>
void ReleaseKeys(Map& map) {
  // Clearing follows at once, so no released handle stays behind as a key.
  for (const auto& entry : map) entry.first->Release();
  map.clear();
}

}  // namespace

bool CollectBottomFaceIDs(const CFacePtrList& faces, IEditableFace*& bottomFace, std::int32_t& topFaceID,
                          EdgeIDMap& edgeMap, VertexIDMap& vertexMap) {
  if (faces.size() != 2) return true;
  auto* ibface = dynamic_cast<IEditableFace*>(faces[0]);
  auto* itface = dynamic_cast<IEditableFace*>(faces[1]);
  if (!QUO_ASSERT(ibface) || !QUO_ASSERT(itface)) return false;
  const std::int32_t BFID = ibface->GetID(), TFID = itface->GetID();
  if (ibface->IsSameFace(*itface)) {
    // Two handles of one face should carry one ID; a difference is reported and the collection
    // goes on.
    QUO_ASSERT(BFID == TFID);
  } else if (BFID != id::invalidID && TFID == id::invalidID) {
    // The bottom face is to take the top face's ID, so an unset one would cost it the ID it has.
    // No edge or vertex handle has been fetched yet, so there is nothing to release.
    return false;
  }
  bottomFace = ibface;
  topFaceID = TFID;
  // A plain vector, not a CEdgePtrList: the handles pass to the map, and the list would release
  // them a second time.
  std::vector<IEdge*> edges;
  ibface->GetEdges(edges);
  bool ok = true;
  for (IEdge* e : edges) {
    auto* ee = dynamic_cast<IEditableEdge*>(e);
    if (!ee) continue;
    const std::int32_t id = ee->GetID();
    // Unset IDs may repeat, others may not: 5, 7, 5 fails at the third edge. The loop then runs on
    // to release that handle and the rest, while those already in the map stay for the caller to
    // release.
    if (ok && (id == id::invalidID || !HasValue(edgeMap, id))) {
      edgeMap[ee] = id;
      continue;
    }
    if (ok) QUO_ASSERT_TEXT(false, "0");
    ok = false;
    ee->Release();
  }
  std::vector<IVertex*> vertices;
  ibface->GetVertices(vertices);
  for (IVertex* v : vertices) {
    auto* ev = dynamic_cast<IEditableVertex*>(v);
    if (!ev) continue;
    const std::int32_t id = ev->GetID();
    // After a failure among the edges too, each vertex handle still has to be released here.
    if (!ok || (id != id::invalidID && HasValue(vertexMap, id))) {
      if (ok) QUO_ASSERT_TEXT(false, "0");
      ok = false;
      ev->Release();
      continue;
    }
    vertexMap[ev] = id;
  }
  return ok;
}

bool TransferBottomFaceIDs(IBody* body, const CFacePtrList& faces, bool skipFace) {
  // Only a pair of faces names a bottom face: anything else would clear the
  // body's IDs and give back none.
  if (!QUO_ASSERT(body) || faces.size() != 2) return false;
  EdgeIDMap edgeMap;
  VertexIDMap vertexMap;
  IEditableFace* bottomFace = nullptr;
  std::int32_t TFID = id::invalidID;
  const bool ok = CollectBottomFaceIDs(faces, bottomFace, TFID, edgeMap, vertexMap);
  if (ok) {
    // The old IDs now live only in the maps and TFID. With a bottom ID of 7 and a top ID of 12,
    // the bottom face ends with 12 unless skipFace is set.
    ClearEntityIDs(body, false);
    AssignEntityIDs(bottomFace, edgeMap, TFID, vertexMap, skipFace);
  }
  // Done on failure as well, since a broken-off collection leaves handles in the maps, and only
  // after the assignment, which uses them. The bottom face belongs to the caller's list and is not
  // released.
  ReleaseKeys(edgeMap);
  ReleaseKeys(vertexMap);
  return ok;
}

// ---------------------------------------------------------------- expressions

bool CheckKernelExpression(AString& out, int equationKind, int unit, const Value& value, bool report) {
  ACISExpressionMapper mapper(equationKind);
  const AString text = ValueTextGenerator(value, mapper).GetNewValueText();
  // Written even when the expression is refused. For unit 36 (mm) the factor is 1000; 17 digits
  // carry a double without loss.
  out = AString::Formatted(L"(%s)*%.17g", text, Units::ConvertFromSI(1.0, unit));
  std::vector<AString> errors;
  // The mapper gathers errors while the text is generated, so they can be asked for only
  // afterwards.
  mapper.GetErrors(errors);
  if (errors.empty()) return true;
  if (report) {
    PostKernelMessage(QuorraMessage::k_Error, 188,
                      {AString::Formatted(L"%d", static_cast<int>(errors.size())),
                       AString::FromDouble(value.GetValue())});
    for (const AString& e : errors) PostKernelMessage(QuorraMessage::k_Error, 187, {e});
  }
  return false;
}
