// The display cache of one assignment on about 10^3 faces (boxes and
// cylinders: planes, discs and round faces), built from scratch: every face
// tessellated into the display list with its texture coordinates, every
// edge as a polyline, and each face's centre, normal and box. The peer is
// OCCT's BRepMesh_IncrementalMesh on the same faces with the same
// tolerances, one face at a time, as a display meshes them. Both start
// without meshes (ours on a freshly built model, the peer's cleaned), and
// both make the same number of triangles (checked).

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/PeerRatio.h"
#include "geometry3dutils/EntityIDList.h"
#include "host/appframe/Geometry3D.h"
#include "host/kernel/GeometryManager.h"
#include "host/kernel/KernelPeers.h"
#include "host/kernel/TestModels.h"
#include "kessel/boundary/Assignable.h"
#include "kessel/boundary/AssignableModule.h"

namespace {

constexpr int kBoxes = 125;      // 750 faces
constexpr int kCylinders = 84;   // 252 faces

std::vector<kernelpeers::Solid> Solids() {
  std::vector<kernelpeers::Solid> out;
  for (int i = 0; i < kBoxes; ++i)
    out.push_back(kernelpeers::Solid::Box(CPos3D(3.0 * (i % 25), 3.0 * (i / 25), 0),
                                          CVec3D(1 + 0.01 * i, 2, 0.5 + 0.02 * (i % 7))));
  for (int i = 0; i < kCylinders; ++i)
    out.push_back(kernelpeers::Solid::Cylinder(CPos3D(3.0 * (i % 21) + 1, 3.0 * (i / 21) + 20, 0),
                                               0.3 + 0.01 * (i % 11), 1 + 0.05 * (i % 5)));
  return out;
}

class CRegistry : public CAssignableModule {
public:
  using CAssignableModule::CAssignableModule;
  void GetDrawingCategories(std::vector<AString>& c) const override { c.push_back(L"Assignments"); }
};

// The same solids in our kernel, and one assignment on all their faces.
struct Scene {
  std::unique_ptr<IGeometryManager> manager = CreateGeometryManager();
  std::unique_ptr<CGeometry3D> geometry;
  std::unique_ptr<CRegistry> registry;
  std::unique_ptr<CAssignable> assignable;
  std::unique_ptr<CUIAssignable> ui;
  size_t faces = 0;

  Scene() {
    int n = 0;
    std::vector<std::int32_t> parts;
    for (const kernelpeers::Solid& s : Solids()) {
      const AString name = AString(L"S") + AString(n++);
      parts.push_back(s.cylinder ? testmodels::MakeCylinder(*manager, name, s.origin, s.size.x, s.size.z)
                                 : testmodels::MakeBox(*manager, name, s.origin, s.size));
    }
    geometry = std::make_unique<CGeometry3D>(manager.get());
    registry = std::make_unique<CRegistry>(nullptr, geometry.get());
    auto* list = new CEntityIDList;
    std::vector<std::int32_t> ids;
    for (std::int32_t part : parts) {
      ids.clear();
      manager->GetTopology(nullptr)->GetFaceIDs(part, ids);
      for (std::int32_t id : ids) list->AddFaceID(id);
      faces += ids.size();
    }
    assignable = std::make_unique<CAssignable>(list);
    ui = std::make_unique<CUIAssignable>(assignable.get(), registry.get());
  }
  // The display tolerances the cache uses.
  void Tolerances(double& surface, double& normal) const {
    surface = 0;
    normal = 15;
    manager->GetGeometryModel(nullptr)->GetFacetTolerances(surface, normal);
  }
  size_t Build() const {
    CAssignableVisDataCache cache;
    ui->RefreshVisCache(cache, nullptr);
    return cache.GetDList() ? cache.GetDList()->Count(vgl_Primitive::k_Polygon) : 0;
  }
};

bool SameWork();

void BM_CacheOurs(benchmark::State& state) {
  static const bool same = SameWork();
  if (!same) std::exit(1);
  size_t triangles = 0, faces = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<Scene>();  // no face meshed yet
    faces = scene->faces;
    state.ResumeTiming();
    triangles = scene->Build();
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  state.counters["faces"] = static_cast<double>(faces);
  state.counters["triangles"] = static_cast<double>(triangles);
}

void BM_CachePeer(benchmark::State& state) {
  double surface = 0, normal = 15;
  Scene().Tolerances(surface, normal);
  kernelpeers::CFaceMeshes peer(Solids());
  size_t triangles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    peer.Clean();
    state.ResumeTiming();
    triangles = peer.Mesh(surface, normal);
  }
  state.counters["faces"] = static_cast<double>(peer.GetNumFaces());
  state.counters["triangles"] = static_cast<double>(triangles);
}

// Both sides must make the same faces into the same number of triangles.
bool SameWork() {
  Scene scene;
  double surface = 0, normal = 15;
  scene.Tolerances(surface, normal);
  kernelpeers::CFaceMeshes peer(Solids());
  const size_t ours = scene.Build(), theirs = peer.Mesh(surface, normal);
  if (scene.faces != peer.GetNumFaces() || ours != theirs) {
    std::fprintf(stderr, "assignment_display_bench: the sides differ: %zu faces, %zu triangles against %zu, %zu\n",
                 scene.faces, ours, peer.GetNumFaces(), theirs);
    return false;
  }
  return true;
}

}  // namespace

BENCHMARK(BM_CacheOurs)->Name("AssignmentDisplayCache:Ours")->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachePeer)->Name("AssignmentDisplayCache:BRepMesh")->Iterations(4)->Unit(benchmark::kMillisecond);

KESSEL_BENCH_MAIN();
