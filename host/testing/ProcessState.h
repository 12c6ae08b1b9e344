// What the tests see of a process by its id, from /proc: its state letter,
// and whether it has ended. A process that has ended but whose parent never
// reaps it (an orphan under an init that does not reap) counts as ended.
// Only tests include this header.
#pragma once

#include <sys/types.h>

#include <fstream>
#include <string>

namespace hosttest {

// 'R', 'S', 'T' (stopped), 'Z' (ended, not reaped)...; 0 for no such process.
inline char ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  // "pid (name) state ...": the name may hold anything, so after its last ')'.
  const size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

inline bool ProcessEnded(pid_t pid) {
  const char state = ProcessState(pid);
  return state == 0 || state == 'Z' || state == 'X';
}

}  // namespace hosttest
