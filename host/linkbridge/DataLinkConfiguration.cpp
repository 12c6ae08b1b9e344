/*
 * Writes a link configuration to a block and reads it back strictly. The writer puts the project,
 * design and solution first and then the parameters in their stored order. The reader accepts the
 * items in whatever order they come, collects them in a separate object and replaces the current
 * one only once the whole block has passed.
 */
#include "host/linkbridge/DataLinkConfiguration.h"

void DataLinkConfiguration::AddParameter(const AString& name, const Value& value) {
  // Replacing in place keeps the parameter's position, which matters because equality compares the
  // list in order.
  for (auto& [n, v] : m_Params)
    if (n == name) {
      v = value;
      return;
    }
  m_Params.emplace_back(name, value);
}

// Block form: Project='', Design='Source', Soln='Setup1 : LastAdaptive',
// then Param('w', '3mm', 90) per parameter.
bool DataLinkConfiguration::WriteToBlock(io::CBlock& block) const {
  block << io::CBlock_named_value(L"Project", io::CBlock_value(m_Project));
  block << io::CBlock_named_value(L"Design", io::CBlock_value(m_Design));
  block << io::CBlock_named_value(L"Soln", io::CBlock_value(m_Solution));
  for (const auto& [name, value] : m_Params) {
    io::CBlock_func f(L"Param");
    f << io::CBlock_value(name) << io::CBlock_value(value.GetText())
      << io::CBlock_value(static_cast<long long>(value.GetUnits()));
    block << f;
  }
  return true;
}

io::ReadError DataLinkConfiguration::ReadFromBlock(const io::CBlock& block) {
  DataLinkConfiguration read;
  bool seen[3] = {false, false, false};
  for (const auto& item : block) {
    if (const io::CBlock_named_value* nv = item->AsNamedValue()) {
      static const wchar_t* const keys[3] = {L"Project", L"Design", L"Soln"};
      AString* targets[3] = {&read.m_Project, &read.m_Design, &read.m_Solution};
      // The index ends at 3 for an unknown key; Soln, for example, gives 2 and selects the
      // solution field.
      int k = 0;
      while (k < 3 && nv->GetName() != keys[k]) ++k;
      // A key given twice is refused, but a missing one is accepted and leaves its field empty.
      if (k == 3 || seen[k] || !nv->GetValue().IsString() || !nv->GetValue().GetString(*targets[k])) return io::k_BadValue;
      seen[k] = true;
      continue;
    }
    const io::CBlock_func* f = item->AsFunc();
    AString name, text;
    long long units = 0;
    // The null test and the argument count must come before the GetArg calls, and the range test
    // before units is narrowed to int.
    if (!f || f->GetName() != L"Param" || f->GetNumArgs() != 3 || f->GetArg(0).IsNamed() ||
        !f->GetArg(0).GetValue().IsString() || !f->GetArg(0).GetValue().GetString(name) ||
        !f->GetArg(1).GetValue().IsString() || !f->GetArg(1).GetValue().GetString(text) ||
        !f->GetArg(2).GetValue().GetInt(units) || units < INT32_MIN || units > INT32_MAX)
      return io::k_BadValue;
    Value v(text, static_cast<int>(units));
    if (!v.IsValid()) return io::k_BadValue;
    for (const auto& [n, old] : read.m_Params)
      if (n == name) return io::k_BadValue;
    read.m_Params.emplace_back(name, v);
  }
  *this = std::move(read);
  return io::k_Read;
}
