// Runs a piece of a test in a child process that has become the user nobody
// (uid and gid 65534, no supplementary groups), so that a test run as root can
// see what the system refuses a plain user. Needs root; the answer is what
// `body` returns in the child, or why the child could not become nobody.
//
//   if (::geteuid() == 0)
//     EXPECT_EQ(AsNobody([&] { return Read(path) ? "read" : why; }), "...");
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// Runs `body` in a child whose real user is `realUid` and whose effective
// (and saved) user is `effectiveUid`, with the groups `groups` (the first
// its real, effective and saved group, the others supplementary); the
// answer is what `body` returns there, or why the child could not take
// those IDs. Needs root. Different real and effective users tell a check
// by the real IDs (access(2)) from one by the effective IDs, which the
// system uses when it opens or renames.
template <class Body>
std::string AsUsers(uid_t realUid, uid_t effectiveUid, const std::vector<gid_t>& groups, const Body& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid < 0) return std::string("cannot fork: ") + std::strerror(errno);
  if (pid == 0) {
    ::close(fds[0]);
    std::string answer;
    const bool became = !groups.empty() && ::setgroups(groups.size() - 1, groups.data() + 1) == 0 &&
                        ::setresgid(groups[0], groups[0], groups[0]) == 0 &&
                        ::setresuid(realUid, effectiveUid, effectiveUid) == 0;
    if (!became)
      answer = std::string("cannot become the user: ") + std::strerror(errno);
    else
      answer = body();
    (void)!::write(fds[1], answer.data(), answer.size());
    ::close(fds[1]);
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string answer;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR);)
    if (n > 0) answer.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return answer;
}

// Runs `body` in a child that has become the user `uid` (real, effective
// and saved) with the groups `groups` (the first its primary group, the
// others supplementary). Needs root.
template <class Body>
std::string AsUser(uid_t uid, const std::vector<gid_t>& groups, const Body& body) {
  return AsUsers(uid, uid, groups, body);
}

// As the user nobody (uid and gid 65534), with no supplementary groups.
template <class Body>
std::string AsNobody(const Body& body) {
  return AsUser(65534, {65534}, body);
}

// The folder under which a test makes what another user must reach: the
// temporary folder when every folder on its path lets others pass, else
// /tmp. A per-user temporary folder (0700, as some systems set TMPDIR at
// login) would keep nobody out of everything the test makes there.
inline std::filesystem::path TempDirOthersCanReach(const std::filesystem::path& temp) {
  const std::filesystem::path full = std::filesystem::absolute(temp);
  std::filesystem::path at;
  for (const auto& part : full) {
    at /= part;
    struct stat st {};
    if (::stat(at.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return "/tmp";
  }
  return full;
}
