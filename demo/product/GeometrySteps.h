// Steps of the sample product module that work with the 2-D geometry library.
#pragma once

#include <iosfwd>

bool RunPlanarGeometryStep(std::ostream& out, const char* outDir);
