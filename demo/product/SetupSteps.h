// Steps of the sample product module that work on solve setups and sweeps.
#pragma once

#include <iosfwd>

// Adds a setup with a sweep to a design, then inserts, edits, copies and
// pastes, renames and deletes sweeps through the commands, undoes and redoes
// every step, and prints the recorded script lines.
bool RunSetupStep(std::ostream& out, const char* outDir);
