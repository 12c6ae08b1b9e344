// Free functions around the geometry kernel: length-unit names, numeric
// guards, positions in blocks, the cut of a body by an axis plane, bulk
// scaling, vertex lists with tolerances, and the IDs of a body's faces, edges
// and vertices (dump, clear, transfer), and the check of an expression for use
// as a kernel equation.
//
//   // The part of a body above z = 0 (a free body of the caller, or null).
//   IBody* upper = CutBodyWithAxisPlane(ops, body, ICoordinateSystem::XY, true, nullptr, nullptr, -1);
//   if (upper) { ...; upper->Discard(); }
//
// Cuts are made with axis planes through the origin of the kernel's
// coordinates (0 XY: z = 0, 1 YZ: x = 0, 2 ZX: y = 0); a caller that cuts at
// another level moves the body first. Bodies handed out belong to the caller
// (IBody::Discard).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "geomkernel/EntityPtrLists.h"
#include "host/kernel/GeometryManager.h"
#include "host/kernel/KernelEntities.h"
#include "host/plinth/AString.h"
#include "host/plinth/Block.h"
#include "host/plinth/Geom3D.h"

class Value;

// ---- length units (full unit types): 34 "nm", 35 "microns", 36 "mm",
// 37 "meters", 38 "cm", 39 "feet", 40 "inches", 41 "mils", 42 "uin",
// 157 "km"; 827 is no recognised length unit.
inline constexpr int k_NoLengthUnit = 827;
// The unit's name; any other number gives "DraftixUnits".
AString GetUnitName(int unit);
// The name of the first unit (in the order above) whose length in
// millimetres is within a relative 1e-6 of `mmPerUnit`; else "DraftixUnits".
AString GetUnitNameFromFactor(double mmPerUnit);
// Exact, case-sensitive lookup of the names above; any other text reports
// "0" and gives 827.
int GetUnitFromName(const AString& name);

// ---- numeric guards
// Values whose magnitude is below 10 x the kernel's model tolerance become
// that much, with their sign (0 becomes positive).
void ClampAwayFromZero(IKernelOperations* ops, double& x, double& y, double& z);
// False for points closer than 1e-10 (first-second, second-third), or
// first and third closer than 1e-4; otherwise whether every triangle
// inequality holds with a margin of 1e-10.
bool IsNonDegenerateTriangle(const CPos3D& p1, const CPos3D& p2, const CPos3D& p3);
// Posts the kernel's note 7/66 (context -1).
void ReportKernelNote();

// ---- positions in blocks
// x, y, z as doubles under the three keys; reading stores them only after
// all three were exchanged. The results are added.
io::ReadError ExchangePosition(io::CBlock& block, bool reading, CPos3D& position, const AString& keyX,
                               const AString& keyY, const AString& keyZ);
// Reading takes three positional doubles from the function (each missing one
// reports "func->Found()" and reads as 0); writing appends x, y, z.
io::ReadError ExchangePositionArguments(io::CBlock_func& func, bool reading, CPos3D& position);

struct VertexWithTolerance {
  CPos3D m_Position;
  double m_Tolerance = 0.0;
};
// One function item "TolVt"(x, y, z, tolerance) per entry; true.
bool WriteVerticesWithTolerance(const std::vector<VertexWithTolerance>& vertices, io::CBlock& block);
// Appends an entry for every function item of the block (its name is not
// checked); other items report "0" and are skipped. Missing numbers of a
// function report "vertWithTolFuncPtr->Found()" and read as 0.
io::ReadError ReadVerticesWithTolerance(const io::CBlock& block, std::vector<VertexWithTolerance>& vertices);

// ---- cutting
// Makes `toolBody`: a box that covers the body's extent on one side of the
// axis plane (0 XY, 1 YZ, 2 ZX; the positive side when `keepPositive`, with
// `useExtent` chosen by where the body lies). False, and no tool, for any
// other plane or when the kernel makes no box. A tool already in `toolBody`
// is reported ("toolBody == 0") and left to the caller.
bool MakeHalfSpaceToolBody(IKernelOperations* ops, const IBody* body, int plane, IBody*& toolBody, bool keepPositive,
                           bool useExtent, int context);
// What of the body lies on the kept side of the axis plane, as a new free
// body; null when nothing (or no lump and no wire) is left or the plane is
// not 0..2. `toolMap` and `bodyMap` (may be null) get the Boolean's IDs.
IBody* CutBodyWithAxisPlane(IKernelOperations* ops, const IBody* body, int plane, bool keepPositive,
                            CKernelIDMap* toolMap, CKernelIDMap* bodyMap, int context);
// Scales each body by `factor` on all three axes; true.
bool ScaleBodies(const std::vector<IBody*>& bodies, double factor, IKernelOperations* ops);

// ---- IDs of faces, edges and vertices
// Writes "Body ID = ", "Face IDs = ", "Edge IDs = ", "Vertex IDs = " lines
// (each ID followed by a space) and "END OF IDS." to a new file; an
// unopenable file reports "0" and nothing is written.
void DumpEntityIDs(const IBody* body, const AString& fileName);
// Makes every face, edge and vertex ID of the body id::invalidID (and the
// body's own when `includeBody`).
void ClearEntityIDs(IBody* body, bool includeBody);

using EdgeIDMap = std::map<IEditableEdge*, std::int32_t>;
using VertexIDMap = std::map<IEditableVertex*, std::int32_t>;
// Gives the bottom face `idForBottomFace` (unless it is null or `skipFace`;
// an unset ID reports "idForBottomFace != id::invalidID"), then every edge and
// vertex of the maps its mapped ID.
void AssignEntityIDs(IEditableFace* bottomFace, const EdgeIDMap& edgeMap, std::int32_t idForBottomFace,
                     const VertexIDMap& vertexMap, bool skipFace);
// With exactly two faces (bottom, top): the bottom face, the top face's ID and
// the IDs of the bottom face's edges and vertices (keys are handles from the
// kernel that the caller releases). Any other number of faces answers true
// with nothing collected. False at the first ID met twice.
bool CollectBottomFaceIDs(const CFacePtrList& faces, IEditableFace*& bottomFace, std::int32_t& topFaceID,
                          EdgeIDMap& edgeMap, VertexIDMap& vertexMap);
// Moves the IDs of a bottom face (the first of exactly two faces, typically
// the profile of a sweep) onto the body: every ID of the body's faces, edges
// and vertices is cleared, then the bottom face takes the top face's ID and
// its edges and vertices their old IDs. False, and no ID changed, when the
// list does not hold exactly two faces or the collection fails.
bool TransferBottomFaceIDs(IBody* body, const CFacePtrList& faces, bool skipFace);

// ---- expressions
// Rewrites the value's expression in the kernel's equation syntax (kind 0:
// curve in t, 1: surface in u, v), as "(expression)*<one SI unit in
// `unit`>" into `out`; true when the kernel can take it. With `report`, a
// refusal posts 7/188 (the number of errors and the value) and one 7/187 per
// error.
bool CheckKernelExpression(AString& out, int equationKind, int unit, const Value& value, bool report);
