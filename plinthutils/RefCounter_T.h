// RefCounter_T, the shared handle of copy-on-write data in the geometry
// library. It lives with the host's basic types (host/plinth/RefCounter_T.h)
// so that the host's own shared handles (host/kernel/KernelRef.h) use the same
// template without reaching into the library's folders; the library includes
// it from here.
#pragma once

#include "host/plinth/RefCounter_T.h"
