#pragma once

#include <iosfwd>

// A frequency sweep spread over three local mpirun slots of the sample
// engine: the jobs, their tasks, a retried task, the profile headings and the
// final status, then the manager released with its ranks and folder.
bool RunDistributedSolveStep(std::ostream& out, const char* outDir);
