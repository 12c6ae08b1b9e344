// A process held by a file descriptor (Linux pidfd): a signal sent through
// it reaches that very process or nothing, never a later process that got
// its number; the descriptor turns readable when the process has ended.
// Through the system calls, since the C library's declarations are not
// usable from C++ on every system we build on.
#pragma once

#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

// A close-on-exec pidfd of `pid`; -1 (errno set) when there is none.
inline int PidfdOpen(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }
// Sends `sig` to the held process; -1 with ESRCH when it has ended.
inline int PidfdSendSignal(int pidfd, int sig) {
  return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0));
}
