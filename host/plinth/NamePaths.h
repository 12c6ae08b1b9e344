// Names as parts of paths.
//
//   AString folder = results + L"/" + NameAsPathPart_G(design->GetName());
//
// A project, design, setup or sweep name becomes one part of a path (a
// folder or file name under the folder the name belongs in): the name itself
// when it is a plain file name, else with '%', the separators '/' and '\',
// control characters and DEL written as "%XX" (two hex digits of the byte);
// "." and ".." become "%2E" and "%2E%2E", and an empty name "%". No name can
// make the path leave its folder, and two different names never share a part.
// The library and the engine process both name result folders with it.
#pragma once

#include "host/plinth/AString.h"

AString NameAsPathPart_G(const AString& name);
