// The project file on disk: what a read cannot take is named and kept, a
// newer file's unknown parts survive a save, a save keeps the file's
// protection and says when the results folder cannot be made, and no name
// makes a path leave the project's folder.
#include "host/appframe/Project.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignManager.h"
#include "host/appframe/EngineManager.h"
#include "host/appframe/FactoryBase.h"
#include "host/appframe/KeptModuleBlocks.h"
#include "host/plinth/MessageManager.h"
#include "host/plugframe/BaseModule.h"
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

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The 1-based line on which `needle` first stands.
int LineOf(const std::string& text, const std::string& needle) {
  const size_t at = text.find(needle);
  return at == std::string::npos ? 0 : 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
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
  ASSERT_EQ(p.Open(Path("p.kproj"), &error), 1);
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
  EXPECT_EQ(ReadText(dir / "copy.kproj"), text);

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

  // Saved, the unknown parts are there as they were read.
  ASSERT_TRUE(p.Save(Path("p.kproj"), &error)) << error.ToUtf8();
  const std::string saved = ReadText(dir / "p.kproj");
  EXPECT_NE(saved.find(inDesign), std::string::npos) << saved;
  EXPECT_NE(saved.find(atTop), std::string::npos) << saved;
  EXPECT_NE(saved.find("\tVersion=1\n"), std::string::npos) << saved;
  QuorraProject again(L"Z");
  EXPECT_EQ(again.Open(Path("p.kproj"), &error), 1);
  ASSERT_TRUE(again.Save(Path("p.kproj"), &error)) << error.ToUtf8();
  EXPECT_EQ(ReadText(dir / "p.kproj"), saved);

  // A file of this version with nothing unknown opens quietly.
  SaveOne("plain.kproj", 4);
  QuorraProject plain(L"W");
  EXPECT_EQ(plain.Open(Path("plain.kproj"), &error), 0) << error.ToUtf8();
}

TEST_F(ProjectFile, SaveSaysWhyItFailed) {
  SaveOne("p.kproj", 3);
  QuorraProject p(L"X");
  AString error;
  ASSERT_EQ(p.Open(Path("p.kproj"), &error), 0) << error.ToUtf8();
  // The results folder's place is taken by a file.
  fs::remove_all(dir / "Proj.kresults");
  WriteText(dir / "Proj.kresults", "in the way");
  EXPECT_FALSE(p.Save(Path("p.kproj"), &error));
  EXPECT_NE(error.Find(L"results folder"), -1) << error.ToUtf8();
  EXPECT_NE(error.Find(L"cannot be made"), -1) << error.ToUtf8();
  fs::remove(dir / "Proj.kresults");
  ASSERT_TRUE(p.Save(Path("p.kproj"), &error)) << error.ToUtf8();
  EXPECT_TRUE(fs::is_directory(dir / "Proj.kresults"));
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
    const fs::path results(GetProjectResultsDirectory(&p).ToUtf8());
    EXPECT_EQ(results.parent_path(), folder);
    EXPECT_TRUE(fs::is_directory(results));
  }
  // Everything made is inside the folder, nothing beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

}  // namespace
