// The geometry library's one debug-dump switch (initially off). It is the host's
// debug-print flag, so turning it on makes every dump reach QuoDebug's sink.
#pragma once

namespace geom {
bool IsGeomDumpOn_G();
void SetGeomDumpOn_G(bool on);
}  // namespace geom
