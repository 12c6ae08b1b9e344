/*
 * Holds the module's table of demo steps and hands it to the host through one C function. The host
 * gets a pointer to the first entry and a count, and calls the steps through their function
 * pointers. The step functions themselves are declared in the included headers.
 */
#include "demo/product/SampleProduct.h"

#include <ostream>

#include "demo/product/ArcPolygonSteps.h"
#include "demo/product/DesignSteps.h"
#include "demo/product/ExportSteps.h"
#include "demo/product/DistributedSteps.h"
#include "demo/product/BoundarySteps.h"
#include "demo/product/GeometrySteps.h"
#include "demo/product/KernelOpSteps.h"
#include "demo/product/ModelSteps.h"
#include "demo/product/SetupSteps.h"
#include "demo/product/SolveSteps.h"

namespace {
// The order here is the order the host sees. A new step needs its header above and one entry,
// title first, with a function of the signature in SampleStep.
const SampleStep kSampleSteps[] = {
    {"3-D model: a layered board on the geometry kernel", RunBoardModelStep},
    {"3-D model: kernel operations in one command, undone and redone; layers by axis-plane cuts", RunKernelUndoStep},
    {"EM design: derived design and instance, project file written and reloaded, copy and paste", RunDesignStep},
    {"Data links: the board sent to a partner application (a second kessel-demo process)", RunDataLinkStep},
    {"3-D model: a 2-D design from a section of the board, swept back into 3-D; areas and volumes", RunSectionStep},
    {"Boundaries: a port and boundaries on the board, saved, reloaded, handed to the solver", RunBoundaryStep},
    {"Boundaries: script calls through the boundary module, undone and redone; a part pasted with its port", RunBoundaryCommandStep},
    {"Setups and sweeps: sweeps inserted, edited, pasted, renamed and deleted by command, undone and redone", RunSetupStep},
    {"2-D geometry: trace segments, placement, stored forms and an R-tree", RunPlanarGeometryStep},
    {"2-D geometry: arc polygons united, intersected and offset; areas checked; arc-polygons.svg", RunArcPolygonStep},
    {"Analysis: a setup with a 5-point sweep solved by the engine process, then its mesh operations", RunSolveStep},
    {"Exports: the board's conductors as GDSII (board.gds) and a coupling file (board-thalm.xml)", RunExportStep},
    {"Distributed solve: a 6-frequency sweep on 3 local mpirun slots, with a retried task and task profiles",
     RunDistributedSolveStep},
};
}  // namespace

// C linkage keeps the exported name unmangled, so it can be looked up in the shared library. The
// table is static: the caller must not free it and may use it only while the library stays loaded.
// The argument must not be null.
extern "C" int GetSampleProductSteps(const SampleStep** steps) {
  *steps = kSampleSteps;
  // Derived from the table, so the count follows when entries are added or removed.
  return static_cast<int>(sizeof kSampleSteps / sizeof kSampleSteps[0]);
}
