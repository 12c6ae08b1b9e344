// The project file on disk: what a read cannot take is named and kept, a
// newer file's unknown parts survive a save, a save keeps the file's
// protection and says when the results folder cannot be made, and no name
// makes a path leave the project's folder. The results folder belongs to one
// file also when processes claim it at once, and a save that carries results
// to a new file leaves that folder missing or whole however it ends.
#include "host/appframe/Project.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignManager.h"
#include "host/appframe/EngineManager.h"
#include "host/appframe/FactoryBase.h"
#include "host/appframe/KeptModuleBlocks.h"
#include "host/plinth/MessageManager.h"
#include "host/plugframe/BaseModule.h"
#include "host/testing/ProcessState.h"
#include "host/viewkit/Desktop.h"

namespace {

namespace fs = std::filesystem;

// A module with one whole number, "Count", that refuses anything else.
class CountModule : public BaseModule {
public:
  explicit CountModule(DesignBase* d) : BaseModule(d, 77, L"Counter") {}
  bool WriteData(io::CBlock& block, const CDataExchangeContext&) const override {
    block << io::CBlock_named_value(L"Count", io::CBlock_value(static_cast<long long>(count)));
    return true;
  }
  io::ReadError ReadData(const io::CBlock& block, const CDataExchangeContext&, IDesignManagerPasteContext*) override {
    long long n = 0;
    const io::CBlock_named_value* v = block.FindNamedValue(L"Count");
    if (!v || !v->GetValue().GetInt(n)) {
      why = L"'Count' is not a whole number.";
      return io::k_BadValue;
    }
    count = static_cast<int>(n);
    return io::k_Read;
  }
  void* GetInterface(int id) override { return id == k_ReadErrorTextInterfaceID ? &why : nullptr; }
  int count = 0;
  AString why;
};

class CountDesign : public DesignBase {
public:
  CountDesign(FactoryBase* f, IProject* p, const AString& name) : DesignBase(f, p, name) {
    counter = static_cast<CountModule*>(AddModule(std::make_unique<CountModule>(this)));
  }
  AString GetDesignTypeName() const override { return AString(L"Count"); }
  CountModule* counter;
};

class CountFactory : public FactoryBase {
public:
  CountFactory() : FactoryBase(L"CountProduct") { GetGlobalIDesktop()->AddFactory(this); }
  ~CountFactory() override { GetGlobalIDesktop()->RemoveFactory(this); }
  std::unique_ptr<DesignBase> CreateDesign(IProject* p, const AString& name) override {
    return std::make_unique<CountDesign>(this, p, name);
  }
};

// A module of named part blocks, each with a "Size". What a part block holds
// that the module does not take it keeps itself (CKeptItems), writes back,
// and names through k_ReadNotesInterfaceID.
class PartsModule : public BaseModule {
public:
  struct Part {
    AString name;
    int size = 0;
    CKeptItems kept;
  };
  explicit PartsModule(DesignBase* d) : BaseModule(d, 78, L"Parts") {}
  bool WriteData(io::CBlock& block, const CDataExchangeContext&) const override {
    for (const Part& p : parts) {
      io::CBlock b = Own(p);
      p.kept.WriteBack(b);
      block << std::move(b);
    }
    return true;
  }
  io::ReadError ReadData(const io::CBlock& block, const CDataExchangeContext&, IDesignManagerPasteContext*) override {
    parts.clear();
    notes.clear();
    for (const auto& item : block) {
      const io::CBlock* b = item->AsBlock();
      if (!b) continue;
      Part p{b->GetName(), 0, CKeptItems()};
      long long n = 0;
      if (const io::CBlock_named_value* v = b->FindNamedValue(L"Size"); v && v->GetValue().GetInt(n))
        p.size = static_cast<int>(n);
      if (p.kept.Keep(*b, Own(p)))
        for (const AString& note : p.kept.Describe(nullptr)) notes.push_back({L"part '" + p.name + L"'", b, note});
      parts.push_back(std::move(p));
    }
    return io::k_Read;
  }
  void* GetInterface(int id) override { return id == k_ReadNotesInterfaceID ? &notes : BaseModule::GetInterface(id); }
  std::vector<Part> parts;
  std::vector<ModuleReadNote> notes;

private:
  static io::CBlock Own(const Part& p) {
    io::CBlock b(p.name);
    b << io::CBlock_named_value(L"Size", io::CBlock_value(static_cast<long long>(p.size)));
    return b;
  }
};

class PartsDesign : public DesignBase {
public:
  PartsDesign(FactoryBase* f, IProject* p, const AString& name) : DesignBase(f, p, name) {
    parts = static_cast<PartsModule*>(AddModule(std::make_unique<PartsModule>(this)));
  }
  AString GetDesignTypeName() const override { return AString(L"Parts"); }
  PartsModule* parts;
};

class PartsFactory : public FactoryBase {
public:
  PartsFactory() : FactoryBase(L"PartsProduct") { GetGlobalIDesktop()->AddFactory(this); }
  ~PartsFactory() override { GetGlobalIDesktop()->RemoveFactory(this); }
  std::unique_ptr<DesignBase> CreateDesign(IProject* p, const AString& name) override {
    return std::make_unique<PartsDesign>(this, p, name);
  }
};

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The project file `text` with the project's name (its "Name" at the top
// level) set to `name`, as a save under another file writes it.
std::string WithProjectName(std::string text, const std::string& name) {
  const size_t at = text.find("\n\tName='");
  if (at == std::string::npos) return text;
  const size_t end = text.find("'\n", at + 8);
  return text.replace(at + 8, end - (at + 8), name);
}

// The 1-based line on which `needle` first stands.
int LineOf(const std::string& text, const std::string& needle) {
  const size_t at = text.find(needle);
  return at == std::string::npos ? 0 : 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

// A child process that runs `body` (a text answered through a pipe), after
// reading a byte from `go` when `go` is a pipe's reading end: children given
// the same pipe start together when as many bytes are written to it.
struct Child {
  pid_t pid = -1;
  int answer = -1;
};

template <class Body>
Child StartChild(const Body& body, int go = -1) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    char c;
    while (go >= 0 && ::read(go, &c, 1) < 0 && errno == EINTR) {}
    const std::string text = body();
    (void)!::write(fds[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  if (pid < 0) ::close(fds[0]);
  return {pid, pid < 0 ? -1 : fds[0]};
}

// The child's answer, once it has ended (empty when it was killed first).
std::string Finish(Child& child) {
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(child.answer, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR);)
    if (n > 0) text.append(buf, static_cast<size_t>(n));
  ::close(child.answer);
  int status = 0;
  while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {}
  return text;
}

// Whether the process has a folder open whose path ends in `tail` (a copy
// reading it).
bool HasFolderOpen(pid_t pid, const std::string& tail) {
  std::error_code ec;
  for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string target = fs::read_symlink(it->path(), ec).string();
    ec.clear();
    if (target.size() >= tail.size() && target.compare(target.size() - tail.size(), tail.size(), tail) == 0)
      return true;
  }
  return false;
}

// Waits (up to 20 s) until `ready` answers true or the process ends.
template <class Ready>
bool WaitFor(pid_t pid, const Ready& ready) {
  for (int i = 0; i < 400000; ++i) {
    if (ready()) return true;
    if (hosttest::ProcessEnded(pid)) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return false;
}

// Every file and link below `root` by its path there: a file's text, a
// link's "-> target".
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string name = fs::relative(it->path(), root).string();
    if (it->is_symlink())
      tree[name] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_regular_file())
      tree[name] = ReadText(it->path());
  }
  return tree;
}

// The names in `dir` that begin with `prefix`.
std::vector<std::string> NamesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(prefix, 0) == 0) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ProjectFile : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kessel-projectfile-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    messages()->ClearMessageWindow();
  }
  void TearDown() override { fs::remove_all(dir); }
  static QuorraMessageManager* messages() { return GetGlobalIDesktop()->GetMessageManager(); }
  AString Path(const char* name) const { return AString((dir / name).string()); }
  // Saves a project with one design "D1" whose count is `count`.
  std::string SaveOne(const char* file, int count) {
    QuorraProject p(L"Proj");
    auto* d = static_cast<CountDesign*>(p.GetDesignMgr()->AddDesign(factory.CreateDesign(&p, L"D1")));
    d->counter->count = count;
    AString error;
    EXPECT_TRUE(p.Save(Path(file), &error)) << error.ToUtf8();
    return ReadText(dir / file);
  }
  static CountDesign* Design(QuorraProject& p) { return static_cast<CountDesign*>(p.GetDesignMgr()->FindDesign(L"D1")); }
  // Saves "<name>.kproj" with the results a solve leaves in its folder:
  // `count` frequency files, a profile, a link to the sweep's folder.
  fs::path SaveSolved(const std::string& name, int count) {
    SaveOne((name + ".kproj").c_str(), 1);
    const fs::path results = dir / (name + ".kresults");
    fs::create_directories(results / "D1" / "S1");
    for (int i = 0; i < count; ++i)
      WriteText(results / "D1" / "S1" / ("freq_" + std::to_string(i) + ".result"),
                "Freq " + std::to_string(i) + " Hz S11 0.5 -0.25\n");
    WriteText(results / "D1" / "profile.kprof", "passes 3\n");
    fs::create_directory_symlink("S1", results / "D1" / "latest");
    return results;
  }

  CountFactory factory;
  fs::path dir;
};

TEST_F(ProjectFile, ADamagedValueIsNamedAndItsBlockKeptAndWrittenBackUnchanged) {
  std::string text = SaveOne("p.kproj", 3);
  const size_t at = text.find("Count=3");
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, 7, "Count='many'");
  WriteText(dir / "p.kproj", text);

  QuorraProject p(L"X");
  AString error;
  // Said in the answer and the message window; the host program's stderr
  // stays the program's own.
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(p.Open(Path("p.kproj"), &error), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  const std::string said = error.ToUtf8();
  EXPECT_NE(said.find("Design 'D1': block 'Counter' (line " + std::to_string(LineOf(text, "$begin 'Counter'")) + ")"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("'Count' is not a whole number."), std::string::npos) << said;
  ASSERT_EQ(messages()->GetMessageWindow().size(), 1u);
  EXPECT_EQ(messages()->GetMessageWindowLines()[0].ToUtf8().find("Design 'D1'") != std::string::npos, true);

  // Saved unedited: the file is written back as it was read.
  ASSERT_TRUE(p.Save(Path("p.kproj"), &error)) << error.ToUtf8();
  EXPECT_EQ(ReadText(dir / "p.kproj"), text);
  ASSERT_TRUE(p.Save(Path("copy.kproj"), &error)) << error.ToUtf8();
  EXPECT_EQ(ReadText(dir / "copy.kproj"), WithProjectName(text, "copy"));

  // An edit of the part that was not read: saving over the file would drop
  // what it held, so only a new name takes it.
  Design(p)->counter->count = 5;
  EXPECT_FALSE(p.Save(Path("p.kproj"), &error));
  EXPECT_NE(error.Find(L"save the project under a new name"), -1) << error.ToUtf8();
  EXPECT_NE(error.Find(L"'D1' (Counter)"), -1) << error.ToUtf8();
  EXPECT_EQ(ReadText(dir / "p.kproj"), text);
  ASSERT_TRUE(p.Save(Path("new.kproj"), &error)) << error.ToUtf8();
  EXPECT_TRUE(p.Save(Path("new.kproj"), &error)) << "the new file holds no unread part: " << error.ToUtf8();
  QuorraProject back(L"Y");
  ASSERT_EQ(back.Open(Path("new.kproj"), &error), 0) << error.ToUtf8();
  EXPECT_EQ(Design(back)->counter->count, 5);
}

TEST_F(ProjectFile, ANewerFilesUnknownPartsAreKeptWithAWarning) {
  std::string text = SaveOne("p.kproj", 3);
  ASSERT_NE(text.find("\tVersion=1\n"), std::string::npos) << text;
  text.replace(text.find("\tVersion=1\n"), 11, "\tVersion=99\n");
  const std::string inDesign = "\t\t\t$begin 'Mystery'\n\t\t\t\tDepth=7\n\t\t\t$end 'Mystery'\n";
  const size_t designEnd = text.find("\t\t$end 'Design'");
  ASSERT_NE(designEnd, std::string::npos);
  text.insert(designEnd, inDesign);
  const std::string atTop = "\tFuture='yes'\n";
  text.insert(text.rfind("$end 'Project'"), atTop);
  WriteText(dir / "p.kproj", text);

  QuorraProject p(L"X");
  AString error;
  ASSERT_EQ(p.Open(Path("p.kproj"), &error), 1);
  const std::string said = error.ToUtf8();
  EXPECT_NE(said.find("newer version (file version 99"), std::string::npos) << said;
  EXPECT_NE(said.find("'Mystery' (line " + std::to_string(LineOf(text, "$begin 'Mystery'")) + ") is not known"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("'Future' is not known"), std::string::npos) << said;
  EXPECT_EQ(messages()->GetMessageWindow().size(), 3u);
  EXPECT_EQ(Design(p)->counter->count, 3);

  EXPECT_NE(said.find("a save keeps file version 99"), std::string::npos) << said;

  // Saved, the unknown parts are there as they were read, and the file still
  // says it is of the version that wrote them (over itself, and under a new
  // name, edited or not).
  ASSERT_TRUE(p.Save(Path("p.kproj"), &error)) << error.ToUtf8();
  const std::string saved = ReadText(dir / "p.kproj");
  EXPECT_EQ(saved, text);
  Design(p)->counter->count = 4;
  ASSERT_TRUE(p.Save(Path("copy.kproj"), &error)) << error.ToUtf8();
  const std::string copy = ReadText(dir / "copy.kproj");
  for (const std::string& file : {saved, copy}) {
    EXPECT_NE(file.find(inDesign), std::string::npos) << file;
    EXPECT_NE(file.find(atTop), std::string::npos) << file;
    EXPECT_NE(file.find("\tVersion=99\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("\tVersion=1\n"), std::string::npos) << file;
  }
  QuorraProject again(L"Z");
  EXPECT_EQ(again.Open(Path("copy.kproj"), &error), 1);
  EXPECT_NE(error.Find(L"file version 99"), -1) << error.ToUtf8();
  ASSERT_TRUE(again.Save(Path("copy.kproj"), &error)) << error.ToUtf8();
  EXPECT_EQ(ReadText(dir / "copy.kproj"), copy);

  // A file of this version with nothing unknown opens quietly.
  SaveOne("plain.kproj", 4);
  QuorraProject plain(L"W");
  EXPECT_EQ(plain.Open(Path("plain.kproj"), &error), 0) << error.ToUtf8();
}

// Items the reader does not take (a key given twice, a second block of one
// module, a block where a value is read, a second "Designs" block) are named
// like unknown ones, kept, and written back as they were read.
TEST_F(ProjectFile, ItemsTheReaderDoesNotTakeAreNamedAndKept) {
  const std::string original = SaveOne("p.kproj", 3);
  struct Case {
    const char* what;
    const char* before;  // the item goes in front of this line
    std::string item;
    std::string said;  // what Open says of it (after "line N" where there is one)
    bool lineSaid;
  };
  const Case cases[] = {
      {"a design key given twice", "\t\t$end 'Design'", "\t\t\tName='Dup'\n",
       "Design 'D1': 'Name' is given again (the 2nd value of that name); this version reads only the first", false},
      {"two blocks of one module", "\t\t$end 'Design'",
       "\t\t\t$begin 'Counter'\n\t\t\t\tCount=8\n\t\t\t$end 'Counter'\n",
       ") is given again (the 2nd block of that name); this version reads only the first", true},
      {"a top-level Version as a block", "$end 'Project'", "\t$begin 'Version'\n\t\tMajor=2\n\t$end 'Version'\n",
       ") is a block where this version reads a value of that name, so it is not read", true},
      {"a second Designs block", "$end 'Project'",
       "\t$begin 'Designs'\n\t\t$begin 'Design'\n\t\t\tProduct='CountProduct'\n\t\t\tName='D2'\n"
       "\t\t$end 'Design'\n\t$end 'Designs'\n",
       ") is given again (the 2nd block of that name); this version reads only the first", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages()->ClearMessageWindow();
    std::string text = original;
    const size_t at = text.rfind(c.before);
    ASSERT_NE(at, std::string::npos);
    text.insert(at, c.item);
    WriteText(dir / "p.kproj", text);

    QuorraProject p(L"X");
    AString error;
    ASSERT_EQ(p.Open(Path("p.kproj"), &error), 1);
    const std::string said = error.ToUtf8();
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    if (c.lineSaid) {
      const std::string line = "(line " + std::to_string(LineOf(text, c.item)) + ")";
      EXPECT_NE(said.find(line), std::string::npos) << said;
    }
    EXPECT_NE(said.find("it is kept and written back as it was read."), std::string::npos) << said;
    EXPECT_EQ(messages()->GetMessageWindow().size(), 1u);
    // What was read is the first of each.
    ASSERT_NE(Design(p), nullptr);
    EXPECT_EQ(Design(p)->counter->count, 3);
    std::vector<DesignBase*> designs;
    p.GetDesignMgr()->GetDesigns(designs);
    EXPECT_EQ(designs.size(), 1u);

    // Saved over itself and under a new name, the file is what was read
    // (the copy named after its file); read again it says the same.
    ASSERT_TRUE(p.Save(Path("p.kproj"), &error)) << error.ToUtf8();
    EXPECT_EQ(ReadText(dir / "p.kproj"), text);
    ASSERT_TRUE(p.Save(Path("copy.kproj"), &error)) << error.ToUtf8();
    EXPECT_EQ(ReadText(dir / "copy.kproj"), WithProjectName(text, "copy"));
    QuorraProject again(L"Y");
    ASSERT_EQ(again.Open(Path("copy.kproj"), &error), 1);
    EXPECT_NE(error.ToUtf8().find(c.said), std::string::npos) << error.ToUtf8();
  }
}

// A design pasted from a block that holds what it does not take (an unknown
// key, a second block of one module, a damaged module block) keeps it, as a
// design opened does: each is named in a warning, and a copy of the pasted
// design and a save of the project write it back.
TEST_F(ProjectFile, APasteKeepsAndNamesWhatTheDesignDoesNotTake) {
  struct Case {
    const char* what;
    std::string item;  // put in front of the design block's end
    const char* from;  // replaced by `to` in the copied text first
    const char* to;
    std::string said;  // after the item's name (and line, when opened)
    int count;         // the pasted design's count
  };
  const Case cases[] = {
      {"an unknown key", "\tWidget=3\n", "", "", "'Widget' is not known to this version", 3},
      {"a second block of one module", "\t$begin 'Counter'\n\t\tCount=8\n\t$end 'Counter'\n", "", "",
       "is given again (the 2nd block of that name); this version reads only the first", 3},
      {"a damaged module block", "", "Count=3", "Count='many'",
       "could not be read: 'Count' is not a whole number.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages()->ClearMessageWindow();
    QuorraProject p(L"Proj");
    CDesignManager& dm = *static_cast<CDesignManager*>(p.GetDesignMgr());
    auto* d = static_cast<CountDesign*>(dm.AddDesign(factory.CreateDesign(&p, L"D1")));
    d->counter->count = 3;
    std::string clip = dm.CopyDesign(*d).ToUtf8();
    if (*c.from) {
      const size_t at = clip.find(c.from);
      ASSERT_NE(at, std::string::npos) << clip;
      clip.replace(at, std::string(c.from).size(), c.to);
    }
    clip.insert(clip.rfind("$end 'Design'"), c.item);

    AString error;
    std::vector<AString> notes;
    auto* pasted = static_cast<CountDesign*>(dm.PasteDesign(AString::FromUtf8(clip), &error, &notes));
    ASSERT_NE(pasted, nullptr) << error.ToUtf8();
    EXPECT_EQ(pasted->GetName(), L"D2");
    EXPECT_EQ(pasted->counter->count, c.count);
    ASSERT_EQ(notes.size(), 1u);
    const std::string note = notes[0].ToUtf8();
    EXPECT_EQ(note.rfind("Pasted design: Design 'D2': ", 0), 0u) << note;
    EXPECT_NE(note.find(c.said), std::string::npos) << note;
    EXPECT_NE(note.find("kept"), std::string::npos) << note;
    ASSERT_EQ(messages()->GetMessageWindow().size(), 1u);
    EXPECT_NE(messages()->GetMessageWindowLines()[0].ToUtf8().find(c.said), std::string::npos);

    // Copied again, the pasted design is the block it was pasted from (but
    // for its new name); saved and opened, the project holds it again.
    std::string again = dm.CopyDesign(*pasted).ToUtf8();
    const size_t name = again.find("Name='D2'");
    ASSERT_NE(name, std::string::npos) << again;
    again.replace(name, 9, "Name='D1'");
    EXPECT_EQ(again, clip);
    ASSERT_TRUE(p.Save(Path("p.kproj"), &error)) << error.ToUtf8();
    QuorraProject back(L"B");
    EXPECT_EQ(back.Open(Path("p.kproj"), &error), 1);
    EXPECT_NE(error.ToUtf8().find("Design 'D2': "), std::string::npos) << error.ToUtf8();
    EXPECT_NE(error.ToUtf8().find(c.said), std::string::npos) << error.ToUtf8();
  }

  // A block with nothing it does not take pastes quietly.
  messages()->ClearMessageWindow();
  QuorraProject p(L"Proj");
  CDesignManager& dm = *static_cast<CDesignManager*>(p.GetDesignMgr());
  DesignBase* d = dm.AddDesign(factory.CreateDesign(&p, L"D1"));
  std::vector<AString> notes;
  ASSERT_NE(dm.PasteDesign(dm.CopyDesign(*d), nullptr, &notes), nullptr);
  EXPECT_TRUE(notes.empty());
  EXPECT_TRUE(messages()->GetMessageWindow().empty());
}

// A module that keeps, deeper in its block, what its own readers do not
// take says so through k_ReadNotesInterfaceID: the open names the module's
// block, the part and their lines, and the save writes the item back.
TEST_F(ProjectFile, AModulesOwnNotesOnWhatItKeptAreInTheAnswer) {
  PartsFactory partsFactory;
  {
    QuorraProject p(L"Proj");
    auto* d = static_cast<PartsDesign*>(p.GetDesignMgr()->AddDesign(partsFactory.CreateDesign(&p, L"D1")));
    d->parts->parts.push_back(PartsModule::Part{L"P1", 3, CKeptItems()});
    AString error;
    ASSERT_TRUE(p.Save(Path("p.kproj"), &error)) << error.ToUtf8();
  }
  std::string text = ReadText(dir / "p.kproj");
  const size_t end = text.find("$end 'P1'");
  ASSERT_NE(end, std::string::npos) << text;
  text.insert(text.rfind('\n', end) + 1, "\t\t\t\t\tColour='red'\n");
  WriteText(dir / "p.kproj", text);

  QuorraProject p(L"X");
  AString error;
  ASSERT_EQ(p.Open(Path("p.kproj"), &error), 1);
  EXPECT_EQ(error.ToUtf8(), "Design 'D1': block 'Parts' (line " + std::to_string(LineOf(text, "$begin 'Parts'")) +
                                "): part 'P1' (line " + std::to_string(LineOf(text, "$begin 'P1'")) +
                                "): 'Colour' is not known to this version; it is kept and written back as it was read.");
  ASSERT_TRUE(p.Save(Path("p.kproj"), &error)) << error.ToUtf8();
  EXPECT_EQ(ReadText(dir / "p.kproj"), text);
}

TEST_F(ProjectFile, SaveSaysWhyItFailed) {
  SaveOne("p.kproj", 3);
  QuorraProject p(L"X");
  AString error;
  ASSERT_EQ(p.Open(Path("p.kproj"), &error), 0) << error.ToUtf8();
  // The results folder's place is taken by a file.
  fs::remove_all(dir / "p.kresults");
  WriteText(dir / "p.kresults", "in the way");
  EXPECT_FALSE(p.Save(Path("p.kproj"), &error));
  EXPECT_NE(error.Find(L"results folder"), -1) << error.ToUtf8();
  EXPECT_NE(error.Find(L"cannot be made"), -1) << error.ToUtf8();
  fs::remove(dir / "p.kresults");
  ASSERT_TRUE(p.Save(Path("p.kproj"), &error)) << error.ToUtf8();
  EXPECT_TRUE(fs::is_directory(dir / "p.kresults"));
  // A write-protected project file stays as it is.
  const std::string before = ReadText(dir / "p.kproj");
  ::chmod((dir / "p.kproj").c_str(), 0444);
  Design(p)->counter->count = 9;
  EXPECT_FALSE(p.Save(Path("p.kproj"), &error));
  EXPECT_NE(error.Find(L"read-only"), -1) << error.ToUtf8();
  EXPECT_EQ(ReadText(dir / "p.kproj"), before);
}

// The project's own file and results folder stay in its folder whatever the
// project is named.
TEST_F(ProjectFile, NoProjectNameLeavesTheProjectsFolder) {
  const fs::path folder = dir / "home";
  fs::create_directories(folder);
  for (const wchar_t* name : {L"../escape", L"..", L".", L"a/b", L"line\nbreak", L"/abs"}) {
    SCOPED_TRACE(AString(name).ToUtf8());
    QuorraProject p(name, AString(folder.string()));
    ASSERT_TRUE(p.SaveProject());
    EXPECT_EQ(p.GetName(), AString(name)) << "saved under the file its name gives, a project keeps its name";
    const fs::path results(GetProjectResultsDirectory(&p).ToUtf8());
    EXPECT_EQ(results.parent_path(), folder);
    EXPECT_TRUE(fs::is_directory(results));
  }
  // Everything made is inside the folder, nothing beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A project is named after its file: the first save and a save under
// another file give it the file's name, and so a results folder of that
// file's own, where the save carries its results along. A file whose stored
// name is another keeps it, on open and on a save over itself, and
// SaveProject writes that file.
TEST_F(ProjectFile, AProjectTakesTheNameOfTheFileItIsSavedUnder) {
  QuorraProject p(L"FirstProject");
  p.GetDesignMgr()->AddDesign(factory.CreateDesign(&p, L"D1"));
  AString error;
  ASSERT_TRUE(p.Save(Path("antenna.kproj"), &error)) << error.ToUtf8();
  EXPECT_EQ(p.GetName(), AString(L"antenna"));
  EXPECT_NE(ReadText(dir / "antenna.kproj").find("\n\tName='antenna'\n"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(dir / "antenna.kresults"));
  EXPECT_FALSE(fs::exists(dir / "FirstProject.kresults"));
  EXPECT_NE(ReadText(dir / "antenna.kresults" / "%owner").find("ProjectFile='antenna.kproj'"), std::string::npos);

  // A file that names its project otherwise (written by an earlier version,
  // or copied): the stored name stays, and so does its results folder.
  WriteText(dir / "orig.kproj", WithProjectName(ReadText(dir / "antenna.kproj"), "MyProj"));
  fs::create_directories(dir / "MyProj.kresults" / "D1");
  WriteText(dir / "MyProj.kresults" / "D1" / "r.result", "solved");
  QuorraProject o(L"X");
  ASSERT_EQ(o.Open(Path("orig.kproj"), &error), 0) << error.ToUtf8();
  EXPECT_EQ(o.GetName(), AString(L"MyProj"));
  EXPECT_EQ(ProjectFilePath_G(o), Path("orig.kproj"));
  Design(o)->counter->count = 8;
  ASSERT_TRUE(o.SaveProject());
  EXPECT_FALSE(fs::exists(dir / "MyProj.kproj"));
  EXPECT_NE(ReadText(dir / "orig.kproj").find("Count=8"), std::string::npos);
  EXPECT_EQ(o.GetName(), AString(L"MyProj"));
  EXPECT_NE(ReadText(dir / "MyProj.kresults" / "%owner").find("ProjectFile='orig.kproj'"), std::string::npos);

  // Under a new file: its name, and a copy of its results in a folder of
  // that file's; the old folder stays orig's.
  ASSERT_TRUE(o.Save(Path("copy.kproj"), &error)) << error.ToUtf8();
  EXPECT_EQ(o.GetName(), AString(L"copy"));
  EXPECT_EQ(ReadText(dir / "copy.kresults" / "D1" / "r.result"), "solved");
  EXPECT_NE(ReadText(dir / "copy.kresults" / "%owner").find("ProjectFile='copy.kproj'"), std::string::npos);
  EXPECT_EQ(ReadText(dir / "MyProj.kresults" / "D1" / "r.result"), "solved");
  EXPECT_NE(ReadText(dir / "MyProj.kresults" / "%owner").find("ProjectFile='orig.kproj'"), std::string::npos);

  // A results folder already there keeps what it holds, and says so.
  messages()->ClearMessageWindow();
  fs::create_directories(dir / "busy.kresults");
  WriteText(dir / "busy.kresults" / "other.txt", "theirs");
  ASSERT_TRUE(o.Save(Path("busy.kproj"), &error)) << error.ToUtf8();
  EXPECT_EQ(o.GetName(), AString(L"busy"));
  EXPECT_EQ(ReadText(dir / "busy.kresults" / "other.txt"), "theirs");
  EXPECT_FALSE(fs::exists(dir / "busy.kresults" / "D1"));
  ASSERT_EQ(messages()->GetMessageWindow().size(), 1u);
  EXPECT_NE(messages()->GetMessageWindow()[0].text.Find(L"already held files"), -1);

  // Saved inside its own results folder, it copies no folder into itself.
  ASSERT_TRUE(o.Save(Path("busy.kresults/inside.kproj"), &error)) << error.ToUtf8();
  EXPECT_EQ(o.GetName(), AString(L"inside"));
  EXPECT_TRUE(fs::is_directory(dir / "busy.kresults" / "inside.kresults"));
  EXPECT_FALSE(fs::exists(dir / "busy.kresults" / "inside.kresults" / "other.txt"));
}

// A results folder names its owner; a record that cannot be read or names
// no file of the folder leaves the owner unknown, and nothing claims it.
TEST_F(ProjectFile, AResultsFolderWhoseOwnerIsUnknownIsNotClaimed) {
  QuorraProject p(L"Proj", AString(dir.string()));
  ASSERT_TRUE(p.SaveProject());
  const fs::path record = dir / "Proj.kresults" / "%owner";
  const std::string good = ReadText(record);
  AString why;
  EXPECT_EQ(ClaimResultsFolder_G(p, why), ResultsFolderClaim::k_Ours) << why.ToUtf8();
  const struct {
    std::string text;
    const char* said;
  } cases[] = {
      {"$begin 'ResultsOwner'\n\tProjectFile='unterminated\n", "cannot be read"},
      {"$begin 'ResultsOwner'\n\tProjectFile='../Proj.kproj'\n$end 'ResultsOwner'\n", "names no project file"},
      {"$begin 'ResultsOwner'\n$end 'ResultsOwner'\n", "names no project file"},
      {"$begin 'Other'\n\tProjectFile='Proj.kproj'\n$end 'Other'\n", "names no project file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WriteText(record, c.text);
    why.clear();
    EXPECT_EQ(ClaimResultsFolder_G(p, why), ResultsFolderClaim::k_Failed);
    EXPECT_NE(why.Find(AString::FromUtf8(c.said)), -1) << why.ToUtf8();
    EXPECT_NE(why.Find(L"Remove the record"), -1) << why.ToUtf8();
    EXPECT_EQ(ReadText(record), c.text);
  }
  WriteText(record, good);
  EXPECT_EQ(ClaimResultsFolder_G(p, why), ResultsFolderClaim::k_Ours) << why.ToUtf8();
}

// Two desktops that opened two files naming one project in one folder claim
// its results folder at once (two processes released together, many times,
// the folder without a record each time): exactly one gets it, and the other
// is told whose results the folder holds.
TEST_F(ProjectFile, OfTwoProcessesClaimingOneResultsFolderAtOnceExactlyOneGetsIt) {
  SaveOne("Proj.kproj", 1);
  fs::copy_file(dir / "Proj.kproj", dir / "Other.kproj");
  QuorraProject a(L"A"), b(L"B");
  AString error;
  ASSERT_EQ(a.Open(Path("Proj.kproj"), &error), 0) << error.ToUtf8();
  ASSERT_EQ(b.Open(Path("Other.kproj"), &error), 0) << error.ToUtf8();
  ASSERT_EQ(GetProjectResultsDirectory(&a), GetProjectResultsDirectory(&b));
  const auto claim = [](const QuorraProject& p) {
    return [&p] {
      AString why;
      const ResultsFolderClaim c = ClaimResultsFolder_G(p, why);
      return std::string(c == ResultsFolderClaim::k_Ours    ? "ours: "
                         : c == ResultsFolderClaim::k_Taken ? "taken: "
                                                            : "failed: ") +
             why.ToUtf8();
    };
  };
  const std::string files[] = {"Proj.kproj", "Other.kproj"};
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove_all(dir / "Proj.kresults");
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    Child children[] = {StartChild(claim(a), go[0]), StartChild(claim(b), go[0])};
    ASSERT_EQ(::write(go[1], "go", 2), 2);
    ::close(go[0]);
    ::close(go[1]);
    const std::string answers[] = {Finish(children[0]), Finish(children[1])};
    const bool won[] = {answers[0].rfind("ours: ", 0) == 0, answers[1].rfind("ours: ", 0) == 0};
    ASSERT_EQ(won[0] + won[1], 1) << answers[0] << "\n" << answers[1];
    const int w = won[0] ? 0 : 1;
    const std::string& lost = answers[1 - w];
    EXPECT_EQ(lost.rfind("taken: ", 0), 0u) << lost;
    EXPECT_NE(lost.find("holds the results of the project file '" + (dir / files[w]).string() +
                        "', not of this project's file '" + (dir / files[1 - w]).string() + "'"),
              std::string::npos)
        << lost;
    EXPECT_NE(ReadText(dir / "Proj.kresults" / "%owner").find("ProjectFile='" + files[w] + "'"), std::string::npos);
  }
}

// A save under a new name carries the results along. A desktop killed while
// it saves (in the middle of the copy, and at other moments) leaves the new
// results folder missing or whole: never half a copy that would pass for
// results, nor one that still names the old file. The new file's next claim
// of its folder works and clears away what the save left beside it.
TEST_F(ProjectFile, ASaveUnderANewNameKilledWhileItCopiesLeavesTheNewResultsMissingOrWhole) {
  const fs::path results = SaveSolved("orig", 2000);
  QuorraProject orig(L"X");
  AString error;
  ASSERT_EQ(orig.Open(Path("orig.kproj"), &error), 0) << error.ToUtf8();
  const std::map<std::string, std::string> before = Tree(results);
  std::map<std::string, std::string> carried = before;
  carried.erase("%owner");
  const struct {
    const char* when;
    bool midCopy;  // while the copy reads the sweep's folder; else after the new folder's name is first seen
    int afterMs;
  } cases[] = {{"in the middle of the copy", true, 0},
               {"as soon as the new folder's name is there", false, 0},
               {"a moment later", false, 5},
               {"later", false, 50}};
  const fs::path copy = dir / "copy.kresults";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    Child child = StartChild([&] {
      AString e;
      return orig.Save(Path("copy.kproj"), &e) ? std::string("saved") : e.ToUtf8();
    });
    const bool seen = c.midCopy ? WaitFor(child.pid, [&] { return HasFolderOpen(child.pid, "orig.kresults/D1/S1"); })
                                : WaitFor(child.pid, [&] { return !NamesStartingWith(dir, "copy.kresults").empty(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(c.afterMs));
    ::kill(child.pid, SIGKILL);
    Finish(child);
    ASSERT_TRUE(seen || !c.midCopy) << "the copy was not seen";
    if (c.midCopy) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(copy))) << "killed while it copied, yet there";
    }
    if (fs::exists(fs::symlink_status(copy))) {
      std::map<std::string, std::string> there = Tree(copy);
      EXPECT_NE(there["%owner"].find("ProjectFile='copy.kproj'"), std::string::npos) << there["%owner"];
      there.erase("%owner");
      EXPECT_TRUE(there == carried) << "the new results folder is not whole: " << there.size() << " files of "
                                    << carried.size();
    }
    // The new file solves into its folder; nothing of the save is left.
    QuorraProject again(L"Y");
    ASSERT_EQ(again.Open(Path("copy.kproj"), &error), 0) << error.ToUtf8();
    AString why;
    EXPECT_EQ(ClaimResultsFolder_G(again, why), ResultsFolderClaim::k_Ours) << why.ToUtf8();
    EXPECT_EQ(NamesStartingWith(dir, "copy.kresults"), std::vector<std::string>{"copy.kresults"});
    EXPECT_TRUE(Tree(results) == before) << "the old results changed";
    for (const std::string& name : NamesStartingWith(dir, "copy.k")) fs::remove_all(dir / name);
  }
}

// A save under a new name writes its whole copy to the disk before the copy
// takes the new folder's place, and the new name after: a power cut right
// after the save must not leave the new folder with its owner record over
// files never written. The copy is written by one sync of its file system
// once every file of it is there, not file by file (one wait for the disk
// each). A sync that fails, the copy's or that of the folder its owner
// record was made in, fails the save with the reason, and nothing takes the
// new folder's place; a claim of a results folder whose record cannot be
// written to the disk fails alike and leaves no record.
TEST_F(ProjectFile, ASaveUnderANewNameWritesItsCopyToTheDiskBeforeItTakesThePlace) {
  const fs::path results = SaveSolved("orig", 20);
  const std::map<std::string, std::string> before = Tree(results);
  const fs::path copy = dir / "copy.kresults";
  const fs::path work = dir / "copy.kresults%copy";
  struct Synced {
    std::string path;
    bool placed;  // the new folder was there when it was synced
    std::map<std::string, std::string> copied;  // what the copy's folder held then
  };
  std::vector<Synced> synced;
  size_t failing = 0;  // the sync that fails, counted from 1 (0: none)
  SetResultsCopySyncForTesting([&](int fd, const std::string& path) {
    synced.push_back({path, fs::exists(fs::symlink_status(copy)),
                      path == work.string() ? Tree(work) : std::map<std::string, std::string>{}});
    if (synced.size() == failing) {
      errno = EIO;
      return -1;
    }
    return ::fsync(fd);
  });
  struct Reset {
    ~Reset() { SetResultsCopySyncForTesting({}); }
  } reset;
  AString error;
  {
    QuorraProject orig(L"X");
    ASSERT_EQ(orig.Open(Path("orig.kproj"), &error), 0) << error.ToUtf8();
    ASSERT_TRUE(orig.Save(Path("copy.kproj"), &error)) << error.ToUtf8();
  }
  ASSERT_TRUE(fs::is_directory(copy));
  std::map<std::string, std::string> whole = before;
  whole["%owner"] = ReadText(copy / "%owner");
  EXPECT_NE(whole["%owner"].find("ProjectFile='copy.kproj'"), std::string::npos) << whole["%owner"];
  EXPECT_TRUE(Tree(copy) == whole);
  // The folder of the owner record, the copy (whole by then), both before
  // the rename; the new name after it. Three syncs for 20 files.
  ASSERT_EQ(synced.size(), 3u);
  const struct {
    const char* what;
    std::string path;
    bool placed;
  } expected[] = {{"the owner record's folder", work.string(), false},
                  {"the copy", work.string(), false},
                  {"the new name", dir.string(), true}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i].what);
    EXPECT_EQ(synced[i].path, expected[i].path);
    EXPECT_EQ(synced[i].placed, expected[i].placed);
  }
  EXPECT_TRUE(synced[1].copied == whole) << "synced with " << synced[1].copied.size() << " files of " << whole.size();
  for (const std::string& name : NamesStartingWith(dir, "copy.k")) fs::remove_all(dir / name);

  const struct {
    const char* what;
    size_t fails;
    std::string reason;
  } failures[] = {
      {"the owner record's folder", 1,
       "The owner record '" + (work / "%owner").string() + "' of the results folder cannot be written: cannot write '" +
           work.string() + "' to the disk (fsync): " + std::strerror(EIO) + "."},
      {"the copy", 2, "cannot write '" + work.string() + "' to the disk (syncfs): " + std::strerror(EIO)},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.what);
    failing = f.fails;
    synced.clear();
    QuorraProject orig(L"X");
    ASSERT_EQ(orig.Open(Path("orig.kproj"), &error), 0) << error.ToUtf8();
    EXPECT_FALSE(orig.Save(Path("copy.kproj"), &error));
    EXPECT_NE(error.Find(AString::FromUtf8("its results could not be copied from '" + results.string() + "' to '" +
                                           copy.string() + "' (" + f.reason + ")")),
              -1)
        << error.ToUtf8();
    EXPECT_EQ(NamesStartingWith(dir, "copy.kresults"), std::vector<std::string>{}) << "the failed copy is left";
    EXPECT_TRUE(Tree(results) == before) << "the old results changed";
    for (const std::string& name : NamesStartingWith(dir, "copy.k")) fs::remove_all(dir / name);
  }

  // A claim whose record's folder cannot be synced.
  SaveOne("p.kproj", 1);
  const fs::path own = dir / "p.kresults";
  fs::remove(own / "%owner");
  QuorraProject p(L"P");
  ASSERT_EQ(p.Open(Path("p.kproj"), &error), 0) << error.ToUtf8();
  synced.clear();
  failing = 1;
  AString why;
  EXPECT_EQ(ClaimResultsFolder_G(p, why), ResultsFolderClaim::k_Failed);
  EXPECT_EQ(why.ToUtf8(), "The owner record '" + (own / "%owner").string() +
                              "' of the results folder cannot be written: cannot write '" + own.string() +
                              "' to the disk (fsync): " + std::strerror(EIO) + ".");
  EXPECT_EQ(NamesStartingWith(own, ""), std::vector<std::string>{}) << "a record is left";
  failing = 0;
  EXPECT_EQ(ClaimResultsFolder_G(p, why), ResultsFolderClaim::k_Ours) << why.ToUtf8();
  EXPECT_NE(ReadText(own / "%owner").find("ProjectFile='p.kproj'"), std::string::npos);
}

// While a save copies results to its new folder, a second save to that name
// is refused, and another desktop that opened the new file claims that
// folder and writes a result into it; in the second case part of the old
// results goes away meanwhile, so the copy fails. The save leaves the folder
// as the other desktop left it: it copies nothing into it and removes only
// what it made itself, and it says so: a warning, or false with the reason
// naming what could not be copied.
TEST_F(ProjectFile, ASaveLeavesTheNewResultsFolderAsAnotherDesktopFilledItMeanwhile) {
  const fs::path results = SaveSolved("orig", 2000);
  QuorraProject orig(L"X");
  AString error;
  ASSERT_EQ(orig.Open(Path("orig.kproj"), &error), 0) << error.ToUtf8();
  const std::map<std::string, std::string> before = Tree(results);
  const fs::path copy = dir / "copy.kresults";
  for (const bool copyFails : {false, true}) {
    SCOPED_TRACE(copyFails ? "the copy fails" : "the copy ends");
    Child child = StartChild([&] {
      messages()->ClearMessageWindow();
      AString e;
      std::string said = orig.Save(Path("copy.kproj"), &e) ? "saved\n" : "not saved: " + e.ToUtf8() + "\n";
      for (const AString& line : messages()->GetMessageWindowLines()) said += line.ToUtf8() + "\n";
      return said;
    });
    ASSERT_TRUE(WaitFor(child.pid, [&] { return HasFolderOpen(child.pid, "orig.kresults/D1/S1"); }));
    ::kill(child.pid, SIGSTOP);
    ASSERT_TRUE(WaitFor(child.pid, [&] { return hosttest::ProcessState(child.pid) == 'T'; }));

    // A second save to that name meanwhile copies nothing: one copy is under way.
    QuorraProject second(L"Z");
    ASSERT_EQ(second.Open(Path("orig.kproj"), &error), 0) << error.ToUtf8();
    EXPECT_FALSE(second.Save(Path("copy.kproj"), &error));
    EXPECT_NE(error.Find(L"another program is copying results to '" + AString::FromUtf8(copy.string()) + L"' now"), -1)
        << error.ToUtf8();

    QuorraProject other(L"Y");
    EXPECT_EQ(other.Open(Path("copy.kproj"), &error), 0) << error.ToUtf8();
    AString why;
    EXPECT_EQ(ClaimResultsFolder_G(other, why), ResultsFolderClaim::k_Ours) << why.ToUtf8();
    WriteText(copy / "theirs.result", "solved by the other desktop\n");
    const std::map<std::string, std::string> theirs = Tree(copy);
    if (copyFails) fs::rename(results / "D1", dir / "D1-away");
    ::kill(child.pid, SIGCONT);
    const std::string said = Finish(child);
    if (copyFails) fs::rename(dir / "D1-away", results / "D1");

    if (copyFails) {
      EXPECT_EQ(said.rfind("not saved: ", 0), 0u) << said;
      EXPECT_NE(said.find("its results could not be copied from '" + results.string() + "'"), std::string::npos)
          << said;
      EXPECT_NE(said.find("cannot copy '" + (results / "D1" / "S1" / "freq_").string()), std::string::npos) << said;
    } else {
      EXPECT_EQ(said.rfind("saved\n", 0), 0u) << said;
      EXPECT_NE(said.find("already held files"), std::string::npos) << said;
    }
    EXPECT_TRUE(Tree(copy) == theirs) << "the other desktop's folder changed";
    EXPECT_EQ(NamesStartingWith(dir, "copy.kresults"), std::vector<std::string>{"copy.kresults"});
    EXPECT_TRUE(Tree(results) == before) << "the old results changed";
    for (const std::string& name : NamesStartingWith(dir, "copy.k")) fs::remove_all(dir / name);
  }
}

// The lock a results copy holds is a file that its holder removes before it
// lets go. A save or a claim that opened the file just before it was removed
// locks a file of no name, while another save makes the name anew and locks
// that: the lock it took is no lock, and it must try again. Here the file is
// replaced between its open and its lock by a save under way (its "%copy"
// folder beside). The save to that folder is refused as one under way, the
// claim of the folder leaves that copy alone, and neither removes the other
// save's lock file.
TEST_F(ProjectFile, ACopyLockWhoseFileWasReplacedMeanwhileIsNotTaken) {
  const fs::path results = SaveSolved("orig", 3);
  const std::map<std::string, std::string> before = Tree(results);
  const fs::path copy = dir / "copy.kresults";
  const fs::path work = dir / "copy.kresults%copy", lock = dir / "copy.kresults%lock";
  struct Reset {
    ~Reset() { SetCopyLockOpenedForTesting({}); }
  } reset;
  const struct {
    const char* what;
    bool save;  // else a claim of the folder by the new file's project
  } cases[] = {{"a save to the folder", true}, {"a claim of the folder", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : NamesStartingWith(dir, "copy.k")) fs::remove_all(dir / name);
    AString error;
    if (!c.save) {
      // The new file, its folder claimed; a save stopped while it copied
      // left its "%copy" folder and its lock file beside it.
      QuorraProject orig(L"X");
      ASSERT_EQ(orig.Open(Path("orig.kproj"), &error), 0) << error.ToUtf8();
      ASSERT_TRUE(orig.Save(Path("copy.kproj"), &error)) << error.ToUtf8();
      fs::create_directory(work);
      WriteText(lock, "");
    }
    // The other save: it takes the name anew and copies into its folder.
    int other = -1;
    struct stat otherLock {};
    SetCopyLockOpenedForTesting([&](const std::string& path) {
      if (other >= 0 || path != lock.string()) return;
      fs::remove(lock);
      other = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      ASSERT_GE(other, 0) << std::strerror(errno);
      ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << std::strerror(errno);
      ASSERT_EQ(::fstat(other, &otherLock), 0);
      fs::create_directory(work);
      WriteText(work / "theirs.result", "copied by the other save\n");
    });
    if (c.save) {
      QuorraProject orig(L"X");
      ASSERT_EQ(orig.Open(Path("orig.kproj"), &error), 0) << error.ToUtf8();
      EXPECT_FALSE(orig.Save(Path("copy.kproj"), &error));
      EXPECT_NE(error.Find(L"another program is copying results to '" + AString::FromUtf8(copy.string()) + L"' now"),
                -1)
          << error.ToUtf8();
      EXPECT_FALSE(fs::exists(fs::symlink_status(copy))) << "copied though the lock was held";
    } else {
      QuorraProject again(L"Y");
      ASSERT_EQ(again.Open(Path("copy.kproj"), &error), 0) << error.ToUtf8();
      AString why;
      EXPECT_EQ(ClaimResultsFolder_G(again, why), ResultsFolderClaim::k_Ours) << why.ToUtf8();
    }
    SetCopyLockOpenedForTesting({});
    ASSERT_GE(other, 0) << "the lock file was never opened";
    EXPECT_EQ(Tree(work), (std::map<std::string, std::string>{{"theirs.result", "copied by the other save\n"}}))
        << "the other save's copy was touched";
    struct stat named {};
    EXPECT_EQ(::lstat(lock.c_str(), &named), 0) << "the other save's lock file was removed";
    EXPECT_EQ(named.st_ino, otherLock.st_ino);
    ::close(other);
  }
  EXPECT_TRUE(Tree(results) == before) << "the old results changed";
}

}  // namespace
