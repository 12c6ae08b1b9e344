// The design's side of data links.
#include <algorithm>
#include <memory>

#include "host/appframe/DesignManager.h"
#include "host/appframe/FactoryBase.h"
#include "host/linkbridge/DataLinkCmdHelper.h"
#include "host/linkbridge/DataLinkComPipe.h"
#include "host/linkbridge/DataLinkConfiguration.h"
#include "host/linkbridge/DataLinkPartnerInfo.h"
#include "host/mfc/ResourceModule.h"
#include "host/resultstore/SolutionManager.h"
#include "host/servicekit/DataLink.h"
#include "host/viewkit/Desktop.h"
#include "kessel/design/EMDesignBase.h"

namespace {

// Gives the design another name until the scope ends, however it ends.
class TemporaryName {
public:
  // The initializer list copies the current name before the body replaces it; the copy is by
  // value, so SetName cannot change it.
  TemporaryName(DesignBase& design, const AString& name) : m_Design(design), m_Own(design.GetName()) {
    m_Design.SetName(name);
  }
  ~TemporaryName() { m_Design.SetName(m_Own); }
  // A copy would restore the name a second time, at the end of its own scope.
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;

private:
  DesignBase& m_Design;
  AString m_Own;
};

constexpr int k_HiddenFlagBit = 5;

}  // namespace

// The caller owns the new record. The partner's name plays no part here.
DataLinkPartnerInfo* EMDesignBase::CreatePartnerInfo(const AString&) const { return new DataLinkPartnerInfo(); }

// Later lists win when a name occurs twice, since entries are assigned in the order project,
// local, indexed.
void EMDesignBase::GetLinkableParameters(std::map<AString, Value>& out, bool all) const {
  auto add = [&](const CVariableList& list) {
    for (const Variable& v : list.GetEntries()) {
      // Without `all`, only visible constants are offered: of w = 2mm, gap = w*2 and a hidden 5mm,
      // just w remains.
      if (!all && (list.HasPropertyFlag(v.name, k_HiddenFlagBit) || !v.value.IsConstant())) continue;
      out.insert_or_assign(v.name, all ? v.value : Value(v.value.GetValueText(true), 90));
    }
  };
  if (IDesignMgr* dm = GetIDesignMgr()) add(dm->GetProjectVariables());
  if (IDesignEditor* editor = GetIDesignEditor()) {
    add(editor->GetLocalVariables());
    add(editor->GetIndexedVariables());
  }
}

// A given record is extended and returned; for null a new one is made, which the caller then owns.
// Entries go under the design's own name, while `name` only selects the solutions.
DataLinkPartnerInfo* EMDesignBase::GetConfigurable(const AString& name, DataLinkPartnerInfo* info) const {
  if (!info) info = CreatePartnerInfo(name);
  const AString me = GetName();
  info->AddDesign(me);
  std::vector<AString> solutions;
  GetLinkableSolutions(name, solutions);
  for (const AString& s : solutions) info->AddSolution(me, s);
  std::map<AString, Value> params;
  GetLinkableParameters(params, false);
  info->SetParameters(me, params);
  return info;
}

IDataLinkPipe* EMDesignBase::CreatePipeToPartner(const DataLink* link, const AString& name,
                                                 const DataLinkApp* app) const {
  // Switches MFC to the application's module state until the function returns. The caller owns the
  // pipe.
  AFX_MANAGE_STATE(AfxGetAppModuleState());
  return new DataLinkComPipe(this, link, name, app, true);
}

IDataLinkPipe* EMDesignBase::CreatePipeToPartner(const DataLinkConfiguration* config, const AString& name,
                                                 const DataLinkApp* app) const {
  AFX_MANAGE_STATE(AfxGetAppModuleState());
  return new DataLinkComPipe(this, config, name, app, true);
}

// Sends this design, or one instance of it, to the partner unless the partner has it already, then
// adapts the link's parameters to those the partner reports.
bool EMDesignBase::SetupPartner(const DataLinkCmdHelper* helper) {
  if (!helper || !helper->GetDataLink()) return false;
  bool ok = true;
  // The nested link goes first. Its failure does not stop this one but is remembered and makes the
  // final answer false.
  if (const DataLinkCmdHelper* nested = helper->GetNestedHelper()) ok = SetupPartner(nested);
  DataLink* link = helper->GetDataLink();
  const DataLinkApp* app = helper->GetPartnerApp();
  std::unique_ptr<IDataLinkPipe> pipe(CreatePipeToPartner(link, helper->GetPartnerName(), app));
  if (pipe->IsPartnerSetUp()) return ok;

  const AString partner = link->GetPartnerDesign();
  FactoryBase* factory = GetFactory();
  const AString product = factory ? factory->GetProductName() : AString();
  IDesignMgr* dm = GetIDesignMgr();
  IDesktop* desktop = dm ? dm->GetIDesktop() : nullptr;
  const AString identity = desktop ? desktop->GetIdentity() : AString();
  // A whole design is the default. A single instance goes only to a partner in the same
  // application, and only if it takes instances or is of the same product.
  bool whole = true;
  if (app && identity == app->GetIdentity())
    whole = !app->TakesDesignInstances() && !GetPartnerProductName(helper->GetPartnerName()).EqualsNoCase(product);

  bool accepted = false;
  if (whole) {
    io::CBlock block(L"Design");
    accepted = CopyDesign(block) && pipe->SendDesign(block.Pack(), partner);
  } else {
    io::CBlock block;
    bool written = false;
    {
      // The instance is written under the partner's name. The scope closes before the send, so the
      // design has its own name again by then.
      TemporaryName rename(*this, link->GetPartnerDesign());
      IDesignInstance* source = helper->GetSourceInstance();
      auto* sourceDesign = source ? dynamic_cast<DesignBase*>(source->GetIDesign()) : nullptr;
      IDesignMgr* sourceManager = sourceDesign ? sourceDesign->GetIDesignMgr() : nullptr;
      // Without a source instance, or one whose design has no manager, nothing is written and the
      // setup fails.
      written = sourceManager && sourceManager->WriteDesignInstance(source, block, true);
    }
    accepted = written && pipe->SendDesignInstance(block.Pack(), partner);
  }
  // Leaves before the link is touched, so a refusal changes neither its partner name nor its
  // parameters.
  if (!accepted) return false;
  link->SetPartnerDesign(partner);
  if (const DataLinkPartnerInfo* info = pipe->GetPartnerInfo()) {
    std::vector<AString> names;
    if (info->GetParameters(partner, names) && !names.empty()) {
      VariableNameSpace ns(1, 1, 0);
      SetupVariableNameSpace(ns, false);
      link->ReMapParams(names);
    }
  }
  // Stands on the left of && so that it runs even if the nested setup failed.
  return CustomSetupPartner(helper) && ok;
}

const ISolution* EMDesignBase::DecodeDataLinkConfig(const AString& packed, const AString& defaultSubItem,
                                                    DataLinkConfiguration& config, VariableValues* values) {
  io::CBlock block;
  if (io::CBlock::Unpack(packed, block) != io::k_Read) return nullptr;
  // Read into a local first: damaged text must leave the caller's `config` as it was.
  DataLinkConfiguration read;
  if (read.ReadFromBlock(block) < 0) return nullptr;
  config = read;
  ISolutionMgr* mgr = GetISolutionMgr();
  AString name = config.GetSolutionName();
  if (name.empty() && mgr) {
    std::vector<const ISolution*> solutions;
    mgr->GetSolutions(solutions);
    // The name order ignores case, with an exact comparison for names that differ only in case, so
    // the choice below doesn't depend on the manager's order.
    std::stable_sort(solutions.begin(), solutions.end(), [](const ISolution* a, const ISolution* b) {
      const int c = a->GetName().CompareNoCase(b->GetName());
      return c != 0 ? c < 0 : a->GetName() < b->GetName();
    });
    // Only the first solution is asked. If it lacks the default sub-item, the name stays empty and
    // the result is null.
    if (!solutions.empty())
      if (const ISolution* sub = solutions.front()->GetSubItem(defaultSubItem)) name = sub->GetName();
  }
  const ISolution* result = mgr && !name.empty() ? mgr->GetSolution(name) : nullptr;
  // Filled even when no solution was found. The stored parameters come last and override: with w =
  // 2mm in the design and 3mm in the configuration, the caller gets 3mm.
  if (values) {
    if (IDesignMgr* dm = GetIDesignMgr()) dm->GetProjectVariables().CopyTo(*values);
    if (IDesignEditor* editor = GetIDesignEditor()) {
      editor->GetLocalVariables().CopyTo(*values);
      editor->GetIndexedVariables().CopyTo(*values);
    }
    for (const auto& [n, v] : config.GetParameters()) values->SetVariable(n, v);
  }
  return result;
}
