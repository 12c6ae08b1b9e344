// Steps of the sample product module that work with EM designs.
#pragma once

#include <iosfwd>

// Derives an EM design and instance, builds a few bodies of the layered
// board in a design, writes the project to a file, reloads it into a fresh
// project, copies and pastes the design, and prints what it compared.
bool RunDesignStep(std::ostream& out, const char* outDir);
