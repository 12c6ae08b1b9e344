// SortOrderMgr: the order in which the rows and columns of a result matrix
// show the items of each named group: ascending alphanumeric order of the
// items' names, or an order the user chose. The orders are stored in the
// project, changed undoably (the reorder command hands the order store to the
// command's undo), kept consistent when the product's items change, and
// applied to matrices, name lists and position tables.
//
//   class CPortOrder : public SortOrderMgr {      // the product's
//     bool GetIDName(long id, AString& name) override { ... }
//     void GetGroupIDs(std::vector<long>& ids, const AString& group) override { ... }
//     void OnSortOrderChanged(QuorraCommand* cmd) override { ... }
//   };
//   order.SetSortOrder({7, 3}, L"Ports");          // user order
//   cmat s = ...;                                   // rows in the product's order
//   order.ReorderMatrix(s, L"Ports");               // rows and columns in user order
//
// A group's value is either the alphanumeric marker, the one id
// id::invalidID, or a user order: ids in the chosen order. Group names
// compare without regard to ASCII case; walks go in that order.
//
// The order of a group is always a whole permutation of the product's current
// ids: the user's ids first (ids the product no longer lists, and repeats,
// left out), then the current ids the user order does not name, in
// alphanumeric order; names that compare equal keep the product's order.
// Alphanumeric order is QuorraNameServerCompare (digit runs by value, ASCII
// case folded).
//
// Stored form: one value list per group, named by the group, in map order
// (the alphanumeric marker stored as the single value -1). Items that are no
// list of integers are skipped on reading.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"
#include "host/plinth/UndoableObject.h"
#include "host/plinth/cmat.h"

class QuorraCommand;

class SortOrderMgr {
public:
  using OrderMap = std::map<AString, std::vector<long>, AString::NoCaseLess>;

  // The undoable holder of the orders.
  class SortOrder : public MUndoableObject {
  public:
    SortOrder() = default;
    explicit SortOrder(const OrderMap& orders) : m_Orders(orders) {}
    std::unique_ptr<MUndoableObject> Clone() const override { return std::make_unique<SortOrder>(m_Orders); }
    // Takes a copy of another store's orders; the same object or another
    // class changes nothing.
    bool Assign(const MUndoableObject* other);
    bool AssignFrom(const MUndoableObject* other) override { return Assign(other); }
    OrderMap& GetOrders() { return m_Orders; }
    const OrderMap& GetOrders() const { return m_Orders; }

  private:
    OrderMap m_Orders;
  };

  // What changed among the product's items of a group.
  struct IDChanges {
    std::vector<long> added;
    std::vector<long> deleted;
    std::vector<long> changed;
  };

  // The alphanumeric marker, {id::invalidID}.
  static const std::vector<long>& GetAlphaNumericMarker();

  explicit SortOrderMgr(const AString& name);
  virtual ~SortOrderMgr();
  SortOrderMgr(const SortOrderMgr&) = delete;
  SortOrderMgr& operator=(const SortOrderMgr&) = delete;

  // The name of an item; false when the id names no item.
  virtual bool GetIDName(long id, AString& name) = 0;
  // The group's current ids, in the product's order.
  virtual void GetGroupIDs(std::vector<long>& ids, const AString& group) = 0;
  // Told by the reorder command after it changed the orders.
  virtual void OnSortOrderChanged(QuorraCommand* cmd) = 0;

  const AString& GetName() const { return m_Name; }
  // Appends every group name, in map order.
  void GetGroupNames(std::vector<AString>& names) const;
  // False (ids untouched) for a group that has no value.
  bool GetSortOrder(std::vector<long>& ids, const AString& group) const;
  void SetSortOrder(const std::vector<long>& ids, const AString& group);
  // Saves the store for the command's undo (when given), then sets every
  // group of `orders`; other groups keep their value.
  void ApplySortOrders(QuorraCommand* cmd, const OrderMap& orders);
  // True for the alphanumeric marker; a group without a value is reported
  // ("0") and counts as alphanumeric.
  bool IsSortInAlphaNumeric(const AString& group) const;
  static bool IsSortInAlphaNumeric(const OrderMap& orders, const AString& group);

  // Replaces the orders by the block's; user orders of two or more ids keep
  // only current ids, each once. Always 0.
  int Read(io::CBlock& block);
  bool Write(io::CBlock& block) const;
  // Brings a user order up to date after the product's items changed
  // (changed ids that left or joined the group, deleted ids, added ids). Saves the store for undo only when something changes. True.
  bool UpdateSortOrder(QuorraCommand* cmd, const IDChanges& changes, const AString& group);

  // Appends the group's order as positions into the product's current ids;
  // answers whether it differs from the product's own order.
  bool GetOrder(std::vector<long>& order, const AString& group);
  // Current position -> new position; untouched (false) when no reordering
  // is needed.
  bool GetPositionMap(std::map<long, int>& positions, const AString& group);
  // The names (of the group's items) in group order; untouched (false) when
  // no reordering is needed. Names of no item of the group are dropped.
  bool SortNames(std::vector<AString>& names, const AString& group);
  // Rows and columns into group order. Untouched (false) when no reordering
  // is needed, or when the matrix is smaller than the group (n by n).
  bool ReorderMatrix(cmat& matrix, const AString& group);

  SortOrder& GetSortOrderStore() { return *m_Store; }

private:
  // The whole permutation of the group's current positions; answers whether
  // it differs from 0, 1, 2, ...
  bool ComputeOrder(const AString& group, std::vector<long>& order, std::vector<AString>* names);
  // Keeps only current ids, each once, in order.
  void FilterToCurrent(std::vector<long>& ids, const AString& group);

  std::unique_ptr<SortOrder> m_Store;
  AString m_Name;
};
