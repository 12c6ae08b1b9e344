// The sample product module of kessel-demo, built as its own shared library
// that links libkessel, as a real product module does. The demo host loads it
// after it has loaded and initialised libkessel, and runs its steps.
#pragma once

#include <iosfwd>

struct SampleStep {
  const char* title;
  // Prints what it does to `out`, writes any files into `outDir`; false on failure.
  bool (*run)(std::ostream& out, const char* outDir);
};

// The module's steps, in order; answers their count.
extern "C" int GetSampleProductSteps(const SampleStep** steps);
