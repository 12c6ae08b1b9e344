/*
 * Both calls forward to QuoDebug, so no state lives here.
 */
#include "math/geometry/GeomDump.h"

#include "host/plinth/QuoDebug.h"

namespace geom {
bool IsGeomDumpOn_G() { return IsQuoDebugOn_G(); }
void SetGeomDumpOn_G(bool on) { SetQuoDebugOn_G(on); }
}  // namespace geom
