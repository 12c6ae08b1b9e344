// Block text against nlohmann::json: writing and parsing the same project-like
// data (about 10^5 items: nested blocks, named doubles, integers, texts, bools,
// function items with named arguments and value lists).
//
// Throughput is in bytes of each side's own text (SetBytesProcessed); since
// the two texts differ in size, the ratio printed at the end compares the time
// per run over the same data.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <nlohmann/json.hpp>

#include "bench/PeerRatio.h"
#include "host/plinth/BlockText.h"

namespace {

using io::CBlock;
using io::CBlock_func;
using io::CBlock_named_value;
using io::CBlock_value;
using io::CBlock_vec;

// Counts every item, nested ones included.
size_t CountItems(const CBlock& b) {
  size_t n = 0;
  for (const auto& item : b) {
    ++n;
    if (const CBlock* sub = item->AsBlock()) n += CountItems(*sub);
  }
  return n;
}

// Designs first .. first + designs - 1; the project's own values only with
// the first design, so that pieces can be joined into one large project.
CBlock MakeProject(int designs, int first = 0) {
  std::mt19937_64 rng(12345 + static_cast<unsigned>(first));
  std::uniform_real_distribution<double> full(-1e3, 1e3);
  CBlock root(L"Project");
  if (first == 0) {
    root << CBlock_named_value(L"Created", CBlock_value(L"2024-06-11 10:31:07"));
    root << CBlock_named_value(L"Product", CBlock_value(L"kessel demo"));
  }
  for (int d = first; d < first + designs; ++d) {
    CBlock design(AString::Formatted(L"Design%d", d));
    design << CBlock_named_value(L"Name", CBlock_value(AString::Formatted(L"Patch antenna %d", d)));
    design << CBlock_named_value(L"DesignID", CBlock_value(d));
    design << CBlock_named_value(L"Solved", CBlock_value(d % 3 == 0));
    CBlock vars(L"Variables");
    for (int v = 0; v < 20; ++v) {
      // Half short values as users type them, half full-precision results.
      const double x = v % 2 ? full(rng) : 0.25 * v;
      vars << CBlock_named_value(AString::Formatted(L"var_%d", v), CBlock_value(x));
    }
    design << vars;
    CBlock bounds(L"Boundaries");
    for (int p = 0; p < 10; ++p) {
      CBlock port(AString::Formatted(L"Port%d", p + 1));
      port << CBlock_named_value(L"ID", CBlock_value(p));
      port << CBlock_named_value(L"BoundType", CBlock_value(L"Wave Port"));
      port << CBlock_named_value(L"Impedance", CBlock_value(50.0));
      port << CBlock_named_value(L"Deembed", CBlock_value(full(rng) * 1e-3));
      CBlock_func origin(L"Origin");
      origin << CBlock_value(full(rng)) << CBlock_value(0.5 * p) << CBlock_value(-1.0);
      origin.AddNamed(L"unit", CBlock_value(L"mm"));
      origin.AddNamed(L"h", CBlock_value(0.125));
      port << origin;
      CBlock_vec faces(L"Faces");
      for (int f = 0; f < 4; ++f) faces << CBlock_value(1000 * d + 10 * p + f);
      port << faces;
      bounds << port;
    }
    design << bounds;
    design << CBlock_named_value(L"Notes", CBlock_value(L"it's a \"test\" design\nwith two lines"));
    root << design;
  }
  return root;
}

// The same data as JSON: a block is an object keyed by item name, a function
// item an array (named arguments as one-key objects), a list an array.
nlohmann::json ValueToJson(const CBlock_value& v) {
  const auto& s = v.get();
  switch (s.index()) {
    case 0: return std::get<bool>(s);
    case 1: return std::get<long long>(s);
    case 2: return std::get<double>(s);
    default: return v.GetText()->ToUtf8();
  }
}

nlohmann::json BlockToJson(const CBlock& b) {
  nlohmann::json j = nlohmann::json::object();
  for (const auto& item : b) {
    const std::string key = item->GetName().ToUtf8();
    if (const CBlock* sub = item->AsBlock()) {
      j[key] = BlockToJson(*sub);
    } else if (const CBlock_named_value* nv = item->AsNamedValue()) {
      j[key] = ValueToJson(nv->GetValue());
    } else if (const CBlock_func* f = item->AsFunc()) {
      nlohmann::json a = nlohmann::json::array();
      for (const auto& arg : *f) {
        if (arg.IsNamed()) a.push_back(nlohmann::json{{arg.GetName().ToUtf8(), ValueToJson(arg.GetValue())}});
        else a.push_back(ValueToJson(arg.GetValue()));
      }
      j[key] = std::move(a);
    } else if (const CBlock_vec* v = item->AsVec()) {
      nlohmann::json a = nlohmann::json::array();
      for (const auto& x : v->GetValues()) a.push_back(ValueToJson(x));
      j[key] = std::move(a);
    }
  }
  return j;
}

struct Data {
  CBlock block;
  std::string blockText;
  nlohmann::json json;
  std::string jsonText;
  size_t items = 0;
};

const Data& GetData() {
  static const Data data = [] {
    Data d;
    d.block = MakeProject(1000);
    d.items = CountItems(d.block);
    d.blockText = io::WriteBlockText(d.block);
    d.json = nlohmann::json{{"Project", BlockToJson(d.block)}};
    d.jsonText = d.json.dump();
    return d;
  }();
  return data;
}

void BM_BlockText_Write(benchmark::State& state) {
  const Data& d = GetData();
  for (auto _ : state) {
    std::string text = io::WriteBlockText(d.block);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.blockText.size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * d.items));
}

void BM_Json_Write(benchmark::State& state) {
  const Data& d = GetData();
  for (auto _ : state) {
    std::string text = d.json.dump();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.jsonText.size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * d.items));
}

void BM_BlockText_Read(benchmark::State& state) {
  const Data& d = GetData();
  for (auto _ : state) {
    CBlock b;
    if (io::ReadBlockText(d.blockText, b) != 0) state.SkipWithError("block text did not read");
    benchmark::DoNotOptimize(b.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.blockText.size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * d.items));
}

void BM_Json_Read(benchmark::State& state) {
  const Data& d = GetData();
  for (auto _ : state) {
    nlohmann::json j = nlohmann::json::parse(d.jsonText);
    benchmark::DoNotOptimize(j.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.jsonText.size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * d.items));
}

// --- a large file: read time and peak memory ----------------------------------

struct LargeFiles {
  std::filesystem::path dir;
  std::filesystem::path block, json;
  std::size_t blockBytes = 0, jsonBytes = 0;
  std::size_t items = 0;
  ~LargeFiles() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// About 100 MB of block text, written piece by piece (1000 designs at a time)
// so that the whole project is never in memory while the files are made; the
// JSON file holds the same data.
const LargeFiles& GetLargeFiles() {
  static LargeFiles f = [] {
    LargeFiles out;
    out.dir = std::filesystem::temp_directory_path() / ("kessel-block-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(out.dir);
    out.block = out.dir / "large.txt";
    out.json = out.dir / "large.json";
    std::ofstream bt(out.block, std::ios::binary);
    std::ofstream jt(out.json, std::ios::binary);
    bt << "$begin 'Project'\n";
    jt << "{\"Project\":{";
    const int pieces = 38;
    for (int p = 0; p < pieces; ++p) {
      const CBlock piece = MakeProject(1000, 1000 * p);
      out.items += CountItems(piece);
      const std::string text = io::WriteBlockText(piece);
      // The piece's items without its own $begin / $end lines.
      const std::size_t from = text.find('\n') + 1;
      const std::size_t to = text.rfind("$end");
      bt.write(text.data() + from, static_cast<std::streamsize>(to - from));
      const std::string js = BlockToJson(piece).dump();
      jt << (p ? "," : "") << std::string_view(js).substr(1, js.size() - 2);
    }
    bt << "$end 'Project'\n";
    jt << "}}";
    bt.close();
    jt.close();
    out.blockBytes = std::filesystem::file_size(out.block);
    out.jsonBytes = std::filesystem::file_size(out.json);
    return out;
  }();
  return f;
}

std::size_t ReadBlock(const std::filesystem::path& file) {
  CBlock b;
  if (io::ReadBlockFile(AString(file.string().c_str()), b) != 0) return 0;
  return CountItems(b);
}

std::size_t ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string text(std::filesystem::file_size(file), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  nlohmann::json j = nlohmann::json::parse(text);
  return j.size();
}

// A line "VmRSS:" or "VmHWM:" of /proc/self/status, in bytes.
std::size_t ProcStatusBytes(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::strtoull(line.c_str() + std::strlen(key), nullptr, 10) * 1024;
  }
  return 0;
}

// The growth of the resident memory of a fresh process (this program started
// again with --read-peak-rss) while it reads the file: its peak resident
// size less its resident size just before, so that everything the reader
// holds counts, the mapped or read file and the allocator's slack included.
std::size_t FreshProcessPeak(const char* kind, const std::filesystem::path& file) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return 0;
  // Appended piece by piece: `"'" + std::string&&` trips a false -Wrestrict
  // in GCC 12's optimised builds.
  std::string command = "'";
  command += self.string();
  command += "' --read-peak-rss ";
  command += kind;
  command += " '";
  command += file.string();
  command += '\'';
  FILE* child = popen(command.c_str(), "r");
  if (!child) return 0;
  unsigned long long peak = 0;
  if (std::fscanf(child, "%llu", &peak) != 1) peak = 0;
  if (pclose(child) != 0) return 0;
  return static_cast<std::size_t>(peak);
}

// The read of --read-peak-rss: prints the growth of the resident memory.
int ReportReadPeak(const std::string& kind, const char* file) {
  const std::size_t before = ProcStatusBytes("VmRSS:");
  const std::size_t n = kind == "block" ? ReadBlock(file) : ReadJson(file);
  const std::size_t peak = ProcStatusBytes("VmHWM:");
  if (n == 0 || peak < before) return 1;
  std::printf("%zu\n", peak - before);
  return 0;
}

// Time of each read in this process; peak resident memory of a read in a
// fresh process, as a multiple of the file's size.
template <class Read>
void MeasureRead(benchmark::State& state, const char* kind, const std::filesystem::path& file, std::size_t fileBytes,
                 Read read) {
  const std::size_t peak = FreshProcessPeak(kind, file);
  if (peak == 0) {
    state.SkipWithError("the fresh process did not read the file");
    return;
  }
  for (auto _ : state) {
    const std::size_t n = read();
    if (n == 0) {
      state.SkipWithError("nothing read");
      break;
    }
  }
  state.counters["file MB"] = static_cast<double>(fileBytes) / 1e6;
  state.counters["peak RSS MB"] = static_cast<double>(peak) / 1e6;
  state.counters["peak/file"] = static_cast<double>(peak) / static_cast<double>(fileBytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fileBytes));
}

void BM_LargeBlockFile_Read(benchmark::State& state) {
  const LargeFiles& f = GetLargeFiles();
  MeasureRead(state, "block", f.block, f.blockBytes, [&] { return ReadBlock(f.block); });
}

void BM_LargeJsonFile_Read(benchmark::State& state) {
  const LargeFiles& f = GetLargeFiles();
  MeasureRead(state, "json", f.json, f.jsonBytes, [&] { return ReadJson(f.json); });
}

}  // namespace

BENCHMARK(BM_LargeBlockFile_Read)->Name("LargeFileRead:Ours")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LargeJsonFile_Read)->Name("LargeFileRead:nlohmann-json")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BlockText_Write)->Name("BlockWrite:Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Json_Write)->Name("BlockWrite:nlohmann-json")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockText_Read)->Name("BlockRead:Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Json_Read)->Name("BlockRead:nlohmann-json")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--read-peak-rss") return ReportReadPeak(argv[2], argv[3]);
  return RunBenchmarks(argc, argv, [] {
    const Data& d = GetData();
    std::printf("data: %zu items; block text %zu bytes, JSON %zu bytes\n", d.items, d.blockText.size(), d.jsonText.size());
    return true;
  });
}
