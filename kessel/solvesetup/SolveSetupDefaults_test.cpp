/*
 * Runs both defaults classes against a settings store backed by a real file, one directory per
 * test. Values are written through the fixture's store or the classes under test, then checked
 * through the objects or by opening the same file a second time. The sweep tests share the
 * process's instance, so they release it wherever a fresh load has to be simulated.
 */
#include "kessel/solvesetup/SolveSetupDefaults.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/plinth/Assert.h"
#include "host/plinth/SettingsStore.h"
#include "host/viewkit/Desktop.h"
#include "kessel/solvesetup/AdaptiveSetup.h"
#include "kessel/solvesetup/FrequencySweep.h"
#include "kessel/solvesetup/SolveSetupDoubles_test.h"

namespace {

namespace fs = std::filesystem;

// A desktop whose settings live in a real file of the test's own.
class DefaultsTest : public ::testing::Test {
protected:
  // The process ID and test name keep test processes running side by side out of each other's
  // files, and remove_all drops leftovers of an earlier run. The desktop gets a plain pointer;
  // m_Store stays the owner.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_Dir = fs::path(::testing::TempDir()) / ("defaults-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(m_Dir);
    fs::create_directories(m_Dir);
    m_Path = AString((m_Dir / "desktop-settings.txt").string());
    m_Store = std::make_unique<SettingsStore>(m_Path);
    m_Desktop.SetSettingsStore(m_Store.get());
  }
  // The shared sweep instance holds a pointer to this fixture's m_Desktop. Left alive, it would
  // reach the next test with a dangling desktop and the old texts.
  void TearDown() override {
    CFrequencySweepDefaults::ReleaseDefaults();
    fs::remove_all(m_Dir);
  }
  // What a later session reads from the file.
  SettingsStore Reopen() const { return SettingsStore(m_Path); }

  fs::path m_Dir;
  AString m_Path;
  // Declared before m_Desktop, so it is destroyed after the desktop that points to it.
  std::unique_ptr<SettingsStore> m_Store;
  QuorraDesktop m_Desktop;
};

const wchar_t* const kAdaptive = L"EmProduct\\AdaptiveSetup";
const wchar_t* const kSweep = L"EmProduct\\FrequencySweep";

// Loads the same object twice, first with the flag at 0 and then at 1, to show that the flag alone
// decides whether the stored passes count.
TEST_F(DefaultsTest, AdaptiveLoadHonoursHasUserDefaults) {
  m_Store->WriteInt(0, kAdaptive, L"HasUserDefaults", 0);
  m_Store->WriteInt(0, kAdaptive, L"AdaptivePasses", 20);
  m_Store->WriteInt(0, kAdaptive, L"MinimumPasses", 3);
  AdaptiveSetupDefaults d(kAdaptive, new ProductSetup, &m_Desktop);
  // An edit the load must discard: 6 afterwards shows a reset, since neither 99 nor the stored 20
  // gets through.
  d.GetSetupForEdit()->SetMaximumPasses(99);
  d.LoadFromRegistry();
  EXPECT_EQ(d.GetSetup()->GetMaximumPasses(), 6) << "the built-in defaults, though values exist";
  EXPECT_EQ(d.GetSetup()->GetMinimumPasses(), 1);

  m_Store->WriteInt(0, kAdaptive, L"HasUserDefaults", 1);
  m_Store->WriteString(0, kAdaptive, L"PercentRefinement", L"twenty");
  d.LoadFromRegistry();
  EXPECT_EQ(d.GetSetup()->GetMaximumPasses(), 20);
  EXPECT_EQ(d.GetSetup()->GetMinimumPasses(), 3);
  EXPECT_EQ(d.GetSetup()->GetMinimumConvergedPasses(), 1) << "absent: the current value";
  EXPECT_EQ(d.GetSetup()->GetPercentRefinement(), 30) << "a text that is no number is ignored";

  // A name and manager that the defaults' setup does not have, so finding them after
  // GetDefaultData shows they were restored after the copy.
  ProductSetup target;
  target.SetName(L"Setup7");
  CSolveSetupMgr mgr;
  target.SetManager(&mgr);
  d.GetDefaultData(&target);
  EXPECT_EQ(target.GetMaximumPasses(), 20);
  EXPECT_EQ(target.GetName(), AString(L"Setup7"));
  EXPECT_EQ(target.GetManager(), &mgr);
}

TEST_F(DefaultsTest, AdaptiveSaveAndClearInTheFile) {
  AdaptiveSetupDefaults d(kAdaptive, new ProductSetup, &m_Desktop);
  d.LoadFromRegistry();
  ProductSetup edited;
  edited.SetDefaults();
  edited.SetMaximumPasses(12);
  edited.SetPercentRefinement(22.5);
  d.SetDefaultData(&edited);
  EXPECT_FALSE(Reopen().ValueExists(0, kAdaptive, L"AdaptivePasses")) << "SetDefaultData writes nothing";
  d.SaveToRegistry();
  {
    // m_Store is still open at this point, so the check also relies on its writes having reached
    // the file already.
    SettingsStore file = Reopen();
    EXPECT_EQ(file.ReadInt(0, kAdaptive, L"HasUserDefaults", -1), 1);
    EXPECT_EQ(file.ReadInt(0, kAdaptive, L"AdaptivePasses", -1), 12);
    // "%f" writes six decimals, so 22.5 becomes "22.500000". It reads back as exactly 22.5, which
    // a double holds without rounding, so the plain comparison below is sound.
    EXPECT_EQ(file.ReadString(0, kAdaptive, L"PercentRefinement", L""), AString(L"22.500000"));
  }
  // A second session reads them back.
  AdaptiveSetupDefaults next(kAdaptive, new ProductSetup, &m_Desktop);
  next.LoadFromRegistry();
  EXPECT_EQ(next.GetSetup()->GetPercentRefinement(), 22.5);

  // A copy holds its own setup.
  {
    AdaptiveSetupDefaults copy = next;
    EXPECT_NE(copy.GetSetup(), next.GetSetup());
    EXPECT_EQ(copy.GetSetup()->GetMaximumPasses(), 12);
  }

  next.ClearRegistry();
  SettingsStore file = Reopen();
  EXPECT_TRUE(file.ValueExists(0, kAdaptive, L"HasUserDefaults")) << "written 0, not deleted";
  EXPECT_EQ(file.ReadInt(0, kAdaptive, L"HasUserDefaults", -1), 0);
  for (const wchar_t* k : {L"AdaptivePasses", L"MinimumPasses", L"MinConvergedPasses", L"PercentRefinement"})
    EXPECT_FALSE(file.ValueExists(0, kAdaptive, k)) << AString(k).ToUtf8();
  EXPECT_EQ(next.GetSetup()->GetMaximumPasses(), 6);

  // The flag is already false after ClearRegistry, and null keeps it so; the 50 set below must
  // then give way to the built-in 6.
  next.SetDefaultData(nullptr);
  ProductSetup fresh;
  fresh.SetMaximumPasses(50);
  next.GetDefaultData(&fresh);
  EXPECT_EQ(fresh.GetMaximumPasses(), 6) << "no user defaults: SetDefaults";
}

// Follows one instance through saving, a new session, a switch to another path and back, and
// finally clearing.
TEST_F(DefaultsTest, SweepDefaultsPerPath) {
  CFrequencySweepDefaults* d = CFrequencySweepDefaults::GetDefaults(&m_Desktop, kSweep);
  CFrequencySweep user;
  user.SetSweepType(Interpolating);
  user.SetLinearCount(FloatValue(5e8, Units::kMegaHertz), FloatValue(2e9, Units::kGigaHertz), 151, false, false);
  d->SetDefaultData(&user);
  d->SaveToRegistry();
  EXPECT_TRUE(Reopen().ValueExists(0, kSweep, L"SweepData"));

  // A later session: the first path is read from the file.
  CFrequencySweepDefaults::ReleaseDefaults();
  // Without the release above, this call would return the old object with its text in memory, and
  // the file would go untested.
  d = CFrequencySweepDefaults::GetDefaults(&m_Desktop, kSweep);
  CFrequencySweep target;
  target.SetName(L"Sweep3");
  target.SetID(31);
  d->GetDefaultData(&target);
  EXPECT_EQ(target.GetName(), AString(L"Sweep3"));
  EXPECT_EQ(target.GetID(), 31);
  EXPECT_EQ(target.GetSweepType(), Interpolating);
  EXPECT_EQ(target.GetSetupType(), LinearCount);
  EXPECT_EQ(target.GetCount(), 151);
  EXPECT_EQ(target.GetStartValue().GetUnits(), Units::kMegaHertz);

  // A second path: only switched, nothing read, so the built-in defaults.
  EXPECT_EQ(CFrequencySweepDefaults::GetDefaults(nullptr, L"Other\\Path"), d);
  // Starts as Fast, so Discrete afterwards shows that SetDefaults() ran and the target was not
  // simply left alone.
  CFrequencySweep other;
  other.SetSweepType(Fast);
  d->GetDefaultData(&other);
  EXPECT_EQ(other.GetSweepType(), Discrete);
  EXPECT_EQ(other.GetCount(), 10);

  // Back on the first path, clearing the default deletes "SweepData".
  CFrequencySweepDefaults::GetDefaults(nullptr, kSweep);
  // The null desktops passed above were ignored because the instance existed, so it still writes
  // to this test's store. The emptied text makes SaveToRegistry delete the value.
  d->SetDefaultData(nullptr);
  d->SaveToRegistry();
  EXPECT_FALSE(Reopen().ValueExists(0, kSweep, L"SweepData"));
  CFrequencySweep after;
  d->GetDefaultData(&after);
  EXPECT_EQ(after.GetSetupType(), LinearStep);
}

TEST_F(DefaultsTest, DamagedSweepDataGivesTheBuiltInDefaults) {
  // Each would read cleanly but for its one fault.
  const AString damaged[] = {
      L"$begin 'S'\nID=1\nSetupType='LinearCount'\nStartValue='1GHz'\n",  // cut short
      L"$begin 'S'\nID=1\nSetupType='Spiral'\nType='Discrete'\nSaveFields=false\n$end 'S'\n",
      L"$begin 'S'\nID=1\nSetupType=7\nType='Discrete'\nSaveFields=false\n$end 'S'\n",
      L"$begin 'S'\nID=1\nSetupType='LinearStep'\nStartValue='1GHz'\nStopValue='2GHz'\nStepSize='x'\n"
      L"Type='Discrete'\nSaveFields=false\n$end 'S'\n",
  };
  // A setup type outside the table is reported as well.
  AssertRecorder rec;
  for (const AString& text : damaged) {
    SCOPED_TRACE(text.ToUtf8());
    // The text goes in before the instance is rebuilt, because only the first GetDefaults after a
    // release loads. Without the release, each later round would test the first text again.
    m_Store->WriteString(0, kSweep, L"SweepData", text);
    CFrequencySweepDefaults::ReleaseDefaults();
    CFrequencySweepDefaults* d = CFrequencySweepDefaults::GetDefaults(&m_Desktop, kSweep);
    CFrequencySweep target;
    target.SetName(L"Mine");
    target.SetID(8);
    // Single points differ from the built-in linear step, so a target left untouched or half-read
    // would fail the checks below.
    target.SetSinglePoints({FloatValue(1e9), FloatValue(2e9)}, {true, true});
    d->GetDefaultData(&target);
    EXPECT_EQ(target.GetName(), AString(L"Mine"));
    EXPECT_EQ(target.GetID(), 8);
    EXPECT_EQ(target.GetSetupType(), LinearStep) << "the built-in defaults, nothing half-read";
    EXPECT_EQ(target.GetCount(), 10);
    EXPECT_EQ(target.GetStartValue().GetValue(), 1e9);
  }
  // Exactly one report over all four texts: the other three are rejected without an assertion.
  EXPECT_EQ(rec.Conditions(), std::vector<std::string>{"!\"Unexpected setup type in I/O\""});
}

// With a null desktop, save and load return at once, so the text from SetDefaultData survives both
// calls and the file never gets a value.
TEST_F(DefaultsTest, WithoutADesktopOnlyTheObjectKeepsDefaults) {
  CFrequencySweepDefaults d(nullptr);
  d.SetRegistryPath(kSweep);
  CFrequencySweep user;
  user.SetLinearStep(FloatValue(2e9, Units::kGigaHertz), FloatValue(3e9, Units::kGigaHertz),
                     FloatValue(1e8, Units::kMegaHertz), true, false);
  d.SetDefaultData(&user);
  d.SaveToRegistry();
  d.LoadFromRegistry();
  CFrequencySweep t;
  d.GetDefaultData(&t);
  // From 2e9 to 3e9 in steps of 1e8 makes 10 steps, so 11 points counting both ends.
  EXPECT_EQ(t.GetCount(), 11);
  EXPECT_TRUE(t.GetSaveFields());
  EXPECT_FALSE(Reopen().ValueExists(0, kSweep, L"SweepData"));
}

}  // namespace
