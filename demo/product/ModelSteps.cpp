/*
 * Builds the layered board, prints the topology and size of its parts, and queries which bodies
 * touch and which are boxes. It then makes an entity list of the kind a boundary holds and sends
 * it through a file. The part IDs from the board builder tie these stages together. Only a missing
 * body or a failed round trip makes the step fail; the query answers are printed, not checked.
 */
#include "demo/product/ModelSteps.h"

#include <filesystem>
#include <memory>
#include <ostream>

#include "demo/product/StepFiles.h"
#include "geometry3dutils/EntityIDList.h"
#include "host/kernel/GeometryManager.h"
#include "host/kernel/TestModels.h"
#include "host/plinth/BlockText.h"
#include "kessel/model/GeomHelper.h"

namespace {

const char* KindName(BodyKind k) {
  switch (k) {
    case k_SolidBody: return "solid";
    case k_SheetBody: return "sheet";
    case k_WireBody: return "wire";
    default: return "other";
  }
}

// The separator goes before each name but the first, so two names print as "a, b" and an empty
// list prints nothing.
std::ostream& operator<<(std::ostream& os, const std::vector<AString>& names) {
  for (size_t i = 0; i < names.size(); ++i) os << (i ? ", " : "") << names[i];
  return os;
}

}  // namespace

bool RunBoardModelStep(std::ostream& out, const char* outDir) {
  auto mgr = CreateGeometryManager();
  testmodels::CLayeredBoard board = testmodels::MakeLayeredBoard(*mgr);
  IPartCollection* parts = mgr->GetPartCollection();
  const std::vector<std::int32_t> all{board.substrate, board.topCopper, board.bottomCopper, board.via};
  for (std::int32_t id : all) {
    IPart* part = parts->GetPart(id);
    // A missing part and a part without a body are treated alike: both end the step before the
    // queries below use them.
    IBody* body = part ? part->GetBody() : nullptr;
    if (!body) {
      out << "part " << id << " is missing\n";
      return false;
    }
    CKernelTopologyCounts c = body->GetTopologyCounts();
    out << "part " << id << " \"" << part->GetName() << "\": " << KindName(body->GetBodyKind()) << ", " << c.faces
        << " faces, " << c.edges << " edges, " << c.vertices << " vertices, area " << body->GetArea() << " mm2";
    // Volume is printed for solids only; for sheets the area above is the meaningful size.
    if (body->GetBodyKind() == k_SolidBody) out << ", volume " << body->GetVolume() << " mm3";
    out << '\n';
  }

  // Geometry queries a boundary assignment relies on.
  CGeomHelper helper(mgr.get(), nullptr);
  std::vector<std::int32_t> touching;
  helper.FindBodiesTouchingBody(board.topCopper, all, touching, true, false);
  std::vector<AString> names;
  for (std::int32_t id : touching) names.push_back(helper.GetBodyName(id));
  out << "bodies touching the top copper sheet (itself included): " << names << '\n';
  out << "substrate is a box: " << (helper.IsBox(board.substrate) ? "yes" : "no (it has a drilled hole)")
      << "; via is a box: " << (helper.IsBox(board.via) ? "yes" : "no") << '\n';

  // An assignment as boundaries keep it: typed entity references, stored by body name.
  CEntityIDList assignment;
  assignment.AddBodyID(board.via);
  std::vector<std::int32_t> topFaces;
  if (IBody* top = mgr->GetPartCollection()->GetPart(board.topCopper)->GetBody()) top->GetFaceIDs(topFaces);
  // The face is added only if the sheet reports one. The list then holds a body, a face and a
  // body, so the round trip covers both kinds of reference.
  if (!topFaces.empty()) assignment.AddFaceID(topFaces.front());
  assignment.AddBodyID(board.bottomCopper);
  assignment.GetDisplayNames(names, mgr.get());
  out << "assignment (kind " << assignment.GetType() << "): " << names << '\n';

  io::CBlock block(L"Assignment");
  // Storing by body name needs the geometry manager to translate IDs, so the read below passes the
  // same flag and manager.
  assignment.WriteToBlock(block, true, mgr.get());
  io::CBlock back;
  if (!WriteAndReadBack(out, block, outDir, "assignment.txt", back)) return false;
  CEntityIDList reread;
  // A read can complete and still leave entries out, so the skipped flag is tested along with
  // equality.
  bool skipped = reread.ReadFromBlock(back, true, mgr.get());
  out << "written to assignment.txt by body name and read back: "
      << (reread.IsEqual(&assignment) && !skipped ? "the same list" : "DIFFERENT") << '\n';
  return reread.IsEqual(&assignment) && !skipped;
}
