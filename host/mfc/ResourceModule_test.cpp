/*
 * Checks linking, search order, state switching and the parking of registration heads. Both string
 * tables carry id 100 with different texts, so the text that comes back shows which module was
 * searched first. The application's state outlives each test, so links made there have to be
 * removed before the next test looks anything up.
 */
#include "host/mfc/ResourceModule.h"

#include <gtest/gtest.h>

namespace {

const StringResource kFirstStrings[] = {{100, L"first 100"}, {101, L"first 101"}};
const StringResource kSecondStrings[] = {{100, L"second 100"}, {200, L"second 200"}};
const CResourceModule kFirst{"first", kFirstStrings};
const CResourceModule kSecond{"second", kSecondStrings};

std::wstring Find(unsigned id) {
  const wchar_t* s = AfxFindStringResource(id);
  return s ? s : L"<none>";
}

// Links a module for the test and takes it out of every state again.
class Linked {
public:
  explicit Linked(HINSTANCE module) { EXPECT_TRUE(AfxInitExtensionModule(m_Record, module)); }
  // Passing true removes the links whichever state is current. If the test has already terminated
  // the record, the call answers false and does nothing.
  ~Linked() { AfxTermExtensionModule(m_Record, true); }
  AFX_EXTENSION_MODULE m_Record;
};

TEST(ResourceChain, InitRefusesANullModuleAndLinkNeedsAnInitialisedRecord) {
  AFX_EXTENSION_MODULE record;
  EXPECT_EQ(CDynLinkLibrary::Link(record, false), nullptr);
  EXPECT_FALSE(AfxInitExtensionModule(record, nullptr));
  EXPECT_FALSE(record.bInitialized);
  EXPECT_FALSE(AfxTermExtensionModule(record));
}

TEST(ResourceChain, LatestLinkIsSearchedFirstAndTermUnlinksOnlyItsModule) {
  AFX_MODULE_STATE* app = AfxGetModuleState();
  Linked first(&kFirst);
  Linked second(&kSecond);
  ASSERT_NE(CDynLinkLibrary::Link(first.m_Record, false), nullptr);
  EXPECT_EQ(Find(100), L"first 100");
  ASSERT_NE(CDynLinkLibrary::Link(second.m_Record, false), nullptr);
  // Linking a module twice is allowed and gives two links: the chain is now first, second, first.
  // Id 100 comes from the front link, while 200 passes over it to second.
  ASSERT_NE(CDynLinkLibrary::Link(first.m_Record, false), nullptr);
  EXPECT_EQ(app->CountLibraries(&kFirst), 2u);
  EXPECT_EQ(Find(100), L"first 100");
  EXPECT_EQ(Find(200), L"second 200");
  EXPECT_EQ(Find(999), L"<none>");

  // One call drops both links of the module, leaving second alone in the chain; id 101 then has no
  // source.
  EXPECT_TRUE(AfxTermExtensionModule(first.m_Record, false));
  EXPECT_EQ(app->CountLibraries(&kFirst), 0u);
  EXPECT_EQ(app->CountLibraries(&kSecond), 1u);
  EXPECT_EQ(Find(100), L"second 100");
  EXPECT_EQ(Find(101), L"<none>");
}

TEST(ResourceChain, OwnModuleStateIsSearchedBeforeTheApplicationsAndRestored) {
  Linked first(&kFirst);
  CDynLinkLibrary::Link(first.m_Record, false);  // into the application's chain
  AFX_MODULE_STATE* app = AfxGetModuleState();
  // Declared outside the inner block so that it is still alive when the guard restores the
  // previous state.
  AFX_MODULE_STATE own(&kSecond);
  {
    AFX_MANAGE_STATE(&own);
    EXPECT_EQ(AfxGetModuleState(), &own);
    EXPECT_EQ(Find(100), L"second 100");  // own resources first
    EXPECT_EQ(Find(101), L"first 101");   // then the application's chain
    // Term from inside the other state reaches the application's links only with bAll.
    AFX_EXTENSION_MODULE copy = first.m_Record;
    EXPECT_TRUE(AfxTermExtensionModule(copy, false));
    EXPECT_EQ(app->CountLibraries(&kFirst), 1u);
    // Termination cleared only the flag and kept hModule, so setting the flag again is enough for
    // a second call to match the application's link.
    copy.bInitialized = true;
    EXPECT_TRUE(AfxTermExtensionModule(copy, true));
    EXPECT_EQ(app->CountLibraries(&kFirst), 0u);
  }
  EXPECT_EQ(AfxGetModuleState(), app);
}

TEST(ResourceChain, RawHookParksRegistrationsAndInitTakesTheLibrarysOwn) {
  AFX_MODULE_STATE state;
  // The guard comes after the state, so it is destroyed first and switches back before the state
  // goes away.
  AFX_MANAGE_STATE(&state);
  // Stand-ins for registration list heads; never dereferenced.
  int hostClasses = 0, hostFactories = 0, libClasses = 0;
  auto* hostClass = reinterpret_cast<CRuntimeClass*>(&hostClasses);
  auto* hostFactory = reinterpret_cast<COleObjectFactory*>(&hostFactories);
  auto* libClass = reinterpret_cast<CRuntimeClass*>(&libClasses);
  state.m_classList = hostClass;
  state.m_factoryList = hostFactory;

  AfxCoreRawDllMainAttach();
  EXPECT_EQ(state.m_classList, nullptr);
  EXPECT_EQ(state.m_factoryList, nullptr);
  EXPECT_EQ(state.m_pClassInit, hostClass);
  // The factory list is left empty, which is why the record's factory head is expected to be null
  // below.
  state.m_classList = libClass;  // what the library's constructors register

  AFX_EXTENSION_MODULE record;
  ASSERT_TRUE(AfxInitExtensionModule(record, &kFirst));
  EXPECT_EQ(record.pFirstSharedClass, libClass);
  EXPECT_EQ(record.pFirstSharedFactory, nullptr);
  EXPECT_EQ(state.m_classList, hostClass);
  EXPECT_EQ(state.m_factoryList, hostFactory);
  CDynLinkLibrary* lib = CDynLinkLibrary::Link(record, false);
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(lib->m_classList, libClass);
  EXPECT_EQ(state.GetLibraryList().size(), 1u);
  AfxTermExtensionModule(record, false);
  EXPECT_TRUE(state.GetLibraryList().empty());
}

}  // namespace
