// kessel-engine: the sample solver engine. The desktop starts it for every
// analysis run (host/engine) with the run's folder; it reads the sample
// product's "design.data" and "ref.data", solves each setup's sweep points
// (a made-up but deterministic S11 per frequency), reports progress, a major
// text per setup and a message per frequency over its record pipe, writes
// one result file per frequency into the results folder, and tells its end.
//
//   kessel-engine --run-dir DIR --results DIR --run-id N [--mesh-ops-only]
//
// Test options: --code N (the end code, default 0), --delay-ms N (per
// point), --crash-after K, --hang-after K, --exit-without-done,
// --garbage-after K (a damaged record), --ignore-term, --flood N (N progress
// records, then the end), --fetch PATH (reads a desktop file through file
// transfer; a relative path is inside the run folder), --put NAME (writes a
// file of that name into the results folder through file transfer).
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demo/engine/SampleSimData.h"
#include "host/appframe/RefFilesTransfer.h"
#include "host/engine/EngineProtocol.h"
#include "host/plinth/QuorraMessage.h"
#include "host/plinth/TokenStream.h"
#include "host/resultstore/ProfileData.h"

namespace {

struct Options {
  std::string runDir, results;
  long runID = 0;
  bool meshOpsOnly = false;
  int code = 0;
  int delayMs = 0;
  int crashAfter = -1, hangAfter = -1, garbageAfter = -1;
  bool exitWithoutDone = false;
  bool ignoreTerm = false;
  long flood = -1;
  std::vector<std::string> fetch, put;
};

bool WriteAll(const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(engine::k_EngineWriteFd, data.data() + done, data.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
  return true;
}

void Send(std::uint8_t kind, const std::string& payload) {
  if (!WriteAll(engine::EncodeRecord(kind, payload))) _exit(3);  // the desktop is gone
}

void SendMessage(int severity, const AString& text) {
  QuorraMessage msg(severity, 0, 0, 0, 4, AString(), AString(), false);
  msg.SetMessageText(text);
  Send(engine::k_Message, msg.Pack().ToUtf8());
}

void SleepMs(int ms) {
  if (ms > 0) usleep(static_cast<useconds_t>(ms) * 1000);
}

engine::RecordReader s_Reader;

// The next record of the desktop of one kind (others are passed over).
engine::Record Await(std::uint8_t kind) {
  for (;;) {
    engine::Record r;
    std::string error;
    engine::RecordReader::Result res = s_Reader.Next(r, error);
    if (res == engine::RecordReader::k_Damaged) _exit(4);
    if (res == engine::RecordReader::k_Record) {
      if (r.kind == kind) return r;
      continue;
    }
    char buf[65536];
    ssize_t n = read(engine::k_EngineReadFd, buf, sizeof buf);
    if (n == 0) _exit(0);  // the desktop closed: the run is over for it
    if (n < 0) {
      if (errno == EINTR) continue;
      _exit(0);
    }
    s_Reader.Feed(buf, static_cast<size_t>(n));
  }
}

// One file-transfer request and its reply: result, value, bytes.
struct FileReply {
  int result;
  int value;
  std::string bytes;
};
FileReply FileRequest(std::uint8_t kind, const std::string& payload) {
  Send(kind, payload);
  engine::Record r = Await(engine::k_FileReply);
  if (r.payload.size() < 8) return {1, 0, {}};
  return {engine::DecodeInt32(r.payload.substr(0, 4)), engine::DecodeInt32(r.payload.substr(4, 4)), r.payload.substr(8)};
}

// The end: the code, then the desktop's answer (1: ask again later).
void Finish(int code) {
  engine::RecordReader& reader = s_Reader;
  for (;;) {
    Send(engine::k_Done, engine::EncodeInt32(code));
    for (;;) {
      engine::Record r;
      std::string error;
      engine::RecordReader::Result res = reader.Next(r, error);
      if (res == engine::RecordReader::k_Damaged) _exit(4);
      if (res == engine::RecordReader::k_Record) {
        if (r.kind != engine::k_DoneAnswer) continue;
        if (engine::DecodeInt32(r.payload) == 0) _exit(0);
        break;  // held back: ask again
      }
      char buf[4096];
      ssize_t n = read(engine::k_EngineReadFd, buf, sizeof buf);
      if (n == 0) _exit(0);  // the desktop closed: the run is over for it
      if (n < 0) {
        if (errno == EINTR) continue;
        _exit(0);
      }
      reader.Feed(buf, static_cast<size_t>(n));
    }
    SleepMs(50);
  }
}

bool MakeDirs(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/')
      if (mkdir(path.substr(0, i).c_str(), 0777) != 0 && errno != EEXIST) return false;
  return true;
}

std::string Safe(const AString& name) {
  std::string s = name.ToUtf8();
  for (char& c : s)
    if (c == '/' || c == '\0') c = '_';
  return s;
}

// The run profile of a solved setup: the mesh, then one adaptive pass per
// frequency point (times from the per-point delay, in whole seconds).
void WriteSetupProfile(const std::string& setupDir, const sample::SampleSetupData& s, int delayMs) {
  CProfileData data;
  CProfileGroup mesh{CProfileDataTask(L"Mesh Generation", L"  12345 Tetrahedra", true, true, 1, 1, 20480)};
  CProfileGroup passes;
  int n = 0;
  for (const CSolverSweep& w : s.sweeps) {
    std::vector<double> f;
    w.GetValues(f);
    for (size_t i = 0; i < f.size(); ++i, ++n)
      passes.emplace_back(AString::Formatted(L"Adaptive Pass %d", n + 1), AString(), true, true, delayMs / 1000,
                          delayMs / 1000, 40960 + 1024 * n);
  }
  data[1].emplace_back(0, mesh);
  data[2].emplace_back(0, passes);
  AString error;
  if (!CProfileData::WriteProfile(CProfileData::GetProfileFileName(AString::FromUtf8(setupDir)), AString(), data, error))
    SendMessage(QuorraMessage::k_Warning, L"The run profile was not written: " + error);
}

bool ParseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--run-dir" && next(v)) o.runDir = v;
    else if (a == "--results" && next(v)) o.results = v;
    else if (a == "--run-id" && next(v)) o.runID = std::atol(v.c_str());
    else if (a == "--mesh-ops-only") o.meshOpsOnly = true;
    else if (a == "--ui-mesh") {
    } else if (a == "--spice" && next(v)) {
    } else if (a == "--code" && next(v)) o.code = std::atoi(v.c_str());
    else if (a == "--delay-ms" && next(v)) o.delayMs = std::atoi(v.c_str());
    else if (a == "--crash-after" && next(v)) o.crashAfter = std::atoi(v.c_str());
    else if (a == "--hang-after" && next(v)) o.hangAfter = std::atoi(v.c_str());
    else if (a == "--garbage-after" && next(v)) o.garbageAfter = std::atoi(v.c_str());
    else if (a == "--exit-without-done") o.exitWithoutDone = true;
    else if (a == "--ignore-term") o.ignoreTerm = true;
    else if (a == "--flood" && next(v)) o.flood = std::atol(v.c_str());
    else if (a == "--fetch" && next(v)) o.fetch.push_back(v);
    else if (a == "--put" && next(v)) o.put.push_back(v);
    else return false;
  }
  return true;
}

// Called after every solved point: the failure options act here.
void AfterPoint(const Options& o, int solved) {
  if (solved == o.crashAfter) abort();
  if (solved == o.garbageAfter) WriteAll(std::string("\xff\xff\xff\x7f garbage", 13));
  if (solved == o.hangAfter)
    for (;;) pause();
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  Options o;
  if (!ParseArgs(argc, argv, o)) {
    std::fprintf(stderr, "kessel-engine: bad arguments\n");
    SendMessage(QuorraMessage::k_Error, L"The engine was started with arguments it does not know.");
    Finish(22);
  }
  if (o.ignoreTerm) signal(SIGTERM, SIG_IGN);
  if (o.flood >= 0) {
    std::string batch;
    for (long i = 0; i < o.flood; ++i) {
      engine::AppendRecord(batch, engine::k_Progress, engine::EncodeDouble(static_cast<double>(i) / o.flood));
      if (batch.size() > 60000) {
        if (!WriteAll(batch)) _exit(3);
        batch.clear();
      }
    }
    if (!WriteAll(batch)) _exit(3);
    Finish(0);
  }

  std::string dir = o.runDir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  const AString dataPath = AString::FromUtf8(dir + "design.data");
  sample::CSampleSimData data;
  {
    io::CToken_istream in(dataPath);
    io::CBlock block(L"SimData");
    AString error;
    if (!in.is_open() || in.ReadBlock(block, &error) < 0 || data.Read(block) < 0) {
      if (error.empty()) error = in.is_open() ? AString(L"damaged solver data") : in.GetOpenError();
      SendMessage(QuorraMessage::k_Error, L"The solver input '" + dataPath + L"' could not be read: " + error);
      Finish(22);
    }
    std::vector<CRefFilesTransfer::RefFile> refs;
    if (!CRefFilesTransfer::ReadRefFiles(AString::FromUtf8(dir + "ref.data"), refs, error)) {
      SendMessage(QuorraMessage::k_Error, L"The referenced files could not be read: " + error);
      Finish(22);
    }
  }

  size_t total = 0;
  for (const auto& s : data.mSetups) {
    if (o.meshOpsOnly) {
      ++total;
      continue;
    }
    for (const CSolverSweep& w : s.sweeps) {
      std::vector<double> f;
      w.GetValues(f);
      total += f.size();
    }
  }
  // Files of the desktop through file transfer.
  for (const std::string& f : o.fetch) {
    const std::string path = !f.empty() && f[0] == '/' ? f : dir + f;
    FileReply open = FileRequest(engine::k_FileOpen, engine::EncodeInt32(0) + path);
    if (open.result != 0) {
      SendMessage(QuorraMessage::k_Warning,
                  AString::FromUtf8("File transfer refused '" + path + "' (" + std::to_string(open.result) + ")."));
      continue;
    }
    std::string content;
    for (;;) {
      FileReply chunk = FileRequest(engine::k_FileRead, engine::EncodeInt32(open.value));
      if (chunk.result != 0 || chunk.value == 0) break;
      content += chunk.bytes;
      if (chunk.value < 8192) break;
    }
    FileRequest(engine::k_FileClose, engine::EncodeInt32(open.value));
    SendMessage(QuorraMessage::k_Note, AString::FromUtf8("Fetched '" + path + "': " + std::to_string(content.size()) +
                                                         " bytes through file transfer."));
  }
  for (const std::string& name : o.put) {
    const std::string path = o.results + "/" + name;
    FileReply open = FileRequest(engine::k_FileOpen, engine::EncodeInt32(1) + path);
    if (open.result != 0) {
      SendMessage(QuorraMessage::k_Warning,
                  AString::FromUtf8("File transfer refused '" + path + "' (" + std::to_string(open.result) + ")."));
      continue;
    }
    FileRequest(engine::k_FileWrite, engine::EncodeInt32(open.value) + "written through file transfer\n");
    FileRequest(engine::k_FileClose, engine::EncodeInt32(open.value));
  }

  const std::string resultsRoot = o.results.empty() ? std::string() : o.results + "/" + Safe(data.mDesignName);
  int solved = 0;
  for (const auto& s : data.mSetups) {
    const std::string setupDir = resultsRoot.empty() ? std::string() : resultsRoot + "/" + Safe(s.name);
    if (o.meshOpsOnly) {
      Send(engine::k_MajorText, (L"Applying mesh operations: " + s.name).ToUtf8());
      SleepMs(o.delayMs);
      ++solved;
      Send(engine::k_Progress, engine::EncodeDouble(static_cast<double>(solved) / static_cast<double>(total)));
      SendMessage(QuorraMessage::k_Note, L"Mesh operations applied for " + s.name + L".");
      if (!setupDir.empty() && MakeDirs(setupDir))
        if (FILE* f = std::fopen((setupDir + "/meshops.result").c_str(), "w")) {
          std::fprintf(f, "MeshOps %s boundaries %zu\n", s.name.ToUtf8().c_str(), data.mBoundaries.GetBoundaries().size());
          std::fclose(f);
        }
      AfterPoint(o, solved);
      continue;
    }
    Send(engine::k_MajorText, (L"Solving " + s.name).ToUtf8());
    for (const CSolverSweep& w : s.sweeps) {
      std::vector<double> freqs;
      w.GetValues(freqs);
      const std::string sweepDir = setupDir.empty() ? std::string() : setupDir + "/" + Safe(w.GetName());
      if (!sweepDir.empty()) MakeDirs(sweepDir);
      for (size_t i = 0; i < freqs.size(); ++i) {
        SleepMs(o.delayMs);
        const double f = freqs[i];
        // A resonance at 5 GHz: |S11| dips there.
        const double x = (f - 5e9) / 2e9;
        const double mag = 1.0 - 0.9 / (1.0 + x * x);
        const double re = mag * std::cos(x), im = mag * std::sin(x);
        if (!sweepDir.empty()) {
          char name[64];
          std::snprintf(name, sizeof name, "/freq_%zu.result", i);
          if (FILE* out = std::fopen((sweepDir + name).c_str(), "w")) {
            std::fprintf(out, "Freq %.17g Hz S11 %.17g %.17g\n", f, re, im);
            std::fclose(out);
          }
        }
        ++solved;
        Send(engine::k_Progress, engine::EncodeDouble(static_cast<double>(solved) / static_cast<double>(total)));
        SendMessage(QuorraMessage::k_Note,
                    AString::Formatted(L"%s : %s solved at %s Hz.", s.name, w.GetName(), AString::FromDouble(f)));
        AfterPoint(o, solved);
      }
    }
    if (!setupDir.empty()) WriteSetupProfile(setupDir, s, o.delayMs);
  }
  if (total == 0) Send(engine::k_Progress, engine::EncodeDouble(1.0));
  if (o.exitWithoutDone) return 0;
  Finish(o.code);
}
