// QuorraListDeltaState<T>: a delta state that adds objects to and removes them
// from a list of owned pointers, and takes those edits back on undo.
//
//   auto delta = std::make_unique<QuorraListDeltaState<CPort>>(module.m_Ports);
//   delta->Add(new CPort(...));
//   delta->Remove(oldPort);
//   AddDeltaState(std::move(delta));
//
// The list owns what is in it; the delta owns the objects its edits left
// outside the list (removed ones while done, added ones while undone) and
// frees them when it dies. The list must outlive the delta.
#pragma once

#include <algorithm>
#include <vector>

#include "host/viewkit/QuorraDeltaState.h"

template <class T>
class QuorraListDeltaState : public QuorraDeltaState {
public:
  explicit QuorraListDeltaState(std::vector<T*>& list) : m_List(list) {}
  ~QuorraListDeltaState() override {
    std::vector<T*> freed;
    for (const Rec& r : m_Recs) {
      if (r.added == IsDone()) continue;  // that edit left it in the list
      if (std::find(m_List.begin(), m_List.end(), r.item) != m_List.end()) continue;
      // An object added and removed by this one delta is freed once.
      if (std::find(freed.begin(), freed.end(), r.item) != freed.end()) continue;
      freed.push_back(r.item);
      delete r.item;
    }
  }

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

private:
  struct Rec {
    T* item;
    size_t index;
    bool added;
  };
  void Apply(const Rec& r, bool insert) {
    if (insert) m_List.insert(m_List.begin() + static_cast<long>(std::min(r.index, m_List.size())), r.item);
    else if (r.index < m_List.size() && m_List[r.index] == r.item) m_List.erase(m_List.begin() + static_cast<long>(r.index));
  }

  std::vector<T*>& m_List;
  std::vector<Rec> m_Recs;
};
