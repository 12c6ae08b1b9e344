// Steps of the sample product module that run kernel operations from their
// parameter objects, undo and redo them, and cut bodies into layers.
#pragma once

#include <iosfwd>

bool RunKernelUndoStep(std::ostream& out, const char* outDir);
