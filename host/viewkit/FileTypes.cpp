/*
 * Maps numbered file types to extensions and descriptions through one constant table, and builds
 * type groups, dialog filters and reverse lookups on top of it. The text functions go through
 * Find, so a new type needs a table row, and also a place in GetCombinedExtensions if a group
 * should offer it.
 */
#include "host/viewkit/FileTypes.h"

namespace {

struct FileTypeEntry {
  int type;
  const wchar_t* extension;
  const wchar_t* description;
};

constexpr FileTypeEntry kTypes[] = {
    {k_FileTypeProject, L".kproj", L"Kessel Project"},
    {k_FileTypeGDSII, L".gds", L"GDSII Stream"},
    {k_FileTypeLayerMap, L".layermap", L"Layer Mapping File"},
    {k_FileTypeThalmLink, L".xml", L"THALM Link Format"},
    {k_FileTypeUnknown, L"", L"All Files"},
    {k_FileTypeSpiceSp, L".sp", L"Spice Netlist"},
    {k_FileTypeSpiceCir, L".cir", L"Spice Circuit"},
    {k_FileTypePSpiceLib, L".lib", L"PSpice Library"},
    {k_FileTypeTouchstone2, L".s2p", L"Touchstone"},
    {k_FileTypeCircuitText, L".ckt", L"Circuit Text"},
};

// Searches by the type field, not by array index: the numbers have gaps, and the rows are not in
// numeric order.
const FileTypeEntry* Find(int type) {
  for (const FileTypeEntry& e : kTypes)
    if (e.type == type) return &e;
  return nullptr;
}

}  // namespace

AString GetFileExtension(int fileType) {
  const FileTypeEntry* e = Find(fileType);
  return e ? AString(e->extension) : AString();
}

AString GetFileTypeDescription(int fileType) {
  const FileTypeEntry* e = Find(fileType);
  return e ? AString(e->description) : AString();
}

FileTypeSet GetCombinedExtensions(int group) {
  FileTypeSet set;
  switch (group) {
    case k_FileGroupProject: set.Add(k_FileTypeProject); break;
    case k_FileGroupCircuit:
      for (int t : {k_FileTypeSpiceSp, k_FileTypeSpiceCir, k_FileTypePSpiceLib, k_FileTypeCircuitText}) set.Add(t);
      break;
    case k_FileGroupSpice:
      for (int t : {k_FileTypeSpiceSp, k_FileTypeSpiceCir}) set.Add(t);
      break;
    default: break;
  }
  return set;
}

// Members come in ascending number order. For k_FileGroupSpice, types 20 and 21, the result is
// "Spice Netlist (*.sp)|*.sp|Spice Circuit (*.cir)|*.cir|". A type without an extension gets the
// pattern *.*.
AString GetFilterString(const FileTypeSet& set) {
  AString filter;
  for (int pos = 0; pos < set.Count(); ++pos) {
    const int type = set.GetAt(pos);
    const AString ext = GetFileExtension(type);
    const AString pattern = ext.empty() ? AString(L"*.*") : AString(L"*") + ext;
    filter += GetFileTypeDescription(type) + L" (" + pattern + L")|" + pattern + L"|";
  }
  return filter;
}

int GetFileTypeFromExtension(const AString& extension, const FileTypeSet& set) {
  for (int pos = 0; pos < set.Count(); ++pos) {
    const int type = set.GetAt(pos);
    const AString ext = GetFileExtension(type);
    // Types without an extension are skipped, so an empty argument matches nothing and ends as
    // k_FileTypeUnknown.
    if (!ext.empty() && ext.CompareNoCase(extension) == 0) return type;
  }
  return k_FileTypeUnknown;
}
