// CExportCircuitHelper: the rules for circuit model names.
//
//   QuorraMessage why;
//   CExportCircuitHelper::IsModelNameValid(L" a1 ", why);        // true
//   CExportCircuitHelper::IsModelNameValid(L"1abc", why);        // false, `why` set
//   CExportCircuitHelper::GetDefaultModelName(L"my ckt.txt");    // "my_ckt_txt"
//
// A model name is letters, digits and "_" only (ASCII), does not start with a
// digit, and is checked with its leading and trailing white space removed.
#pragma once

#include "host/plinth/AString.h"
#include "host/plinth/QuorraMessage.h"

class CExportCircuitHelper {
public:
  CExportCircuitHelper() = default;

  static bool IsValidCharForModelName(int c);
  // False with `message` set to the catalogue message (error, library
  // 30000, number 159) for an invalid name; `message` is untouched otherwise.
  static bool IsModelNameValid(const AString& name, QuorraMessage& message);
  // A valid model name made from `base`: a leading digit gets "Ckt_" in
  // front, an invalid first character becomes "Ckt_", any other invalid
  // character "_". An empty base gives "exportckt".
  static AString GetDefaultModelName(const AString& base);
};
