#include "demo/product/ModelSteps.h"

#include <memory>
#include <ostream>

#include "host/kernel/GeometryManager.h"
#include "host/kernel/TestModels.h"

namespace {

const char* KindName(BodyKind k) {
  switch (k) {
    case k_SolidBody: return "solid";
    case k_SheetBody: return "sheet";
    case k_WireBody: return "wire";
    default: return "other";
  }
}

}  // namespace

bool RunBoardModelStep(std::ostream& out, const char* /*outDir*/) {
  auto mgr = CreateGeometryManager();
  testmodels::CLayeredBoard board = testmodels::MakeLayeredBoard(*mgr);
  IPartCollection* parts = mgr->GetPartCollection();
  bool ok = true;
  for (std::int32_t id : {board.substrate, board.topCopper, board.bottomCopper, board.via}) {
    IPart* part = parts->GetPart(id);
    IBody* body = part ? part->GetBody() : nullptr;
    if (!body) {
      out << "part " << id << " is missing\n";
      ok = false;
      continue;
    }
    CKernelTopologyCounts c = body->GetTopologyCounts();
    out << "part " << id << " \"" << part->GetName() << "\": " << KindName(body->GetBodyKind()) << ", " << c.faces
        << " faces, " << c.edges << " edges, " << c.vertices << " vertices, area " << body->GetArea() << " mm2";
    if (body->GetBodyKind() == k_SolidBody) out << ", volume " << body->GetVolume() << " mm3";
    out << '\n';
  }
  return ok;
}
