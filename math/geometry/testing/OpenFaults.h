// Generated Boolean cases whose faults are known and not yet mended. Each
// such test stays in the suite and says so when skipped, so that nobody
// takes a skip for a pass; KESSEL_OPEN_FAULTS=1 runs them, which is how the
// one mending the fault shows it gone (then the skip goes).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#define KESSEL_SKIP_OPEN_FAULT(what)                                                       \
  do {                                                                                     \
    const char* open_faults = std::getenv("KESSEL_OPEN_FAULTS");                           \
    if (open_faults == nullptr || open_faults[0] != '1')                                   \
      GTEST_SKIP() << "known open fault: " << (what) << " (KESSEL_OPEN_FAULTS=1 runs it)"; \
  } while (false)
