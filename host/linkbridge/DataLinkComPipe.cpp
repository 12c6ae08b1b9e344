/*
 * Carries data-link requests and their answers as length-prefixed frames over a Unix socket pair.
 * On the asking side, Transact writes one request and loops until a whole answer frame has
 * arrived. On the partner side, Pump collects bytes, lets Handle answer each whole frame and
 * writes the queued replies. An in-process partner is pumped from inside Transact's loop, so both
 * ends run on one thread, while a started program is a process of its own. DataLinkApp owns the
 * pipe's end of the connection, so it must stay open while a pipe is used.
 */
#include "host/linkbridge/DataLinkComPipe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

extern char** environ;

namespace {

constexpr unsigned k_IsSetUp = 1, k_SendWhole = 2, k_SendInstance = 3, k_Fetch = 4;
// An answer carries its request's kind plus 100, so a fetch (4) is answered by 104; Transact
// refuses any other kind.
constexpr unsigned k_ReplyBase = 100;
// Limits the payload, without the 8 header bytes.
constexpr std::uint32_t k_MaxFrame = 256u << 20;

// Lowest byte first, whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
void PutU32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
// The caller must have checked that four bytes exist at `at`.
std::uint32_t GetU32(const std::string& s, size_t at) {
  std::uint32_t v = 0;
  // Without the unsigned char step, a byte of 0x80 or more could be sign-extended and set all the
  // higher bits.
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + i])) << (8 * i);
  return v;
}

// One field "AB" gives a payload of 4 + 2 = 6 bytes and, with kind and length in front, a frame of
// 14.
std::string EncodeFrame(unsigned kind, const std::vector<std::string>& fields) {
  std::string payload;
  for (const std::string& f : fields) {
    PutU32(payload, static_cast<std::uint32_t>(f.size()));
    payload += f;
  }
  std::string frame;
  PutU32(frame, kind);
  PutU32(frame, static_cast<std::uint32_t>(payload.size()));
  return frame + payload;
}

// 1: a whole frame was taken off `in`; 0: more bytes are needed; -1: damaged.
int TakeFrame(std::string& in, unsigned& kind, std::vector<std::string>& fields) {
  if (in.size() < 8) return 0;
  const std::uint32_t length = GetU32(in, 4);
  // Tested before waiting for the payload, so an oversized length is refused at once instead of
  // letting the buffer grow towards it.
  if (length > k_MaxFrame) return -1;
  if (in.size() < 8 + static_cast<size_t>(length)) return 0;
  kind = GetU32(in, 0);
  fields.clear();
  size_t at = 8;
  const size_t end = 8 + static_cast<size_t>(length);
  while (at < end) {
    if (end - at < 4) return -1;
    const std::uint32_t n = GetU32(in, at);
    at += 4;
    // Compares with the bytes left rather than adding n to `at`, so a huge n cannot wrap the sum.
    if (n > end - at) return -1;
    fields.emplace_back(in, at, n);
    at += n;
  }
  // Only this frame goes; bytes of a following frame stay for the next call.
  in.erase(0, end);
  return 1;
}

// ReadAvailable and WriteAvailable loop until the socket would block, so on a blocking descriptor
// they would hang.
void SetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL, 0);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Reads what is there; false at end of file or on an error.
bool ReadAvailable(int fd, std::string& in) {
  char buf[65536];
  for (;;) {
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n > 0) {
      in.append(buf, static_cast<size_t>(n));
      continue;
    }
    // Bytes read before the end of file are already in `in`, so the caller can still take frames
    // from them.
    if (n == 0) return false;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

// Writes what the socket takes; false on an error.
bool WriteAvailable(int fd, std::string& out) {
  while (!out.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE would by
    // default end the process.
    const ssize_t n = send(fd, out.data(), out.size(), MSG_NOSIGNAL);
    if (n > 0) {
      out.erase(0, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A full socket counts as success with the rest left in `out`; the caller must call again to
    // send it.
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
  return true;
}

}  // namespace

// ---- partner endpoint ------------------------------------------------------

DataLinkPartnerEndpoint::DataLinkPartnerEndpoint(int fd, IDataLinkPartnerDesktop* desktop)
    : m_Fd(fd), m_Desktop(desktop) {
  SetNonBlocking(m_Fd);
}

DataLinkPartnerEndpoint::~DataLinkPartnerEndpoint() {
  if (m_Fd >= 0) close(m_Fd);
}

const AString* DataLinkPartnerEndpoint::GetReceived(const AString& name) const {
  auto it = m_Received.find(name);
  return it == m_Received.end() ? nullptr : &it->second;
}

// Queues one reply in m_Out for a request it knows. An unknown kind or a wrong number of fields
// answers false, which Pump treats as damage.
bool DataLinkPartnerEndpoint::Handle(unsigned kind, std::vector<std::string>& fields) {
  std::vector<std::string> reply;
  if (kind == k_IsSetUp && fields.size() == 1) {
    const bool has = m_Desktop && m_Desktop->HasPartnerDesign(AString::FromUtf8(fields[0]));
    reply = {has ? "1" : "0"};
  } else if ((kind == k_SendWhole || kind == k_SendInstance) && fields.size() == 2) {
    const AString name = AString::FromUtf8(fields[0]);
    io::CBlock block;
    AString why, info;
    bool taken = false;
    // A design text that does not unpack is refused in the reply, and the connection goes on; only
    // bad framing ends it.
    if (io::CBlock::Unpack(AString::FromUtf8(fields[1]), block, &why) != io::k_Read) {
      why = L"the design text is damaged: " + why;
    } else if (!m_Desktop) {
      why = L"the partner has no desktop";
    } else {
      taken = m_Desktop->TakePartnerDesign(name, block, kind == k_SendWhole, info, why);
      // Stored only once the desktop has accepted the design, and replaces an earlier text of the
      // same name; k_Fetch reads it back.
      if (taken) m_Received[name] = block.Pack();
    }
    // Three fields: the verdict, the partner info on success, the reason on refusal. Send relies
    // on this order and count.
    reply = {taken ? "1" : "0", taken ? info.ToUtf8() : std::string(), taken ? std::string() : why.ToUtf8()};
  } else if (kind == k_Fetch && fields.size() == 1) {
    const AString* text = GetReceived(AString::FromUtf8(fields[0]));
    reply = {text ? "1" : "0", text ? text->ToUtf8() : std::string()};
  } else {
    return false;
  }
  m_Out += EncodeFrame(k_ReplyBase + kind, reply);
  return true;
}

bool DataLinkPartnerEndpoint::Pump() {
  if (m_Closed || m_Damaged) return false;
  // The end of the stream is only noted here, so requests that arrived before it are still handled
  // below.
  if (!ReadAvailable(m_Fd, m_In)) m_Closed = true;
  unsigned kind = 0;
  std::vector<std::string> fields;
  for (int r; (r = TakeFrame(m_In, kind, fields)) != 0;) {
    if (r < 0 || !Handle(kind, fields)) {
      m_Damaged = true;
      return false;
    }
  }
  if (!WriteAvailable(m_Fd, m_Out)) m_Closed = true;
  return !m_Closed;
}

int DataLinkPartnerEndpoint::Serve() {
  while (Pump()) {
    // POLLOUT is asked for only while output waits; a socket with room is nearly always writable,
    // and poll would return at once in a busy loop.
    pollfd p{m_Fd, static_cast<short>(POLLIN | (m_Out.empty() ? 0 : POLLOUT)), 0};
    if (poll(&p, 1, -1) < 0 && errno != EINTR) return 1;
  }
  return m_Damaged ? 1 : 0;
}

// ---- application -----------------------------------------------------------

DataLinkApp::~DataLinkApp() { Close(); }

std::unique_ptr<DataLinkApp> DataLinkApp::InProcess(const AString& identity, IDataLinkPartnerDesktop* desktop,
                                                    bool takesInstances) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return nullptr;
  std::unique_ptr<DataLinkApp> app(new DataLinkApp(identity, takesInstances));
  app->m_Fd = fds[0];
  SetNonBlocking(app->m_Fd);
  // The endpoint takes over fds[1] and closes it in its destructor; the app closes fds[0].
  app->m_Endpoint = std::make_unique<DataLinkPartnerEndpoint>(fds[1], desktop);
  return app;
}

std::unique_ptr<DataLinkApp> DataLinkApp::StartPartnerProcess(const AString& identity, const std::string& program,
                                                              const std::vector<std::string>& args,
                                                              bool takesInstances, AString& error) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    error = AString::FromUtf8(std::string("cannot make the link socket: ") + std::strerror(errno));
    return nullptr;
  }
  // The child's end must not sit on descriptor 3 already: dup2 onto itself
  // would keep its close-on-exec flag.
  int childEnd = fds[1];
  if (childEnd == 3) {
    // Takes the lowest free descriptor from 10 up, again with close-on-exec, and drops the
    // original.
    childEnd = fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
    close(fds[1]);
  }
  std::vector<std::string> argvText{program};
  argvText.insert(argvText.end(), args.begin(), args.end());
  argvText.push_back("--link-partner");
  argvText.push_back("3");
  std::vector<char*> argv;
  // These pointers reach into argvText, which must not change until the spawn is done.
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Done in the child only. The copy on 3 has no close-on-exec flag, so it survives into the
  // program while the original descriptors close.
  posix_spawn_file_actions_adddup2(&actions, childEnd, 3);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child has its own copy. If this one stayed open, the app's end would not see end of file
  // when the partner exits.
  close(childEnd);
  // posix_spawn returns the error number itself, hence strerror(rc) and not errno.
  if (rc != 0) {
    close(fds[0]);
    error = AString::FromUtf8("cannot start the partner program " + program + ": " + std::strerror(rc));
    return nullptr;
  }
  std::unique_ptr<DataLinkApp> app(new DataLinkApp(identity, takesInstances));
  app->m_Fd = fds[0];
  app->m_Child = pid;
  SetNonBlocking(app->m_Fd);
  return app;
}

// The connection is closed before the wait because its end is what tells a serving partner to
// finish. A second call finds no child and answers -1.
int DataLinkApp::Close() {
  m_Endpoint.reset();
  if (m_Fd >= 0) close(m_Fd);
  m_Fd = -1;
  if (m_Child <= 0) return -1;
  int status = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    // Answers 0 while the child still runs; an error other than an interruption ends the wait with
    // status still -1.
    const pid_t r = waitpid(m_Child, &status, WNOHANG);
    if (r == m_Child || (r < 0 && errno != EINTR)) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(m_Child, SIGKILL);
      // A blocking wait after the kill, so that the ended child is reaped and its status
      // collected.
      waitpid(m_Child, &status, 0);
      break;
    }
    // With no descriptors this is just a 5 ms sleep between checks.
    poll(nullptr, 0, 5);
  }
  m_Child = -1;
  return status;
}

// ---- pipe --------------------------------------------------------------------

DataLinkComPipe::DataLinkComPipe(const ILinkedDesign* owner, const DataLink*, const AString& partner,
                                 const DataLinkApp* app, bool ownerWaits)
    : m_Owner(owner), m_Partner(partner), m_App(app), m_OwnerWaits(ownerWaits) {}

DataLinkComPipe::DataLinkComPipe(const ILinkedDesign* owner, const DataLinkConfiguration*, const AString& partner,
                                 const DataLinkApp* app, bool ownerWaits)
    : m_Owner(owner), m_Partner(partner), m_App(app), m_OwnerWaits(ownerWaits) {}

// Sends one request and fills `reply` with the answer's fields. False always comes with m_Error
// set; true says only that a well-framed answer came, not that the partner agreed.
bool DataLinkComPipe::Transact(unsigned kind, const std::vector<std::string>& fields, std::vector<std::string>& reply) {
  const int fd = m_App ? m_App->GetConnection() : -1;
  if (fd < 0) {
    m_Error = L"The link has no connection to its partner application.";
    return false;
  }
  DataLinkPartnerEndpoint* local = m_App->GetInProcessEndpoint();
  std::string out = EncodeFrame(kind, fields), in;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(k_AnswerTimeoutSeconds);
  for (;;) {
    if (!WriteAvailable(fd, out)) {
      m_Error = L"The partner application closed the link.";
      return false;
    }
    // An in-process partner is served here, between our writes and reads.
    const bool localAlive = !local || local->Pump();
    const size_t before = in.size();
    const bool open = ReadAvailable(fd, in);
    unsigned replyKind = 0;
    const int r = TakeFrame(in, replyKind, reply);
    if (r < 0 || (r > 0 && replyKind != k_ReplyBase + kind)) {
      m_Error = L"The partner application sent a damaged answer.";
      return false;
    }
    if (r > 0) return true;
    // Looked at only after TakeFrame, so an answer followed directly by a close still counts.
    if (!open) {
      m_Error = L"The partner application closed the link without an answer.";
      return false;
    }
    // Any progress restarts the clock: the 30 seconds limit silence, not the length of a large
    // answer.
    if (in.size() != before) deadline = std::chrono::steady_clock::now() + std::chrono::seconds(k_AnswerTimeoutSeconds);
    if (local) {
      if (!localAlive) {
        m_Error = L"The partner desktop stopped serving the link.";
        return false;
      }
      // No poll here: the partner runs on this thread, so the next pass has to pump it.
      continue;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      m_Error = L"The partner application did not answer.";
      return false;
    }
    pollfd p{fd, static_cast<short>(POLLIN | (out.empty() ? 0 : POLLOUT)), 0};
    // Wakes at least every 100 ms so that the deadline is checked even when nothing arrives.
    poll(&p, 1, 100);
  }
}

bool DataLinkComPipe::IsPartnerSetUp() {
  std::vector<std::string> reply;
  // False thus means either "not held" or a failed exchange.
  if (!Transact(k_IsSetUp, {m_Partner.ToUtf8()}, reply)) return false;
  return reply.size() == 1 && reply[0] == "1";
}

bool DataLinkComPipe::Send(unsigned kind, const AString& packed, const AString& partner) {
  std::vector<std::string> reply;
  // Cleared first, so that after a failed send GetPartnerInfo does not offer the description of an
  // earlier design.
  m_HasInfo = false;
  if (!Transact(kind, {partner.ToUtf8(), packed.ToUtf8()}, reply)) return false;
  if (reply.size() != 3) {
    m_Error = L"The partner application sent a damaged answer.";
    return false;
  }
  if (reply[0] != "1") {
    m_Error = AString::FromUtf8(reply[2]);
    return false;
  }
  if (!reply[1].empty()) {
    DataLinkPartnerInfo info;
    AString why;
    if (info.Unpack(AString::FromUtf8(reply[1]), &why) == io::k_Read) {
      m_Info = std::move(info);
      m_HasInfo = true;
    } else {
      // The partner did take the design, so the answer stays true; the caller sees a null
      // GetPartnerInfo and the reason in GetLastError.
      m_Error = L"The partner's description of its design is damaged: " + why;
    }
  }
  return true;
}

bool DataLinkComPipe::SendDesign(const AString& packed, const AString& partner) {
  return Send(k_SendWhole, packed, partner);
}

bool DataLinkComPipe::SendDesignInstance(const AString& packed, const AString& partner) {
  return Send(k_SendInstance, packed, partner);
}

bool DataLinkComPipe::FetchPartnerDesign(const AString& partner, AString& packed) {
  std::vector<std::string> reply;
  // `packed` is left untouched on failure. A plain "0" from the partner sets no error text.
  if (!Transact(k_Fetch, {partner.ToUtf8()}, reply) || reply.size() != 2 || reply[0] != "1") return false;
  packed = AString::FromUtf8(reply[1]);
  return true;
}
