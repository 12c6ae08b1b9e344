// Steps of the sample product module that work with EM designs.
#pragma once

#include <iosfwd>

// Derives an EM design and instance, builds a few bodies of the layered
// board in a design, writes the project to a file, reloads it into a fresh
// project, copies and pastes the design, and prints what it compared.
bool RunDesignStep(std::ostream& out, const char* outDir);

// Makes a 2-D design from the XY section of a small board (CCreate2DDesignCmd),
// prints the sections' areas, sweeps them back into a new 3-D design by 1.6 mm
// and checks and prints the volumes, with the sweep undone and redone.
bool RunSectionStep(std::ostream& out, const char* outDir);

// Sends a board design to a partner application (a second kessel-demo
// started with --link-partner) for a data link, reads back what the partner
// holds and lists the parameters the link may set.
bool RunDataLinkStep(std::ostream& out, const char* outDir);

// The partner application's side: serves link requests on descriptor `fd`
// for board designs until the other side closes; 0 for a clean close.
extern "C" int ServeSampleLinkPartner(int fd);
