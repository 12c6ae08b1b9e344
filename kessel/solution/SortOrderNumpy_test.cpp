// Matrix reordering against numpy, run through Debian's python3
// (python3-numpy): for seeded groups and user orders, numpy builds the order
// on its own from the same names and ids (the user's current ids once each,
// then the rest by name: prefix without case, number by value, equal names in
// the product's order) and reorders the same matrix with m[np.ix_(p, p)]. Our
// ReorderMatrix and SortNames must agree element by element.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "kessel/solution/SortOrderMgr.h"

namespace {

// A fixed random seed builds the cases once, and both sides work from that same list. The cases
// are written as Python literals ahead of the script, and one interpreter run answers them all
// with two lines per case: the size and reordered matrix, then the ordered names. The C++ side
// then replays the cases through a fresh manager each, reading those lines in step. Position is
// the only link between a case and its answer, so the script must print exactly two lines per
// case, in list order.
const char* const kPython = "/usr/bin/python3";

class SeededOrder : public SortOrderMgr {
public:
  SeededOrder() : SortOrderMgr(L"S") {}
  std::vector<long> ids;
  std::vector<AString> names;
  bool GetIDName(long id, AString& name) override {
    for (size_t i = 0; i < ids.size(); ++i)
      if (ids[i] == id) {
        name = names[i];
        return true;
      }
    return false;
  }
  void GetGroupIDs(std::vector<long>& out, const AString&) override { out = ids; }
  void OnSortOrderChanged(QuorraCommand*) override {}
};

// Relies on the CASES list written ahead of it. The key needs digits up to the end of each name,
// since int() raises on an empty or mixed tail. P3 and p3 get the same key, so their position
// decides.
const char* const kScript = R"PY(
import numpy as np
def key(name):
    i = 0
    while i < len(name) and not name[i].isdigit():
        i += 1
    return (name[:i].lower(), int(name[i:]))
for ids, names, user in CASES:
    n = len(ids)
    pos = {v: i for i, v in enumerate(ids)}
    p, seen = [], set()
    for v in user:
        if v in pos and pos[v] not in seen:
            seen.add(pos[v]); p.append(pos[v])
    rest = sorted((i for i in range(n) if i not in seen), key=lambda i: (key(names[i]), i))
    p += rest
    m = np.array([[complex(i * n + j, -(i + 2 * j)) for j in range(n)] for i in range(n)])
    r = m[np.ix_(p, p)]
    print(n, ' '.join('%d %d' % (int(z.real), int(z.imag)) for z in r.flatten()))
    print(' '.join(names[i] for i in p))
)PY";

TEST(SortOrderMgr, ReorderMatrixAndSortNamesAgreeWithNumpy) {
  struct Case {
    std::vector<long> ids;
    std::vector<AString> names;
    std::vector<long> user;  // empty: alphanumeric
  };
  std::vector<Case> cases;
  std::mt19937 rng(20261215);
  const wchar_t* prefixes[] = {L"P", L"p", L"Port", L"port", L"Q"};
  for (int n : {1, 2, 5, 17, 60}) {
    for (int variant = 0; variant < 3; ++variant) {
      Case c;
      for (int i = 0; i < n; ++i) {
        // Each i has its own block of 1000: i = 0 gives 100 to 1099, i = 1 gives 1100 to 2099. Ids
        // therefore also ascend with position.
        c.ids.push_back(100 + 1000L * i + static_cast<long>(rng() % 1000));  // distinct
        // Some names repeat on purpose: equal names keep the product's order.
        c.names.push_back(AString(prefixes[rng() % 5]) + AString(static_cast<long long>(rng() % (n + 3))));
      }
      // Variant 0 leaves the user order empty.
      if (variant > 0) {
        std::vector<long> pick = c.ids;
        std::shuffle(pick.begin(), pick.end(), rng);
        // Keeps part of the shuffled ids: for n = 5, 2 in variant 1 and 4 in variant 2. The size
        // never exceeds n, so resize adds no zero ids.
        pick.resize(static_cast<size_t>(n) * variant / 3 + 1);
        // The largest id possible is 60099, at n = 60.
        pick.push_back(999999);  // not current
        if (!pick.empty()) pick.push_back(pick.front());  // a repeat
        c.user = pick;
      }
      cases.push_back(std::move(c));
    }
  }
  std::ostringstream table;
  table << "CASES = [\n";
  for (const Case& c : cases) {
    table << " ([";
    for (long id : c.ids) table << id << ",";
    table << "], [";
    for (const AString& s : c.names) table << "'" << s.ToUtf8() << "',";
    table << "], [";
    for (long id : c.user) table << id << ",";
    table << "]),\n";
  }
  table << "]\n";
  const std::filesystem::path script =
      std::filesystem::path(::testing::TempDir()) / ("sortorder-numpy-" + std::to_string(getpid()) + ".py");
  {
    // The inner scope closes the stream, so the whole script is on disk before Python opens it.
    std::ofstream f(script);
    f << table.str() << kScript;
  }
  // Standard error joins the output so that a Python traceback shows in the status assertion.
  FILE* p = popen((std::string(kPython) + " '" + script.string() + "' 2>&1").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string output;
  char buf[4096];
  while (size_t got = fread(buf, 1, sizeof buf, p)) output.append(buf, got);
  const int status = pclose(p);
  // Removed before the assertion, which would leave the test early and keep the file.
  std::filesystem::remove(script);
  ASSERT_EQ(status, 0) << output;

  std::istringstream in(output);
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE("case " + std::to_string(k));
    SeededOrder m;
    m.ids = c.ids;
    m.names = c.names;
    m.SetSortOrder(c.user.empty() ? SortOrderMgr::GetAlphaNumericMarker() : c.user, L"G");
    const size_t n = c.ids.size();
    // Real parts run from 0 to n * n - 1 without repeats, so each value tells which cell it came
    // from.
    cmat mat(n, n);
    for (size_t i = 0; i < n; ++i)
      for (size_t j = 0; j < n; ++j) mat[i][j] = {double(i * n + j), -double(i + 2 * j)};
    m.ReorderMatrix(mat, L"G");
    std::vector<AString> names = c.names;
    m.SortNames(names, L"G");

    std::string line;
    ASSERT_TRUE(std::getline(in, line)) << output;
    std::istringstream numbers(line);
    size_t count = 0;
    numbers >> count;
    // Stops at once if the output has fallen out of step with the cases.
    ASSERT_EQ(count, n);
    for (size_t i = 0; i < n; ++i)
      for (size_t j = 0; j < n; ++j) {
        double re = 0, im = 0;
        ASSERT_TRUE(numbers >> re >> im);
        // Exact comparison works because both parts are small whole numbers.
        EXPECT_EQ(mat[i][j], std::complex<double>(re, im)) << i << "," << j;
      }
    ASSERT_TRUE(std::getline(in, line));
    std::string ours;
    for (size_t i = 0; i < names.size(); ++i) ours += (i ? " " : "") + names[i].ToUtf8();
    EXPECT_EQ(ours, line);
  }
}

}  // namespace
