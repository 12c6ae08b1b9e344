// Names as parts of paths.
//
//   AString folder = results + L"/" + NameAsPathPart_G(design->GetName());
//
// A project, design, setup or sweep name becomes one part of a path (a
// folder or file name under the folder the name belongs in): the name itself
// when it is a plain file name, else with '%', the separators '/' and '\',
// control characters and DEL written as "%XX" (two hex digits of the byte);
// "." and ".." become "%2E" and "%2E%2E", and an empty name "%". A byte that
// was not UTF-8 (held in the name as AString's escape U+DC80..U+DCFF) is
// written as "%XX" of that byte, never as the byte itself, and a unit that is
// no character (another surrogate, or past U+10FFFF) as "%{XXXX}" (its hex
// digits), so "é" stays "é" while the bytes C3 A9 that were not
// read as UTF-8 give "%C3%A9". No name can make the path leave its folder,
// and two different names never share a part: a literal '%' is always
// "%25", so every escape reads back as what it stands for. The library and
// the engine process both name result folders with it.
#pragma once

#include "host/plinth/AString.h"

AString NameAsPathPart_G(const AString& name);
