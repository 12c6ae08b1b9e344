/*
 * Keeps one id list per group and turns it, on demand, into a permutation of positions in the
 * product's current id list. ComputeOrder is the centre: the position, name and matrix methods
 * call it and apply its result, where order[k] is the current position of the item that goes to
 * place k. Ids and names are asked from the subclass afresh at each call, so stored ids may lag
 * behind the product. Read and UpdateSortOrder prune stale ids, and ComputeOrder skips those that
 * remain.
 */
#include "kessel/solution/SortOrderMgr.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "host/plinth/Assert.h"
#include "host/plinth/Id.h"
#include "host/plinth/NameServer.h"
#include "host/viewkit/QuorraCommand.h"

bool SortOrderMgr::SortOrder::Assign(const MUndoableObject* other) {
  const auto* o = dynamic_cast<const SortOrder*>(other);
  if (!o || o == this) return false;
  m_Orders = o->m_Orders;
  return true;
}

const std::vector<long>& SortOrderMgr::GetAlphaNumericMarker() {
  static const std::vector<long> marker{id::invalidID};
  return marker;
}

SortOrderMgr::SortOrderMgr(const AString& name) : m_Store(std::make_unique<SortOrder>()), m_Name(name) {}

SortOrderMgr::~SortOrderMgr() = default;

void SortOrderMgr::GetGroupNames(std::vector<AString>& names) const {
  for (const auto& [group, ids] : m_Store->GetOrders()) names.push_back(group);
}

bool SortOrderMgr::GetSortOrder(std::vector<long>& ids, const AString& group) const {
  const OrderMap& orders = m_Store->GetOrders();
  auto it = orders.find(group);
  if (it == orders.end()) return false;
  ids = it->second;
  return true;
}

// Stores the ids unfiltered, without undo or notification. An existing group keeps its first
// spelling: setting "ports" changes the value under "Ports".
void SortOrderMgr::SetSortOrder(const std::vector<long>& ids, const AString& group) {
  OrderMap& orders = m_Store->GetOrders();
  auto it = orders.find(group);
  if (it == orders.end()) orders.emplace(group, ids);
  else it->second = ids;
}

void SortOrderMgr::ApplySortOrders(QuorraCommand* cmd, const OrderMap& orders) {
  // The store must be handed over before the loop changes it, or undo would capture the new
  // orders.
  if (cmd) cmd->AddObjectToUndo(m_Store.get());
  for (const auto& [group, ids] : orders) SetSortOrder(ids, group);
}

bool SortOrderMgr::IsSortInAlphaNumeric(const OrderMap& orders, const AString& group) {
  auto it = orders.find(group);
  if (!QUO_ASSERT_TEXT(it != orders.end(), "0")) return true;
  return it->second == GetAlphaNumericMarker();
}

bool SortOrderMgr::IsSortInAlphaNumeric(const AString& group) const {
  return IsSortInAlphaNumeric(m_Store->GetOrders(), group);
}

void SortOrderMgr::FilterToCurrent(std::vector<long>& ids, const AString& group) {
  std::vector<long> current;
  GetGroupIDs(current, group);
  const std::unordered_set<long> now(current.begin(), current.end());
  std::unordered_set<long> kept;
  std::vector<long> out;
  for (long id : ids)
    if (now.count(id) && kept.insert(id).second) out.push_back(id);
  ids = std::move(out);
}

int SortOrderMgr::Read(io::CBlock& block) {
  OrderMap read;
  for (const auto& item : block) {
    const io::CBlock_vec* vec = item->AsVec();
    std::vector<long long> values;
    // Anything else in the block is no order of a group.
    if (!vec || !vec->QueryValues(values)) continue;
    std::vector<long> ids(values.begin(), values.end());
    // A single value passes unfiltered because the alphanumeric marker is no current id and would
    // be removed. Longer lists need the product's ids in place before Read: with none listed yet,
    // the order becomes empty, which counts as a user order naming nothing.
    if (ids.size() >= 2) FilterToCurrent(ids, vec->GetName());
    read[vec->GetName()] = std::move(ids);
  }
  m_Store->GetOrders() = std::move(read);
  return 0;
}

bool SortOrderMgr::Write(io::CBlock& block) const {
  for (const auto& [group, ids] : m_Store->GetOrders()) {
    io::CBlock_vec vec(group);
    for (long id : ids) vec << io::CBlock_value(static_cast<long long>(id));
    block << vec;
  }
  return true;
}

bool SortOrderMgr::UpdateSortOrder(QuorraCommand* cmd, const IDChanges& changes, const AString& group) {
  OrderMap& orders = m_Store->GetOrders();
  auto it = orders.find(group);
  if (it == orders.end() || it->second == GetAlphaNumericMarker()) return true;
  std::vector<long> current;
  GetGroupIDs(current, group);
  const std::unordered_set<long> now(current.begin(), current.end());
  const std::vector<long>& stored = it->second;
  auto inStored = [&](long id) { return std::find(stored.begin(), stored.end(), id) != stored.end(); };
  std::vector<long> toRemove, toAdd;
  // A changed id is judged by where it is now: listed but not stored means it joined the group,
  // stored but not listed means it left.
  for (long id : changes.changed) {
    if (!inStored(id) && now.count(id)) toAdd.push_back(id);
    if (inStored(id) && !now.count(id)) toRemove.push_back(id);
  }
  for (long id : changes.deleted)
    if (inStored(id)) toRemove.push_back(id);
  for (long id : changes.added)
    if (now.count(id) && std::find(toAdd.begin(), toAdd.end(), id) == toAdd.end()) toAdd.push_back(id);
  if (toRemove.empty() && toAdd.empty()) return true;
  if (cmd) cmd->AddObjectToUndo(m_Store.get());
  std::vector<long> order = it->second;
  for (long id : toRemove)
    if (auto pos = std::find(order.begin(), order.end(), id); pos != order.end()) order.erase(pos);
  order.insert(order.end(), toAdd.begin(), toAdd.end());
  // An added id that was already stored now appears twice; the filter keeps the first, so it holds
  // its place. Stored {3, 1, 2} with 1 added becomes {3, 1, 2, 1} and then {3, 1, 2} again.
  FilterToCurrent(order, group);
  orders[group] = std::move(order);
  return true;
}

bool SortOrderMgr::ComputeOrder(const AString& group, std::vector<long>& order, std::vector<AString>* namesOut) {
  // The vector starts empty at each call of GetGroupIDs in this class, so an override may either
  // assign or append.
  std::vector<long> current;
  GetGroupIDs(current, group);
  const size_t n = current.size();
  order.clear();
  if (n == 0) return false;
  std::vector<AString> names(n);
  for (size_t i = 0; i < n; ++i)
    if (!GetIDName(current[i], names[i])) {
      // An item without a name still takes part, sorted as empty text, because the permutation
      // must cover all n positions.
      QUO_ASSERT_TEXT(false, "0");
      names[i].clear();
    }
  // Alphanumeric order of the positions; equal names keep the product's order.
  std::vector<long> alpha(n);
  for (size_t i = 0; i < n; ++i) alpha[i] = static_cast<long>(i);
  // Sorts positions, not ids; stability keeps equal names in ascending position. Names P10, p2,
  // P1, Q, P1 give 2, 4, 1, 0, 3.
  std::stable_sort(alpha.begin(), alpha.end(), [&](long a, long b) {
    return QuorraNameServerCompare::Compare(names[static_cast<size_t>(a)], names[static_cast<size_t>(b)]) < 0;
  });
  const OrderMap& orders = m_Store->GetOrders();
  auto it = orders.find(group);
  const bool alphanumeric = it == orders.end() || it->second == GetAlphaNumericMarker();
  if (it == orders.end()) QUO_ASSERT_TEXT(false, "0");
  if (alphanumeric) {
    order = std::move(alpha);
  } else {
    std::unordered_map<long, long> position;
    for (size_t i = 0; i < n; ++i) position.emplace(current[i], static_cast<long>(i));
    std::vector<bool> used(n, false);
    for (long id : it->second) {
      auto p = position.find(id);
      if (p == position.end() || used[static_cast<size_t>(p->second)]) continue;
      used[static_cast<size_t>(p->second)] = true;
      order.push_back(p->second);
    }
    // Positions the user order did not reach follow here. With ids 10, 2, 5, 9, 4 named as above
    // and a user order of {9}, position 3 comes first, then 2, 4, 1, 0.
    for (long p : alpha)
      if (!used[static_cast<size_t>(p)]) order.push_back(p);
  }
  if (namesOut) *namesOut = std::move(names);
  for (size_t k = 0; k < order.size(); ++k)
    if (order[k] != static_cast<long>(k)) return true;
  return false;
}

// Appends the positions even when the answer is false, so the caller then gets 0, 1, 2 and so on.
bool SortOrderMgr::GetOrder(std::vector<long>& order, const AString& group) {
  std::vector<long> computed;
  const bool needed = ComputeOrder(group, computed, nullptr);
  order.insert(order.end(), computed.begin(), computed.end());
  return needed;
}

// Inverts the permutation: order {2, 0, 1} gives 2 -> 0, 0 -> 1 and 1 -> 2. Entries already in the
// map under other keys stay.
bool SortOrderMgr::GetPositionMap(std::map<long, int>& positions, const AString& group) {
  std::vector<long> order;
  if (!ComputeOrder(group, order, nullptr)) return false;
  for (size_t k = 0; k < order.size(); ++k) positions[order[k]] = static_cast<int>(k);
  return true;
}

bool SortOrderMgr::SortNames(std::vector<AString>& names, const AString& group) {
  std::vector<long> order;
  std::vector<AString> itemNames;
  if (!ComputeOrder(group, order, &itemNames)) return false;
  // Counts the names still to be placed, so a repeated name comes out no more often than it was
  // passed in, and no more often than the group has items with it.
  std::unordered_map<AString, int> left;
  for (const AString& n : names) ++left[n];
  std::vector<AString> out;
  for (long p : order) {
    const AString& name = itemNames[static_cast<size_t>(p)];
    auto f = left.find(name);
    if (f == left.end() || f->second == 0) continue;
    --f->second;
    out.push_back(name);
  }
  names = std::move(out);
  return true;
}

bool SortOrderMgr::ReorderMatrix(cmat& matrix, const AString& group) {
  std::vector<long> order;
  if (!ComputeOrder(group, order, nullptr)) return false;
  const size_t n = order.size();
  if (matrix.GetNumRows() < n || matrix.GetNumCols() < n) return false;
  // In place, so that a large matrix is not copied: the columns of each row
  // through one row of scratch, then the rows along the permutation's cycles.
  std::vector<std::complex<double>> scratch(n);
  for (size_t i = 0; i < n; ++i) {
    auto* row = matrix[i];
    for (size_t j = 0; j < n; ++j) scratch[j] = row[order[j]];
    std::copy(scratch.begin(), scratch.end(), row);
  }
  std::vector<bool> placed(n, false);
  for (size_t start = 0; start < n; ++start) {
    if (placed[start] || static_cast<size_t>(order[start]) == start) continue;
    std::copy(matrix[start], matrix[start] + n, scratch.begin());
    size_t j = start;
    // Follows one cycle, filling each row from the row that belongs there; it ends because order
    // is a permutation. For {2, 0, 1} row 0 is saved, row 2 goes to 0, row 1 goes to 2, and the
    // saved row goes to 1.
    for (size_t from = static_cast<size_t>(order[j]); from != start; from = static_cast<size_t>(order[j])) {
      std::copy(matrix[from], matrix[from] + n, matrix[j]);
      placed[j] = true;
      j = from;
    }
    std::copy(scratch.begin(), scratch.end(), matrix[j]);
    placed[j] = true;
  }
  return true;
}
