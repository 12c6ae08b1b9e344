// QuorraListDeltaState<T>: a delta state that adds objects to and removes them
// from a list of owned pointers, and takes those edits back on undo.
//
//   auto delta = std::make_unique<QuorraListDeltaState<CPort>>(module.m_Ports);
//   delta->Add(new CPort(...));
//   delta->Remove(oldPort);
//   AddDeltaState(std::move(delta));
//
// A store that places objects itself (at a position of its choosing) edits
// the list and then records the edit: `RecordInsert(item, index)` after
// inserting at `index`, `RecordRemove(item, index)` after erasing there.
//
// Ownership: the list owns what is in it. With owns-items set (the default)
// the delta owns the objects its edits left outside the list (removed ones
// while done, added ones while undone) and frees them when it dies; without
// it, the caller keeps them. The list must outlive the delta.
//
// Hooks: `OnBeforeInsert` and `OnBeforeRemove` run before undo or redo puts an
// object into the list or takes it out (a store that indexes its list keeps
// the index there). They are not called for the edits that Add, Remove and the
// Record calls describe: those happened already.
#pragma once

#include <algorithm>
#include <cstddef>
#include <unordered_set>
#include <vector>

#include "host/plinth/Assert.h"
#include "host/viewkit/QuorraDeltaState.h"

template <class T>
class QuorraListDeltaState : public QuorraDeltaState {
public:
  explicit QuorraListDeltaState(std::vector<T*>& list, bool isDone = true, bool ownsItems = true)
      : QuorraDeltaState(isDone), m_List(list), m_OwnsItems(ownsItems) {}
  ~QuorraListDeltaState() override {
    if (!m_OwnsItems) return;
    // Frees the objects this delta's edits left outside the list, each once;
    // a later edit (of another delta) may have put one back, and then the
    // list owns it. A delta of few records walks the list for each instead of
    // indexing the whole list.
    if (m_Recs.size() <= kWalkLimit) {
      std::vector<T*> freed;
      for (const Rec& r : m_Recs) {
        if (r.added == IsDone()) continue;  // that edit left it in the list
        if (std::find(freed.begin(), freed.end(), r.item) != freed.end()) continue;
        freed.push_back(r.item);
        if (std::find(m_List.begin(), m_List.end(), r.item) == m_List.end()) delete r.item;
      }
      return;
    }
    std::unordered_set<T*> inList;
    bool listed = false;
    std::unordered_set<T*> freed;
    for (const Rec& r : m_Recs) {
      if (r.added == IsDone()) continue;  // that edit left it in the list
      if (!listed) {
        inList.insert(m_List.begin(), m_List.end());
        listed = true;
      }
      if (inList.count(r.item)) continue;
      // An object added and removed by this one delta is freed once.
      if (!freed.insert(r.item).second) continue;
      delete r.item;
    }
  }

  bool OwnsItems() const { return m_OwnsItems; }

  // Appends `item`; the list owns it from now on.
  void Add(T* item) {
    m_List.push_back(item);
    m_Recs.push_back({item, m_List.size() - 1, true});
  }
  // Takes `item` out of the list (the delta owns it while done); false when
  // it is not there.
  bool Remove(T* item) {
    auto it = std::find(m_List.begin(), m_List.end(), item);
    if (it == m_List.end()) return false;
    m_Recs.push_back({item, static_cast<size_t>(it - m_List.begin()), false});
    m_List.erase(it);
    return true;
  }
  // Records edits the caller made itself (see the header).
  void RecordInsert(T* item, size_t index) { m_Recs.push_back({item, index, true}); }
  void RecordRemove(T* item, size_t index) { m_Recs.push_back({item, index, false}); }
  size_t GetNumRecords() const { return m_Recs.size(); }

  bool UndoIt() override {
    QuorraDeltaState::UndoIt();
    for (auto r = m_Recs.rbegin(); r != m_Recs.rend(); ++r) Apply(*r, !r->added);
    return true;
  }
  bool RedoIt() override {
    QuorraDeltaState::RedoIt();
    for (const Rec& r : m_Recs) Apply(r, r.added);
    return true;
  }

protected:
  virtual void OnBeforeInsert(T* item, size_t index) {}
  virtual void OnBeforeRemove(T* item, size_t index) {}

private:
  struct Rec {
    T* item;
    size_t index;
    bool added;
  };
  void Apply(const Rec& r, bool insert) {
    if (insert) {
      QUO_ASSERT_TEXT(r.index <= m_List.size(), "nodePos <= m_srcList.size()");
      size_t at = std::min(r.index, m_List.size());
      OnBeforeInsert(r.item, at);
      m_List.insert(m_List.begin() + static_cast<std::ptrdiff_t>(at), r.item);
      return;
    }
    size_t at = r.index;
    bool inRange = QUO_ASSERT_TEXT(r.index < m_List.size(), "nodePos < m_srcList.size()");
    if (!inRange) QUO_ASSERT_TEXT(false, "listIter != m_srcList.end()");
    if (!inRange || !QUO_ASSERT_TEXT(m_List[r.index] == r.item, "node == (*listIter)")) {
      // The list is not as this delta left it: take the recorded object out
      // wherever it stands, and never another one in its place.
      auto it = std::find(m_List.begin(), m_List.end(), r.item);
      if (it == m_List.end()) return;
      at = static_cast<size_t>(it - m_List.begin());
    }
    OnBeforeRemove(r.item, at);
    m_List.erase(m_List.begin() + static_cast<std::ptrdiff_t>(at));
  }

  static constexpr size_t kWalkLimit = 8;
  std::vector<T*>& m_List;
  bool m_OwnsItems;
  std::vector<Rec> m_Recs;
};
