// The sample product module of kessel-demo: a small store of ports edited
// through undoable commands, and the product's KesselFactory.
#pragma once

#include <iosfwd>

// Runs the command scenario: registers the product's factory (made by
// libkessel), then adds, edits, renames and deletes ports through the
// project's executor, shows a refused and a failing command leaving the
// project as it was, undoes and redoes the whole chain, plays back script
// arguments and prints the recorded script lines. Answers 0 when every check
// held, 1 otherwise.
//
// The library is opened by path (KESSEL_LIBRARY_PATH) and closed again; the
// second form uses a handle the caller already has (from dlopen).
int RunCommandDemo(std::ostream& out);
int RunCommandDemo(std::ostream& out, void* kesselLibrary);
