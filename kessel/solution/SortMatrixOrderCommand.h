// SortMatrixOrderCommand: the undoable command that sets the sort order of
// one or more groups of a SortOrderMgr (the one-group dialog and the sheet of
// groups build it on OK). Script "ReorderMatrix", or "AlphaNumericMatrix"
// when every group it sets goes back to alphanumeric order; undo text
// "Reorder Matrix".
//
//   SortOrderMgr::OrderMap orders{{L"Ports", {7, 3}}, {L"Modes", SortOrderMgr::GetAlphaNumericMarker()}};
//   design->ExecCommand(std::make_unique<SortMatrixOrderCommand>(&order, orders, instance, AString()));
//   // ReorderMatrix("S", [["NAME:Modes", "*AlphaNum"], ["NAME:Ports", "P7", "P3"]])
//
// Script arguments: the manager's name (when not empty); then, unless all
// groups are alphanumeric, for one group the list of its item names in the
// new order, for several groups one list holding per group (in ASCII-case-
// folded order) a list named by the group with "*AlphaNum" or its names.
#pragma once

#include <vector>

#include "host/viewkit/QuorraCommand.h"
#include "kessel/solution/SortOrderMgr.h"

class IDesignInstance;

class SortMatrixOrderCommand : public QuorraCommand {
public:
  static const AString kAlphaNumeric;

  // `manager` (not owned) must outlive the command. `text` is the name of the
  // editor the command belongs to.
  SortMatrixOrderCommand(SortOrderMgr* manager, const SortOrderMgr::OrderMap& orders, IDesignInstance* instance,
                         const AString& text);
  SortMatrixOrderCommand(SortOrderMgr* manager, const std::vector<long>& ids, const AString& group,
                         IDesignInstance* instance, const AString& text);
  SortMatrixOrderCommand(const SortMatrixOrderCommand& other);
  SortMatrixOrderCommand& operator=(const SortMatrixOrderCommand& other);
  ~SortMatrixOrderCommand() override;

  bool DoIt() override;
  AString GetUndoString() const override;
  AString GetScriptCommand() const override;
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;

  const SortOrderMgr::OrderMap& GetOrders() const { return m_Orders; }

private:
  bool IsSortInAlphaNumericForAll() const;
  void AddArg(const std::vector<long>& ids, ScriptArgInfo& arg) const;

  SortOrderMgr* m_Manager;
  SortOrderMgr::OrderMap m_Orders;
};
