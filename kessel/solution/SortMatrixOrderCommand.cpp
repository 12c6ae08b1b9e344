/*
 * Applies sort orders to a SortOrderMgr as one command and describes that change as a script call.
 * The command keeps its own copy of the orders, which DoIt hands to the manager. GetScriptCommand
 * and GetScriptArguments work from the same map and both ask IsSortInAlphaNumericForAll, so the
 * command name and its arguments agree.
 */
#include "kessel/solution/SortMatrixOrderCommand.h"

#include "host/appframe/DesignInstance.h"
#include "host/plinth/Assert.h"
#include "kessel/KesselInit.h"

const AString SortMatrixOrderCommand::kAlphaNumeric = L"*AlphaNum";

// A null instance is accepted: the base then gets neither project nor editor, which is enough to
// build the script text.
SortMatrixOrderCommand::SortMatrixOrderCommand(SortOrderMgr* manager, const SortOrderMgr::OrderMap& orders,
                                               IDesignInstance* instance, const AString& text)
    : QuorraCommand(instance ? instance->GetIProject() : nullptr,
                    instance ? instance->GetIDesignEditorInstance() : nullptr, text),
      m_Manager(manager),
      m_Orders(orders) {
  SetUndoable(true);
  SetModifiesProject(true);
}

SortMatrixOrderCommand::SortMatrixOrderCommand(SortOrderMgr* manager, const std::vector<long>& ids,
                                               const AString& group, IDesignInstance* instance, const AString& text)
    : SortMatrixOrderCommand(manager, SortOrderMgr::OrderMap{{group, ids}}, instance, text) {}

SortMatrixOrderCommand::SortMatrixOrderCommand(const SortMatrixOrderCommand& other)
    : QuorraCommand(other), m_Manager(other.m_Manager), m_Orders(other.m_Orders) {}

SortMatrixOrderCommand& SortMatrixOrderCommand::operator=(const SortMatrixOrderCommand& other) {
  if (this == &other) return *this;
  QuorraCommand::operator=(other);
  m_Manager = other.m_Manager;
  m_Orders = other.m_Orders;
  return *this;
}

SortMatrixOrderCommand::~SortMatrixOrderCommand() = default;

// The orders are applied before the notification, so that OnSortOrderChanged finds the new ones in
// place. Without a manager nothing is changed and the result is false.
bool SortMatrixOrderCommand::DoIt() {
  if (!m_Manager) return false;
  m_Manager->ApplySortOrders(this, m_Orders);
  m_Manager->OnSortOrderChanged(this);
  return true;
}

AString SortMatrixOrderCommand::GetUndoString() const { return LoadEMString(18070); }

// An empty map passes the loop and gives true, so a command without groups is scripted as
// AlphaNumericMatrix.
bool SortMatrixOrderCommand::IsSortInAlphaNumericForAll() const {
  for (const auto& [group, ids] : m_Orders)
    if (!SortOrderMgr::IsSortInAlphaNumeric(m_Orders, group)) return false;
  return true;
}

AString SortMatrixOrderCommand::GetScriptCommand() const {
  return IsSortInAlphaNumericForAll() ? AString(L"AlphaNumericMatrix") : AString(L"ReorderMatrix");
}

// An id without a name is asserted and left out, so the list can be shorter than ids.
void SortMatrixOrderCommand::AddArg(const std::vector<long>& ids, ScriptArgInfo& arg) const {
  for (long id : ids) {
    AString name;
    if (!m_Manager || !m_Manager->GetIDName(id, name)) {
      QUO_ASSERT_TEXT(false, "0");
      continue;
    }
    arg.AddElement(name);
  }
}

void SortMatrixOrderCommand::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  if (m_Manager && !m_Manager->GetName().empty()) args.emplace_back(m_Manager->GetName(), AString());
  if (IsSortInAlphaNumericForAll()) return;
  // With a single group its name is not written; the list of item names stands alone.
  if (m_Orders.size() == 1) {
    ScriptArgInfo names(ScriptArgInfo::k_TextList, AString());
    AddArg(m_Orders.begin()->second, names);
    args.push_back(names);
    return;
  }
  ScriptArgInfo all(ScriptArgInfo::k_ArgList, AString());
  for (const auto& [group, ids] : m_Orders) {
    ScriptArgInfo one(ScriptArgInfo::k_TextList, group);
    // A mixed command marks an alphanumeric group with one fixed word, since its ids are a marker
    // and not items that AddArg could name.
    if (SortOrderMgr::IsSortInAlphaNumeric(m_Orders, group)) one.AddElement(kAlphaNumeric);
    else AddArg(ids, one);
    all.AddElement(one);
  }
  args.push_back(all);
}
