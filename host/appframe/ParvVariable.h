// ParvVariable: a design variable as a parametric study lists it, a text
// property of a PropList (name and value text) with the flag k_Flag; the
// variables a variation may set also carry k_ApplicableFlag.
//
//   PropList list(1);
//   instance->GetParavexVars(list, 1, true);
//   std::vector<const Property*> vars;
//   for (const Property& p : list)
//     if (ParvVariable::IsApplicable(p)) vars.push_back(&p);
//   list.ChangeProp(L"w", L"3mm");
//   instance->ApplyDesignVariation(vars);
#pragma once

#include "host/viewassets/PropList.h"

struct ParvVariable {
  // PropFlagSet members.
  static constexpr int k_Flag = 16;
  static constexpr int k_ApplicableFlag = 17;

  static bool IsParvVariable(const Property& p) { return p.GetFlags().Contains(k_Flag); }
  static bool IsApplicable(const Property& p) { return IsParvVariable(p) && p.GetFlags().Contains(k_ApplicableFlag); }
};
