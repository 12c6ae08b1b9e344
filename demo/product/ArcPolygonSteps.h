// The sample product module's step with arc-edged polygons: a rounded pad, a
// thick trace with round ends and a disk, united, intersected and offset,
// their areas checked against closed forms, and a picture of them all.
#pragma once

#include <iosfwd>

bool RunArcPolygonStep(std::ostream& out, const char* outDir);
