#pragma once
// Which "stem" + index names are taken, kept as runs of consecutive indices
// per stem, so a unique-name search can start after the first run instead of
// trying every name from 1. Names come in case-folded; a caller adds a name
// when its first holder arrives and removes it when its last holder leaves.
#include <iterator>
#include <map>
#include <string>
#include <unordered_map>

class NameIndexRuns {
public:
  // "stem" + index, as the unique-name search makes them: a non-empty stem,
  // then an index without leading zeros that fits.
  static bool SplitIndex(const std::wstring& folded, std::wstring& stem, long long& index) {
    size_t end = folded.size();
    while (end > 0 && folded[end - 1] >= L'0' && folded[end - 1] <= L'9') --end;
    const size_t digits = folded.size() - end;
    if (end == 0 || digits == 0 || digits > 18 || folded[end] == L'0') return false;
    stem = folded.substr(0, end);
    index = 0;
    for (size_t i = end; i < folded.size(); ++i) index = index * 10 + (folded[i] - L'0');
    return true;
  }

  void Add(const std::wstring& folded) {
    std::wstring stem;
    long long index = 0;
    if (!SplitIndex(folded, stem, index)) return;
    Runs& runs = m_Stems[stem];
    auto next = runs.lower_bound(index);
    if (next != runs.end() && next->first == index) return;
    if (next != runs.begin()) {
      auto prev = std::prev(next);
      if (prev->second >= index) return;
      if (prev->second == index - 1) {
        prev->second = index;
        if (next != runs.end() && next->first == index + 1) {
          prev->second = next->second;
          runs.erase(next);
        }
        return;
      }
    }
    if (next != runs.end() && next->first == index + 1) {
      const long long last = next->second;
      runs.erase(next);
      runs[index] = last;
      return;
    }
    runs[index] = index;
  }

  void Remove(const std::wstring& folded) {
    std::wstring stem;
    long long index = 0;
    if (!SplitIndex(folded, stem, index)) return;
    auto s = m_Stems.find(stem);
    if (s == m_Stems.end()) return;
    Runs& runs = s->second;
    auto it = runs.upper_bound(index);
    if (it == runs.begin()) return;
    --it;
    if (it->second < index) return;
    const long long first = it->first, last = it->second;
    runs.erase(it);
    if (first < index) runs[first] = index - 1;
    if (index < last) runs[index + 1] = last;
    if (runs.empty()) m_Stems.erase(s);
  }

  // The first index worth trying for a (folded) stem: one past the run that
  // starts at 1, or 1.
  long long FirstIndexToTry(const std::wstring& folded) const {
    if (folded.empty() || (folded.back() >= L'0' && folded.back() <= L'9')) return 1;
    auto it = m_Stems.find(folded);
    if (it == m_Stems.end() || it->second.empty() || it->second.begin()->first != 1) return 1;
    return it->second.begin()->second + 1;
  }

  void Clear() { m_Stems.clear(); }

private:
  using Runs = std::map<long long, long long>;  // first index -> last index
  std::unordered_map<std::wstring, Runs> m_Stems;
};
