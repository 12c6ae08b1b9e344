// Steps of the sample product module that work on the 3-D model.
#pragma once

#include <iosfwd>

bool RunBoardModelStep(std::ostream& out, const char* outDir);
