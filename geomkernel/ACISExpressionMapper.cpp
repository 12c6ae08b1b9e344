/*
 * Produces the kernel's spelling of an expression piece by piece, as the text generator calls back
 * for complex values, labels and function calls. Apart from a few known labels, the writing itself
 * is left to the base strategy, so text comes out even for constructs recorded as errors. Errors
 * and variable flags build up across calls, so a mapper used for a second expression needs
 * ResetErrors first.
 */
#include "geomkernel/ACISExpressionMapper.h"

#include "host/plinth/Assert.h"

namespace {

// A name missing from the table is not kUnsupported: it passes through unchanged and without an
// error.
enum FunctionKind { kUnsupported = 0, kRenamed = 1, kLogBase = 2 };

// newName is null for unsupported functions and is read only for the other two kinds.
struct FunctionEntry {
  const wchar_t* name;
  FunctionKind kind;
  const wchar_t* newName;
};

const std::vector<FunctionEntry>& FunctionTable() {
  // Built once, on first use. FindFunction hands out pointers into this vector, so it must not
  // change afterwards.
  static const std::vector<FunctionEntry> s_Table = [] {
    std::vector<FunctionEntry> t = {
        {L"acos", kRenamed, L"arccos"},   {L"acosh", kRenamed, L"arccosh"}, {L"asin", kRenamed, L"arcsin"},
        {L"asinh", kRenamed, L"arcsinh"}, {L"atan", kRenamed, L"arctan"},   {L"atanh", kRenamed, L"arctanh"},
        {L"log10", kLogBase, L"log"},     {L"log20", kLogBase, L"log"},
    };
    for (const wchar_t* n :
         {L"ang",  L"ang_deg", L"ang_rad", L"arg",     L"atan2",   L"avg",   L"cang_deg", L"cang_rad", L"conjg",
          L"cmplx", L"dB",     L"dB10",    L"dB20",    L"dBm",     L"dBW",   L"deriv",    L"even",     L"if",
          L"im",   L"int",     L"integ",   L"intrx",   L"intry",   L"j0",    L"j1",       L"jn",       L"mag",
          L"max",  L"max2",    L"message", L"min",     L"min2",    L"mod",   L"msmooth",  L"nint",     L"pk2pk",
          L"polar", L"pow",    L"PWLX",    L"PWLY",    L"odd",     L"re",    L"rect",     L"rem",      L"risetime",
          L"rms",  L"s2y",     L"s2z",     L"sgn",     L"y0",      L"y1",    L"yn",       L"y2s",      L"y2z"})
      t.push_back({n, kUnsupported, nullptr});
    return t;
  }();
  return s_Table;
}

// Compares whole names without regard to case: "ATANH" finds "atanh", and "max2" does not stop at
// "max". Null means that the function needs no special treatment.
const FunctionEntry* FindFunction(const AString& name) {
  for (const FunctionEntry& e : FunctionTable())
    if (name.CompareNoCase(e.name) == 0) return &e;
  return nullptr;
}

}  // namespace

ACISExpressionMapper::ACISExpressionMapper(int equationKind)
    : SimpleValueTextGeneratorStrategy(false, true), m_equationKind(equationKind) {}

AString ACISExpressionMapper::ErrorKindText(int kind) {
  switch (kind) {
    case kComplexNumber: return L"Complex numbers are not supported.";
    case kFunctionNotSupported: return L"Function not supported.";
    case kCurveUsesUV: return L"For curve equations [u, v] are not allowed.";
    case kSurfaceUsesT: return L"For surface equations [t] is not allowed.";
    default: return AString();
  }
}

void ACISExpressionMapper::ResetErrors() {
  m_errors.clear();
  m_usedT = m_usedU = m_usedV = false;
  m_variableErrorReported = false;
}

int ACISExpressionMapper::GetErrors(std::vector<AString>& errors) {
  // An error without a text of its own gives its kind's text alone. The list is only read, so a
  // second call delivers the same errors again.
  for (const Error& e : m_errors)
    errors.push_back(e.text.empty() ? ErrorKindText(e.kind) : e.text + L": " + ErrorKindText(e.kind));
  const int noOfErrors = static_cast<int>(errors.size());
  QUO_ASSERT_TEXT(noOfErrors == static_cast<int>(m_errors.size()), "noOfErrors == m_errors.size()");
  return noOfErrors;
}

void ACISExpressionMapper::ComplexValueToString(AString& out, double re, double im) {
  Record(kComplexNumber, AString());
  SimpleValueTextGeneratorStrategy::ComplexValueToString(out, re, im);
}

void ACISExpressionMapper::LabelValueToString(AString& out, const AString& label) {
  // The flag is an index into the array in MarkVariable, so both orders must agree. PI has -1
  // because it is a constant and may appear in either kind of equation.
  static const struct {
    const wchar_t* label;
    const wchar_t* written;
    int flag;
  } k_Labels[] = {{L"_t", L"t", 0}, {L"_u", L"u", 1}, {L"_v", L"v", 2}, {L"PI", L"PI", -1}};
  for (const auto& l : k_Labels)
    if (label.CompareNoCase(l.label) == 0) {
      if (l.flag >= 0) MarkVariable(l.flag);
      out = l.written;
      return;
    }
  SimpleValueTextGeneratorStrategy::LabelValueToString(out, label);
}

void ACISExpressionMapper::MarkVariable(int flagIndex) {
  bool* flags[3] = {&m_usedT, &m_usedU, &m_usedV};
  *flags[flagIndex] = true;
  if (m_equationKind == kCurve) {
    // The flags stay set, and one shared marker limits the record to a single entry. In "_u+_v"
    // the label _u records the error, and _v then finds it already reported.
    if (!m_variableErrorReported && (m_usedU || m_usedV)) {
      m_variableErrorReported = true;
      Record(kCurveUsesUV, AString());
    }
  } else if (m_equationKind == kSurface) {
    if (!m_variableErrorReported && m_usedT) {
      m_variableErrorReported = true;
      Record(kSurfaceUsesT, AString());
    }
  } else {
    // An unknown equation kind is reported to the host only. Nothing enters the error list, and
    // the label is still rewritten.
    QUO_ASSERT_TEXT(false, "0");
  }
}

void ACISExpressionMapper::FunctionCallToString(AString& out, const AString& function,
                                                const std::vector<AString>& args, bool reversedArguments) {
  const FunctionEntry* e = FindFunction(function);
  if (!e) {
    SimpleValueTextGeneratorStrategy::FunctionCallToString(out, function, args, reversedArguments);
    return;
  }
  switch (e->kind) {
    case kUnsupported:
      // Keeps the name as the expression spelled it, so "MOD(_t,2)" is reported as "MOD", not as
      // the table's "mod".
      Record(kFunctionNotSupported, function);
      SimpleValueTextGeneratorStrategy::FunctionCallToString(out, function, args, reversedArguments);
      return;
    case kRenamed:
      SimpleValueTextGeneratorStrategy::FunctionCallToString(out, e->newName, args, reversedArguments);
      return;
    case kLogBase: {
      // The base is the rest of the name after "log" ("log10" -> "10").
      const AString extra = function.Mid(3);
      std::vector<AString> withBase;
      // A reversed list holds the last argument first, so the base goes in front there and at the
      // end otherwise. For log10(x) the lists are {"10", "x"} and {"x", "10"}, and both are
      // written as "log(x,10)".
      if (reversedArguments) withBase.push_back(extra);
      withBase.insert(withBase.end(), args.begin(), args.end());
      if (!reversedArguments) withBase.push_back(extra);
      SimpleValueTextGeneratorStrategy::FunctionCallToString(out, e->newName, withBase, reversedArguments);
      return;
    }
  }
}
