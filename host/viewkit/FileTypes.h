// The host's numbered file types: each type has an extension and a
// description; groups of types (for file dialogs that accept several) are
// numbered too.
//
//   base::EnumSet_T<int, 200> set = GetCombinedExtensions(k_FileGroupCircuit);
//   AString filter = GetFilterString(set);   // "Spice Netlist (*.sp)|*.sp|...|"
//   int type = GetFileTypeFromExtension(L".CIR", set);   // k_FileTypeSpiceCir
//   AString ext = GetFileExtension(k_FileTypeProject);   // ".kproj"
//
// An extension no member of the set has gives k_FileTypeUnknown.
#pragma once

#include <bitset>

#include "host/plinth/AString.h"

namespace base {
// A set of small non-negative numbers (members 0 to N-1), as bits; members
// are addressed by position in ascending order.
template <class E, int N>
class EnumSet_T {
public:
  EnumSet_T() = default;
  void Add(int m) {
    if (m >= 0 && m < N) m_Bits.set(static_cast<size_t>(m));
  }
  bool Contains(int m) const { return m >= 0 && m < N && m_Bits.test(static_cast<size_t>(m)); }
  int Count() const { return static_cast<int>(m_Bits.count()); }
  bool IsEmpty() const { return m_Bits.none(); }
  // The member at 0-based position `pos` in ascending order, or -1.
  int GetAt(int pos) const {
    for (int m = 0; m < N; ++m)
      if (m_Bits.test(static_cast<size_t>(m)) && pos-- == 0) return m;
    return -1;
  }
  // The 0-based position of a member, or -1.
  int PositionOf(int member) const {
    if (!Contains(member)) return -1;
    int pos = 0;
    for (int m = 0; m < member; ++m) pos += m_Bits.test(static_cast<size_t>(m)) ? 1 : 0;
    return pos;
  }

private:
  std::bitset<N> m_Bits;
};
}  // namespace base

using FileTypeSet = base::EnumSet_T<int, 200>;

enum FileType : int {
  k_FileTypeProject = 0,
  k_FileTypeGDSII = 1,
  k_FileTypeLayerMap = 2,
  k_FileTypeThalmLink = 3,
  k_FileTypeUnknown = 11,  // an extension the host does not know in a set
  k_FileTypeSpiceSp = 20,
  k_FileTypeSpiceCir = 21,
  k_FileTypePSpiceLib = 22,
  k_FileTypeTouchstone2 = 23,
  k_FileTypeCircuitText = 24,
};

enum FileTypeGroup : int {
  k_FileGroupProject = 0,
  k_FileGroupCircuit = 1,
  k_FileGroupSpice = 2,
};

// The extension of a type with its dot (".sp"); empty for an unknown type.
AString GetFileExtension(int fileType);
// The description of a type ("Spice Netlist").
AString GetFileTypeDescription(int fileType);
// The types of a group; empty for an unknown group.
FileTypeSet GetCombinedExtensions(int group);
// "Description (*.ext)|*.ext|" for every member in ascending order.
AString GetFilterString(const FileTypeSet& set);
// The member whose extension equals `extension` (with its dot, case
// ignored), or k_FileTypeUnknown.
int GetFileTypeFromExtension(const AString& extension, const FileTypeSet& set);
