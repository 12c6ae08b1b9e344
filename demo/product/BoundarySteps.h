// Steps of the sample product module that work on boundaries and excitations.
#pragma once

#include <iosfwd>

// Assigns boundaries and a port to the layered board, validates and checks
// them for overlaps, saves the store to a file, reloads it into a fresh store,
// hands it to the solver side and prints each step.
bool RunBoundaryStep(std::ostream& out, const char* outDir);
// Boundaries assigned, renamed, reprioritised and deleted by script through
// the boundary module; undone and redone; a part copied with its port.
bool RunBoundaryCommandStep(std::ostream& out, const char* outDir);
