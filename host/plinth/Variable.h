// Variable: one named variable as a variable list keeps it: its name, its
// value (a number or an expression, with units) and its property flags.
//
//   CVariableList vars;                           // host/appframe/VariableList.h
//   vars.SetVariable(L"w", Value(L"2mm", Units::kNoUnits));
//   const Variable* w = vars.FindVariableObject(L"w");
//   w->GetName();                                 // "w"
//
// A pointer to a list's variable stays valid until that list changes.
#pragma once

#include "host/plinth/AString.h"
#include "host/plinth/Value.h"

struct Variable {
  AString name;
  Value value;
  unsigned flags = 0;

  const AString& GetName() const { return name; }
  const Value& GetValue() const { return value; }
};
