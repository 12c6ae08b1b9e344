#pragma once

#include <iosfwd>

// A board design solved by the sample engine: a setup with a 5-point sweep
// through the "Solve" script call, then its mesh operations, with progress,
// messages, the end message and the result files.
bool RunSolveStep(std::ostream& out, const char* outDir);
