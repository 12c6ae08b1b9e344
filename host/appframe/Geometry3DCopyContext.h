// CGeometry3DCopyContext: what the 3-D modeller hands the design's modules
// when it copies parts to its clipboard: the parts copied, and the
// collections that the modules fill so that what the copied parts depend on
// travels with them (design variables, material names, datasets).
//
//   CGeometry3DCopyContext ctx;
//   ctx.m_PartIDs = {4, 7};
//   ctx.m_VariableSource = &editor->GetLocalVariables();
//   boundaryModule->OnCopyParts(&ctx, block, cmd);
//   for (const Variable* v : ctx.m_Variables) ...   // each once
#pragma once

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Variable.h"
#include "host/plinth/VariableValues.h"

class CGeometry3DCopyContext {
public:
  // The parts (bodies) being copied.
  std::vector<std::int32_t> m_PartIDs;
  // Where variable names are resolved (the copying design's variables); may
  // be null, not owned.
  const IVariableServer* m_VariableSource = nullptr;
  // The design variables that copied data refers to, each once (not owned).
  std::vector<const Variable*> m_Variables;
  // The materials that copied data refers to, each once.
  std::vector<AString> m_MaterialNames;
  // The datasets that copied values refer to, by name.
  std::set<AString, AString::NoCaseLess> m_Datasets;

  void AddVariable(const Variable* v) {
    if (v && std::find(m_Variables.begin(), m_Variables.end(), v) == m_Variables.end()) m_Variables.push_back(v);
  }
  void AddMaterialName(const AString& name) {
    for (const AString& n : m_MaterialNames)
      if (n.CompareNoCase(name) == 0) return;
    m_MaterialNames.push_back(name);
  }
  void RegisterDataset(const AString& name) { m_Datasets.insert(name); }
  bool IsPartCopied(std::int32_t id) const {
    return std::find(m_PartIDs.begin(), m_PartIDs.end(), id) != m_PartIDs.end();
  }
};
