/*
 * Checks the library's start-up against the module state, the message library registry and the
 * application slot, all of which are shared by the whole process. The counting tests therefore
 * read a starting value and compare differences, and the detach test has to attach again before it
 * ends. The fixture clears the application slot after each test, while the last test starts a new
 * process to see the slot before anyone has filled it.
 */
#include "kessel/KesselInit.h"

#include <dlfcn.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "host/appframe/QuorraApp.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/Value.h"
#include "host/plugframe/PlugframeInit.h"

namespace {

// An application object whose IQuorraApplication part does not sit at the
// start of the object, so that reaching it needs the virtual-base offset.
class Decoy {
public:
  virtual ~Decoy() = default;
  virtual QuorraMessageManager* GetMessageManager() { return nullptr; }
  // Gives the first base some size of its own, so the QuorraApplication base that follows it lies
  // further into the object.
  int m_Padding[3] = {1, 2, 3};
};
class OffsetApp : public Decoy, public QuorraApplication {
public:
  QuorraMessageManager* GetMessageManager() override { return &m_Manager; }
  QuorraMessageManager m_Manager;
};

// Leaves the application slot empty again, so no test sees another's object.
class KesselStartup : public ::testing::Test {
protected:
  void TearDown() override { InitializeKessel(nullptr); }
};

TEST_F(KesselStartup, LoadingLinkedTheStringTable) {
  // At least one rather than exactly one, because each InitKesselDLL call in this process adds a
  // link.
  EXPECT_GE(AfxGetModuleState()->CountLibraries(GetKesselInstance()), 1u);
  EXPECT_TRUE(GetKesselExtensionModule().bInitialized);
  struct Case {
    unsigned id;
    const wchar_t* text;
  } cases[] = {
      {18020, L"%d - Highest"},
      {18036, L"Solve setup %s  is already being simulated."},
      {18056, L"Clear Linked Data"},
      {18105, L"%s Mesh Statistics\n  Project:           %s\n  Design:            %s\n  Solution setup:    %s"},
      {18113, L"Design Settings"},
      {52008, L"Assign a material to the selected objects"},
      {18027, L""},  // no text of its own
      {18114, L""},  // outside the table
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(LoadEMString(c.id), c.text);
  }
}

TEST_F(KesselStartup, InitialisationFunctionsAreExportedUnderTheirCNames) {
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "InitKesselDLL"), reinterpret_cast<void*>(&InitKesselDLL));
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "InitializeKessel"), reinterpret_cast<void*>(&InitializeKessel));
}

TEST_F(KesselStartup, EntryPointAttachDetachAndThreadNotifications) {
  AFX_MODULE_STATE* state = AfxGetModuleState();
  HINSTANCE me = GetKesselInstance();
  // Thread notifications are compared with this starting count, which may be above 1 if
  // InitKesselDLL has already run.
  size_t links = state->CountLibraries(me);
  EXPECT_EQ(RawDllMain(me, DLL_THREAD_ATTACH, nullptr), 1);
  EXPECT_EQ(DllMain(me, DLL_THREAD_ATTACH, nullptr), 1);
  EXPECT_EQ(DllMain(me, DLL_THREAD_DETACH, nullptr), 1);
  EXPECT_EQ(state->CountLibraries(me), links);

  EXPECT_EQ(DllMain(me, DLL_PROCESS_DETACH, nullptr), 1);
  // A single detach removes every link, however many had been added, and the string lookup then
  // finds nothing.
  EXPECT_EQ(state->CountLibraries(me), 0u);
  EXPECT_EQ(LoadEMString(18056), L"");
  // A null instance makes the extension record's initialisation fail, so the entry point returns 0
  // before it reaches the link step and the count stays at 0.
  EXPECT_EQ(DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr), 0);  // the load would fail
  EXPECT_EQ(state->CountLibraries(me), 0u);

  // Puts the library back for the tests that follow, in load order with the raw hook first. The
  // count is 1 here, not the earlier `links`, since one attach adds one link.
  EXPECT_EQ(RawDllMain(me, DLL_PROCESS_ATTACH, nullptr), 1);
  EXPECT_EQ(DllMain(me, DLL_PROCESS_ATTACH, nullptr), 1);
  EXPECT_EQ(state->CountLibraries(me), 1u);
  EXPECT_EQ(LoadEMString(18056), L"Clear Linked Data");
}

TEST_F(KesselStartup, InitKesselDLLRepeatsEverythingOnEveryCall) {
  AFX_MODULE_STATE* state = AfxGetModuleState();
  size_t links = state->CountLibraries(GetKesselInstance());
  size_t plugframeLinks = state->CountLibraries(GetPlugframeInstance());
  int emProduct = CountMessageLibraryRegistrations(30000);
  int mesher = CountMessageLibraryRegistrations(37000);
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    InitKesselDLL();
    EXPECT_EQ(state->CountLibraries(GetKesselInstance()), links + call);
    EXPECT_EQ(state->CountLibraries(GetPlugframeInstance()), plugframeLinks + call);
    EXPECT_EQ(CountMessageLibraryRegistrations(30000), emProduct + call);
    EXPECT_EQ(CountMessageLibraryRegistrations(37000), mesher + call);
  }
  EXPECT_EQ(GetMessageLibraryName(30000), L"EmProduct");
  EXPECT_EQ(GetMessageLibraryName(37000), L"mesherror");
}

TEST_F(KesselStartup, InitializeKesselKeepsTheApplicationObject) {
  OffsetApp app;
  // Guards the test itself: if both addresses were equal, a conversion that skipped the offset
  // would still pass the checks below.
  ASSERT_NE(static_cast<void*>(static_cast<IQuorraApplication*>(&app)), static_cast<void*>(&app));
  EXPECT_EQ(InitializeKessel(&app), Value::InitializeValues(&app));
  EXPECT_EQ(GetKesselApplication(), &app);
  EXPECT_EQ(GetAppMessageManager(), &app.m_Manager);

  QuorraApp host;
  InitializeKessel(&host);
  EXPECT_EQ(GetAppMessageManager(), host.GetMessageManager());

  // Null is kept as well, and answers what the value system answers for it.
  EXPECT_EQ(InitializeKessel(nullptr), Value::InitializeValues(nullptr));
  EXPECT_EQ(GetKesselApplication(), nullptr);
  EXPECT_EQ(GetAppMessageManager(), nullptr);
}

// A fresh process, as after the host loaded the library: the death-test child
// is a new run of this program that executes only this test.
TEST(KesselFreshLoad, NoApplicationUntilInitializeKessel) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports through its exit status, as a failed expectation inside it would not reach
  // the parent's results. The checks are chained with &&, so after the first failure the later
  // ones are skipped and the status is 1.
  EXPECT_EXIT(
      {
        bool ok = GetKesselApplication() == nullptr && GetAppMessageManager() == nullptr;
        ok = ok && LoadEMString(18056) == L"Clear Linked Data";
        ok = ok && InitializeKessel(nullptr) == Value::InitializeValues(nullptr);
        ok = ok && GetAppMessageManager() == nullptr;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
