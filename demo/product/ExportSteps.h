// Steps of the sample product module that export the board.
#pragma once

#include <iosfwd>

// The board's copper as a GDSII file and a coupling-data file for the
// structural and thermal solver.
bool RunExportStep(std::ostream& out, const char* outDir);
