/*
 * Drives the export dialog and the value-text helpers through scripted user actions and compares
 * what they leave behind. A script is registered with ScopedModalDriver for a dialog id before
 * DoModal is called; it edits controls, clicks buttons and has to close the dialog itself.
 * Afterwards the test looks at the result code, the settings, the layers and the recorded message
 * boxes. That record is shared between tests, so a count of boxes means something only after
 * ClearShownMessageBoxes. The layers belong to the test and are declared before the dialog, which
 * holds a plain pointer to them.
 */
#include "kessel/export/GDSIIExportDlg.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

#include "host/testing/ScopedModalDriver.h"

namespace {

// Gives layer i the name "Layer_(i+1)" and the number i + 1, so an untouched list reads 1, 2, 3.
// The tests below use those numbers as the sign that nothing was changed.
GDSIILayerList MakeLayers() {
  GDSIILayerList layers;
  const double elevations[] = {0.0, 1.0, 5.0};
  for (int i = 0; i < 3; ++i) {
    auto l = std::make_unique<GDSIILayer>();
    l->m_Name = AString::Formatted(L"Layer_%d", i + 1);
    l->m_Number = i + 1;
    l->m_Elevation = elevations[i];
    layers.push_back(std::move(l));
  }
  return layers;
}

GDSIIExportSettings StartSettings() {
  GDSIIExportSettings s;
  // The value carries no unit, so the dialog shows it as the bare text "0.0002". The vertex limit
  // and the radio choice keep their defaults, 200 and unlimited.
  s.m_ArcTolerance = FloatValue(0.0002, Units::kNoUnits);
  return s;
}

// The cast is unchecked and the item is dereferenced at once, so pass only a dialog that has the
// layer grid under this id.
CQuorraGrid& Grid(CDialog& d) { return *static_cast<CQuorraGrid*>(d.GetDlgItem(GDSIIExportDlg::IDC_LAYER_GRID)); }

// A scratch directory named after the process id, so test processes running side by side do not
// collide. Within one process the path is the same for each instance: two alive at once would
// share it, and the first to go would delete the other's files.
struct TempDir {
  std::filesystem::path path = std::filesystem::temp_directory_path() / ("kessel-gdsdlg-" + std::to_string(::getpid()));
  TempDir() { std::filesystem::create_directories(path); }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string Write(const std::string& name, const std::string& text) const {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned. Binary mode keeps "\r\n" and NUL bytes exactly as the cases spell
    // them.
    std::ofstream(path / name, std::ios::binary) << text;
    return (path / name).string();
  }
};

TEST(GDSIIExportDlg, OpensWithOneRowPerLayerAndTheSettings) {
  GDSIILayerList layers = MakeLayers();
  ScopedModalDriver driver;
  driver.OnDialog(31002, [](CDialog& d) {
    EXPECT_EQ(d.GetWindowText(), L"GDSII Export");
    CQuorraGrid& g = Grid(d);
    ASSERT_EQ(g.GetNumRows(), 3);
    EXPECT_EQ(g.GetColumnTitle(2), L"Elevation  (mm)");
    EXPECT_EQ(g.GetCellText(2, 0), L"Layer_3");
    EXPECT_EQ(g.GetCellText(2, 1), L"3");
    // Row 1 is the second layer, at elevation 1.0; the cell shows it with six decimals.
    EXPECT_EQ(g.GetCellText(1, 2), L"1.000000");
    EXPECT_EQ(g.GetCheckValue(0, 3), 1);
    EXPECT_FALSE(g.IsCellEnabled(0, 0));
    EXPECT_FALSE(g.IsCellEnabled(0, 2));
    EXPECT_TRUE(g.IsCellEnabled(0, 3));
    EXPECT_EQ(d.GetCheck(31003), 1);
    EXPECT_EQ(d.GetCheck(31004), 0);
    // With the unlimited button chosen the limit edit is disabled, yet it still shows the stored
    // 200.
    EXPECT_FALSE(d.GetDlgItem(31005)->IsWindowEnabled());
    EXPECT_EQ(d.GetDlgItemText(31005), L"200");
    EXPECT_EQ(d.GetDlgItemText(31007), L"0.0002");
    d.UserClick(IDOK);
  });
  GDSIIExportDlg dlg(nullptr, &layers);
  dlg.SetSettings(StartSettings());
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(dlg.GetSettings().m_Limited);
  // m_VertexLimit is still 200 here; the limit in force is 0 because m_Limited is false.
  EXPECT_EQ(dlg.GetSettings().GetVertexLimitInForce(), 0);
  // The bare text "0.0002" comes back as 0.0002 in SI, so opening the dialog and pressing OK does
  // not shift the tolerance.
  EXPECT_DOUBLE_EQ(dlg.GetSettings().m_ArcTolerance.GetValue(), 0.0002);
}

TEST(GDSIIExportDlg, LayerNumbersOutOfRangeAreRefusedAndTheOldOneShown) {
  struct Case {
    const wchar_t* text;
    int expected;
    bool refused;
  };
  // 32766 is the last number allowed and 32767 the first one past it; 0 is just below the range.
  // "7.5" must be refused rather than cut to 7, and the twenty-digit text is too large even for a
  // 64-bit integer. The 1 expected after a refusal is the starting number of layer 0.
  const Case cases[] = {
      {L"32766", 32766, false}, {L"32767", 1, true}, {L"0", 1, true}, {L"-5", 1, true},
      {L"x", 1, true},          {L"7.5", 1, true},   {L" ", 1, true}, {L"99999999999999999999", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.text).ToUtf8());
    GDSIILayerList layers = MakeLayers();
    ClearShownMessageBoxes();
    ScopedModalDriver driver;
    driver.OnDialog(31002, [&](CDialog& d) {
      // The edit itself succeeds for refused texts too. The refusal shows in the cell, which goes
      // back to the old number, and in the message box.
      ASSERT_TRUE(Grid(d).UserEditCell(0, 1, c.text));
      EXPECT_EQ(Grid(d).GetCellText(0, 1), AString::Formatted(L"%d", c.expected));
      d.UserClick(IDCANCEL);
    });
    GDSIIExportDlg dlg(nullptr, &layers);
    dlg.SetSettings(StartSettings());
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(layers[0]->m_Number, c.expected);  // edits reach the layers, even on Cancel
    ASSERT_EQ(GetShownMessageBoxes().size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_EQ(GetShownMessageBoxes()[0].text, GDSIIExportDlg::k_LayerNumberMessage);
    }
  }
}

TEST(GDSIIExportDlg, IncludeFlagFollowsTheCheckBox) {
  GDSIILayerList layers = MakeLayers();
  ScopedModalDriver driver;
  driver.OnDialog(31002, [](CDialog& d) {
    // Row 1 starts checked because m_Include defaults to true, so one toggle clears it. Layer 0 is
    // compared as well, to show that the row picks the right layer.
    ASSERT_TRUE(Grid(d).UserToggleCheck(1, 3));
    d.UserClick(IDOK);
  });
  GDSIIExportDlg dlg(nullptr, &layers);
  dlg.SetSettings(StartSettings());
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(layers[0]->m_Include);
  EXPECT_FALSE(layers[1]->m_Include);
}

// The vertex limit and the arc tolerance are checked on OK whichever radio
// button is chosen; a refused one keeps the dialog open.
TEST(GDSIIExportDlg, VertexLimitAndToleranceChecks) {
  struct Case {
    const wchar_t* tolerance;
    const wchar_t* limit;
    bool limited;
    bool accepted;
    // This and toleranceSI are compared only for accepted cases; the zeros in refused rows are
    // fillers.
    int limitInForce;
    double toleranceSI;  // when accepted
  };
  // 100 is the lowest limit allowed and 99 is refused, even while unlimited is chosen. "150.5"
  // passes the check as a number not below 100, but the limit in force is then the 200 from the
  // starting settings. "2*0.1mm" gives 0.2 mm, that is 2e-4 in SI. The GHz texts show that a unit
  // of another kind is refused in both edits, also inside an expression.
  const Case cases[] = {
      {L"0", L"100", true, true, 100, 0},          {L"0", L"99", true, false, 0, 0},
      {L"-1", L"200", true, false, 0, 0},          {L"0.1mm", L"150.5", true, true, 200, 1e-4},
      {L"0", L"99", false, false, 0, 0},           {L"abc", L"200", false, false, 0, 0},
      {L"0", L"300", false, true, 0, 0},           {L"2*0.1mm", L"300", false, true, 0, 2e-4},
      {L"0.0005", L"300", false, true, 0, 0.0005},  // a bare number is metres
      {L"2GHz", L"200", false, false, 0, 0},       {L"1e-3*2GHz", L"200", false, false, 0, 0},
      {L"0.1mm", L"2GHz", true, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.tolerance).ToUtf8() + " / " + AString(c.limit).ToUtf8());
    GDSIILayerList layers = MakeLayers();
    ClearShownMessageBoxes();
    ScopedModalDriver driver;
    driver.OnDialog(31002, [&](CDialog& d) {
      if (c.limited) {
        // Choosing the limited button enables the edit, so the limit can then be typed the way a
        // user would.
        d.UserClick(31004);
        EXPECT_TRUE(d.GetDlgItem(31005)->IsWindowEnabled());
        d.UserType(31005, c.limit);
      } else {
        d.SetDlgItemText(31005, c.limit);  // the disabled edit still holds a text
      }
      d.UserType(31007, c.tolerance);
      d.UserClick(IDOK);
      // A refused OK leaves the end result at 0 and the dialog open. Cancelling here lets DoModal
      // return, and turns a refusal into the IDCANCEL expected below.
      if (d.GetEndResult() == 0) d.UserClick(IDCANCEL);
    });
    GDSIIExportDlg dlg(nullptr, &layers);
    dlg.SetSettings(StartSettings());
    const int result = dlg.DoModal();
    EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL);
    if (c.accepted) {
      EXPECT_EQ(dlg.GetSettings().GetVertexLimitInForce(), c.limitInForce);
      EXPECT_DOUBLE_EQ(dlg.GetSettings().m_ArcTolerance.GetValue(), c.toleranceSI);
      // The setting started without a unit, but an accepted text is stored as a length, also when
      // it was a bare number.
      EXPECT_EQ(dlg.GetSettings().m_ArcTolerance.GetUnitType(), Units::kLength);
      EXPECT_TRUE(GetShownMessageBoxes().empty());
    } else {
      ASSERT_EQ(GetShownMessageBoxes().size(), 1u);
      EXPECT_EQ(GetShownMessageBoxes()[0].type & MB_ICONERROR, MB_ICONERROR);
    }
  }
  EXPECT_TRUE(CheckValueText(L"0.1mm", false, Units::kLength, k_CheckMin, 0, 0));
  EXPECT_FALSE(CheckValueText(L"0", false, Units::kLength, k_CheckAboveMin, 0, 0));
  EXPECT_TRUE(CheckValueText(L"2*3", false, Units::kNoUnit, k_CheckMax, 0, 6));
  EXPECT_FALSE(CheckValueText(L"6", false, Units::kNoUnit, k_CheckBelowMax, 0, 6));
}

TEST(GDSIIExportDlg, LayerMapFiles) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string text;  // empty name: no file
    std::vector<int> numbers;
    bool message;
  };
  // In "twice" layer 2 gets 4 and then 12, so 12 stays; the trailing words, the blank line and the
  // "\r\n" ending do no harm. In "word" the first line is good, yet layer 1 keeps its 1 because
  // the second line spoils the file. The binary text is built with an explicit length of 11, nine
  // characters plus two control bytes; without it the string would stop at the NUL and read as a
  // valid line.
  const std::vector<Case> cases = {
      {"one.layermap", "7 layer_1\n", {7, 2, 3}, false},
      {"unknown.layermap", "9 Layer_9\n", {1, 2, 3}, false},
      {"twice.layermap", "4 LAYER_2 trailing words\n\n12 layer_2\r\n", {1, 12, 3}, false},
      {"word.layermap", "7 layer_1\nx layer_2\n", {1, 2, 3}, true},   // refused as a whole
      {"range.layermap", "70000 layer_1\n", {1, 2, 3}, true},
      {"noname.layermap", "5\n", {1, 2, 3}, true},
      {"binary.layermap", std::string("5 layer_1\0\x01", 11), {1, 2, 3}, true},
      {"missing.layermap", "", {1, 2, 3}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GDSIILayerList layers = MakeLayers();
    // A case with an empty text writes no file, so the chosen path does not exist.
    const std::string path = c.text.empty() ? (dir.path / c.name).string() : dir.Write(c.name, c.text);
    ClearShownMessageBoxes();
    ScopedModalDriver driver;
    driver.OnDialog(31002, [&](CDialog& d) {
      // The answer to the file dialog is set up before the click, because the click is what opens
      // that dialog.
      driver.ChooseFile(AString::FromUtf8(path));
      d.UserClick(31008);
      // The grid is compared while the dialog is open and the layers after it has closed, since a
      // new number has to reach both.
      for (int i = 0; i < 3; ++i) EXPECT_EQ(Grid(d).GetCellText(i, 1), AString::Formatted(L"%d", c.numbers[i]));
      d.UserClick(IDOK);
    });
    GDSIIExportDlg dlg(nullptr, &layers);
    dlg.SetSettings(StartSettings());
    ASSERT_EQ(dlg.DoModal(), IDOK);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(layers[i]->m_Number, c.numbers[i]);
    EXPECT_EQ(GetShownMessageBoxes().size(), c.message ? 1u : 0u);
    // The path is remembered only when the file was accepted; after a refusal the setting does not
    // hold it.
    EXPECT_EQ(dlg.GetSettings().m_LayerMapFile == AString::FromUtf8(path), !c.message);
    // For a missing file the dialog shows this text of its own, with a line break at the end, and
    // not the "cannot be read" text that ReadLayerMapFile gives for the same case.
    if (std::string(c.name) == "missing.layermap") {
      EXPECT_EQ(GetShownMessageBoxes()[0].text, AString::Formatted(L"The layermap file %s does not exist\n",
                                                                   AString::FromUtf8(path)));
    }
  }
  // A cancelled file dialog changes nothing.
  GDSIILayerList layers = MakeLayers();
  ScopedModalDriver driver;
  driver.OnDialog(31002, [&](CDialog& d) {
    // An empty path stands for a file dialog that was cancelled.
    driver.ChooseFile(AString());
    d.UserClick(31008);
    d.UserClick(IDCANCEL);
  });
  GDSIIExportDlg dlg(nullptr, &layers);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(layers[0]->m_Number, 1);
}

// A layer-map file that cannot be read is named with the system's reason;
// the layers keep their numbers.
TEST(GDSIIExportDlg, UnreadableLayerMapsNameThePathAndTheReason) {
  TempDir dir;
  // An ordinary file, used below as if it were a directory, which makes the system report "Not a
  // directory".
  const std::string plain = dir.Write("plain", "x");
  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {(dir.path / "missing.layermap").string(), "No such file or directory"},
      {plain + "/under-a-file.layermap", "Not a directory"},
      {dir.path.string(), "it is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The map starts with an entry so that the failed read can be seen to empty it, not merely to
    // leave it alone.
    GDSIILayerMap map{{L"stale", GDSIILayerInfo{3, true}}};
    AString error;
    errno = EIO;  // stale: must not show
    EXPECT_FALSE(ReadLayerMapFile(AString::FromUtf8(c.path), map, error));
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(error.ToUtf8(), "The layermap file " + c.path + " cannot be read (" + c.reason + ").");
  }
  // Chosen in the dialog, a folder is no missing file: the reader says why.
  GDSIILayerList layers = MakeLayers();
  ClearShownMessageBoxes();
  ScopedModalDriver driver;
  driver.OnDialog(31002, [&](CDialog& d) {
    // A folder does exist, so the "does not exist" message does not apply and the reader's own
    // reason reaches the user.
    driver.ChooseFile(AString::FromUtf8(dir.path.string()));
    d.UserClick(31008);
    d.UserClick(IDOK);
  });
  GDSIIExportDlg dlg(nullptr, &layers);
  dlg.SetSettings(StartSettings());
  ASSERT_EQ(dlg.DoModal(), IDOK);
  ASSERT_EQ(GetShownMessageBoxes().size(), 1u);
  EXPECT_EQ(GetShownMessageBoxes()[0].text.ToUtf8(),
            "The layermap file " + dir.path.string() + " cannot be read (it is a folder).");
  EXPECT_EQ(layers[0]->m_Number, 1);
  // No file had been remembered before, and the refused folder must not be recorded as the last
  // one read.
  EXPECT_TRUE(dlg.GetSettings().m_LayerMapFile.IsEmpty());
}

// Random bytes never crash the reader and never half-apply: it reads a map
// or refuses with a message.
TEST(GDSIIExportDlg, LayerMapReaderSurvivesGarbage) {
  TempDir dir;
  // The fixed seed gives the same 300 texts on each run, so a failure can be repeated.
  std::mt19937 rng(43);
  // Digits, signs, line ends and the letters of "Layer_" make near-valid lines likely; the bytes
  // 0x80 and 0xff are not valid UTF-8 on their own.
  const char alphabet[] = "0123456789 -+\n\r\tLayer_xX\"#\x80\xff";
  for (int i = 0; i < 300; ++i) {
    std::string text;
    // The length runs from 0 to 79, so empty files can occur too. The "- 1" keeps the terminating
    // NUL of the array out of the choice.
    for (int n = rng() % 80; n > 0; --n) text += alphabet[rng() % (sizeof alphabet - 1)];
    const std::string path = dir.Write("fuzz.layermap", text);
    GDSIILayerMap map;
    AString error;
    const bool ok = ReadLayerMapFile(AString::FromUtf8(path), map, error);
    if (!ok) {
      EXPECT_TRUE(map.empty());
      EXPECT_FALSE(error.IsEmpty());
    }
    // After a refusal the map is empty and this loop does nothing, so these checks concern
    // accepted files.
    for (const auto& [name, info] : map) {
      EXPECT_GE(info.m_LayerNumber, 1);
      EXPECT_FALSE(name.IsEmpty());
    }
  }
}

// A dialog of another export that keeps a length as a FloatValue with a
// range, and a tolerance as a checked value text, through the value-text
// helpers: the user types, presses OK, and the dialog closes or stays open.
class CLengthDlg : public CDialog {
public:
  static constexpr unsigned IDD = 31090;  // no resource: plain controls on demand
  enum : int { kLength = 31091, kTolerance = 31092 };
  CLengthDlg() : CDialog(IDD) {}
  // The order matters: the range check needs the length already read from the edit, and a refusal
  // stops the exchange before the lines after it. The cases below expect m_Length to be 2 mm again
  // even when a later line refuses, as with length 5 and tolerance 0.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_FloatValue(dx, kLength, m_Length, L"%g");
    // The bounds are given in SI; their unit decides how the message words them, "1mm" and "10mm".
    DDV_FloatValueRange(dx, m_Length, FloatValue(1e-3, Units::kMillimeter), FloatValue(1e-2, Units::kMillimeter));
    // Zero itself is refused because of k_CheckAboveMin. The maximum of 0 is not applied, as no
    // flag asks for one.
    DDX_ValueText(dx, kTolerance, m_Tolerance, false, Units::kLength, k_CheckAboveMin, 0, 0);
  }
  FloatValue m_Length{2e-3, Units::kMillimeter};
  AString m_Tolerance = L"1um";
};

TEST(GDSIIValueText, EditsBoundToFloatValuesAndValueTexts) {
  struct Case {
    const char* what;
    const wchar_t* length;
    const wchar_t* tolerance;
    bool disableLength;
    int units;              // of the member before the exchange
    double lengthAfter;     // SI
    const char* tolAfter;
    const char* boxPart;    // empty: accepted
    unsigned icon;
  };
  // A bare 5 is taken as 5 mm, and 0.3cm becomes 3e-3 in SI. In refused rows both members are
  // expected to keep their starting values, 2e-3 and "1um", whichever edit caused the refusal. The
  // last row enters a plain 5 that would otherwise pass, so the refusal comes from the unit type
  // alone.
  const Case cases[] = {
      {"accepted", L"5", L"2um", false, Units::kMillimeter, 5e-3, "2um", "", 0},
      {"own unit", L"0.3cm", L"0.1mm", false, Units::kMillimeter, 3e-3, "0.1mm", "", 0},
      {"no value", L"abc", L"2um", false, Units::kMillimeter, 2e-3, "1um", "Invalid Value: 'abc' is not a valid value.",
       MB_ICONERROR},
      {"another kind", L"2GHz", L"2um", false, Units::kMillimeter, 2e-3, "1um", "'2GHz' is not a valid value.",
       MB_ICONERROR},
      {"below the range", L"0.5", L"2um", false, Units::kMillimeter, 2e-3, "1um",
       "Value Out of Range: Please enter a value between 1mm and 10mm.", MB_ICONWARNING},
      {"tolerance refused", L"5", L"0", false, Units::kMillimeter, 2e-3, "1um", "'0' is out of range.", MB_ICONERROR},
      {"disabled length is not read", L"abc", L"3um", true, Units::kMillimeter, 2e-3, "3um", "", 0},
      {"unit type 163 is never taken", L"5", L"2um", false, k_UnitTypeNotEditable, 2e-3, "1um", "is not a valid value",
       MB_ICONERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearShownMessageBoxes();
    CLengthDlg dlg;
    // Changes the unit and not the SI value, which is why 2e-3 is expected in the last case as
    // well.
    dlg.m_Length.SetUnits(c.units);
    ScopedModalDriver driver;
    driver.OnDialog(CLengthDlg::IDD, [&](CDialog& d) {
      if (c.units == Units::kMillimeter) {
        EXPECT_EQ(d.GetDlgItemText(CLengthDlg::kLength).ToUtf8(), "2mm");
      }
      EXPECT_EQ(d.GetDlgItemText(CLengthDlg::kTolerance).ToUtf8(), "1um");
      // The text goes in before the edit is disabled, so the disabled edit really holds "abc". The
      // case can be accepted only if that text is not read.
      d.SetDlgItemText(CLengthDlg::kLength, c.length);
      if (c.disableLength) d.GetDlgItem(CLengthDlg::kLength)->EnableWindow(false);
      d.UserType(CLengthDlg::kTolerance, c.tolerance);
      d.UserClick(IDOK);
      if (d.GetEndResult() == 0) d.UserClick(IDCANCEL);
    });
    const bool accepted = *c.boxPart == 0;
    EXPECT_EQ(dlg.DoModal(), accepted ? IDOK : IDCANCEL);
    EXPECT_DOUBLE_EQ(dlg.m_Length.GetValue(), c.lengthAfter);
    EXPECT_EQ(dlg.m_Tolerance.ToUtf8(), c.tolAfter);
    if (accepted) {
      EXPECT_TRUE(GetShownMessageBoxes().empty());
    } else {
      ASSERT_EQ(GetShownMessageBoxes().size(), 1u);
      const MessageBoxRecord& box = GetShownMessageBoxes()[0];
      EXPECT_NE(box.text.ToUtf8().find(c.boxPart), std::string::npos) << box.text.ToUtf8();
      // The mask 0xF0 picks the icon bits out of the box type, so the button and placement bits do
      // not disturb the comparison.
      EXPECT_EQ(box.type & 0xF0, c.icon);
      EXPECT_EQ(box.type & 0x40000u, 0x40000u);  // on top of every other window
    }
  }
  // An edit holds at most 199 characters: the rest is never read.
  CLengthDlg dlg;
  ScopedModalDriver driver;
  driver.OnDialog(CLengthDlg::IDD, [&](CDialog& d) {
    // "3um" and 196 spaces make exactly 199 characters, so "garbage" begins at the 200th and is
    // cut off. If it were read, the text would be no value and OK would be refused.
    d.SetDlgItemText(CLengthDlg::kTolerance, AString(L"3um") + AString(std::wstring(196, L' ')) + L"garbage");
    d.UserClick(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // The member keeps the edit's text as it stood, spaces included, so it is trimmed before
  // comparing.
  EXPECT_EQ(dlg.m_Tolerance.Trimmed().ToUtf8(), "3um");
}

// A value of a unit kind takes a number with a unit of that kind or none, or
// a constant expression of that kind or of none; a unit of another kind is
// refused, as a plain number or inside an expression.
TEST(GDSIIValueText, AValueTakesItsOwnUnitKindOrNone) {
  struct Case {
    const wchar_t* text;
    int kind;
    bool accepted;
  };
  // A plain number or a plain expression fits a length, but not the other way round: "1um" is
  // refused where no unit is expected. "2GHz" appears under three kinds and passes only as a
  // frequency.
  const Case cases[] = {
      {L"2GHz", Units::kLength, false},      {L"2GHz", Units::kNoUnit, false},
      {L"2GHz*1", Units::kLength, false},    {L"2GHz+1GHz", Units::kNoUnit, false},
      {L"90deg", Units::kLength, false},     {L"2GHz", Units::kFrequency, true},
      {L"0.1mm", Units::kLength, true},      {L"2*0.1mm", Units::kLength, true},
      {L"3", Units::kLength, true},          {L"2*3", Units::kLength, true},
      {L"150", Units::kNoUnit, true},        {L"100+50", Units::kNoUnit, true},
      {L"1um", Units::kNoUnit, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.text).ToUtf8() + " as kind " + std::to_string(c.kind));
    ClearShownMessageBoxes();
    // The values are positive and the only bound is a minimum of 0, so the range cannot cause a
    // refusal; the unit decides.
    EXPECT_EQ(CheckValueText(c.text, false, c.kind, k_CheckMin, 0, 0), c.accepted);
    ASSERT_EQ(GetShownMessageBoxes().size(), c.accepted ? 0u : 1u);
    if (!c.accepted) {
      EXPECT_EQ(GetShownMessageBoxes()[0].text, AString::Formatted(L"Invalid Value: '%s' is not a valid value.",
                                                                   AString(c.text)));
    }
  }
}

// The ends of a range are inside it unless the flags exclude them; just
// outside is refused. The same for a range of lengths in the helpers of
// FloatValue edits.
TEST(GDSIIValueText, RangeEndsAreInsideUnlessExcluded) {
  struct Case {
    const wchar_t* text;
    int flags;
    bool accepted;
  };
  // The range is 1 to 10 throughout. The text "1" passes with k_CheckMin and fails with
  // k_CheckAboveMin, and 10 does the same at the upper end; 9.999 and 1.001 show that an excluded
  // end shuts out the end itself and not its neighbours.
  const Case cases[] = {
      {L"1", k_CheckMin | k_CheckMax, true},          {L"10", k_CheckMin | k_CheckMax, true},
      {L"5", k_CheckMin | k_CheckMax, true},          {L"0.999", k_CheckMin | k_CheckMax, false},
      {L"10.001", k_CheckMin | k_CheckMax, false},    {L"1", k_CheckAboveMin | k_CheckMax, false},
      {L"10", k_CheckMin | k_CheckBelowMax, false},   {L"9.999", k_CheckMin | k_CheckBelowMax, true},
      {L"1.001", k_CheckAboveMin | k_CheckBelowMax, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.text).ToUtf8() + " flags " + std::to_string(c.flags));
    ClearShownMessageBoxes();
    EXPECT_EQ(CheckValueText(c.text, false, Units::kNoUnit, c.flags, 1, 10), c.accepted);
    EXPECT_EQ(GetShownMessageBoxes().size(), c.accepted ? 0u : 1u);
  }
  struct LengthCase {
    const wchar_t* text;  // a length, bare numbers in mm, range 1 mm to 10 mm
    bool accepted;
  };
  // 1cm, 0.01meter and 1000um are the ends of the range written in other units, so converting them
  // must not push them outside. "5*2" is 10 mm and passes; "5*2.01" is 10.05 mm and does not.
  const LengthCase checked[] = {
      {L"1", true},          {L"10", true},       {L"10mm", true},      {L"1cm", true},
      {L"0.01meter", true},  {L"1000um", true},   {L"5*2", true},       {L"2*5mm", true},
      {L"0.5+0.5", true},    {L"0.999", false},   {L"10.001", false},   {L"5*2.01", false},
      {L"1.1cm", false},     {L"999um", false},
  };
  for (const LengthCase& c : checked) {
    SCOPED_TRACE(AString(c.text).ToUtf8());
    ClearShownMessageBoxes();
    EXPECT_EQ(CheckValueText(c.text, false, Units::kLength, k_CheckMin | k_CheckMax, 1e-3, 1e-2), c.accepted);
    EXPECT_EQ(GetShownMessageBoxes().size(), c.accepted ? 0u : 1u);
  }
  // The same limits through the edit of CLengthDlg, where the text first becomes a FloatValue and
  // is then compared with the bounds.
  const LengthCase lengths[] = {
      {L"1", true},       {L"10", true},     {L"1mm", true},   {L"10mm", true},     {L"0.01meter", true},
      {L"1000um", true},  {L"0.999", false}, {L"10.001", false}, {L"0.5", false}, {L"11mm", false},
  };
  for (const LengthCase& c : lengths) {
    SCOPED_TRACE(AString(c.text).ToUtf8());
    ClearShownMessageBoxes();
    // A new dialog for each case, since an accepted length changes the member. The tolerance stays
    // at "1um", which passes, so the length alone decides the outcome.
    CLengthDlg dlg;
    ScopedModalDriver driver;
    driver.OnDialog(CLengthDlg::IDD, [&](CDialog& d) {
      d.UserType(CLengthDlg::kLength, c.text);
      d.UserClick(IDOK);
      if (d.GetEndResult() == 0) d.UserClick(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), c.accepted ? IDOK : IDCANCEL);
    EXPECT_EQ(GetShownMessageBoxes().size(), c.accepted ? 0u : 1u);
  }
}

TEST(GDSIIValueText, GTextsAndLayerMapRows) {
  EXPECT_EQ(NumberText(0.5).ToUtf8(), "0.5");
  // The "%g" form turns to an exponent below 1e-4 and writes it with at least two digits, hence
  // "1e-07".
  EXPECT_EQ(NumberText(1e-7).ToUtf8(), "1e-07");
  // The value is held in SI and divided into its unit for the text: 2.5e-3 m is 2.5 mm.
  EXPECT_EQ(FloatValueText(FloatValue(2.5e-3, Units::kMillimeter)).ToUtf8(), "2.5mm");
  EXPECT_EQ(FloatValueText(FloatValue(1e9, Units::kGigaHertz)).ToUtf8(), "1GHz");
  CQuorraGrid grid;  // the dialog's columns
  grid.InsertColumn(0, L"Layer name");
  grid.InsertColumn(1, L"Layer number");
  grid.InsertColumn(2, L"Elevation  (mm)");
  // The include column has to be a check box column, because the flag is read back with
  // GetCheckValue and not as text.
  grid.InsertColumn(3, L"Include", GRID_TYPE_CHECKBOX);
  const long row = grid.AddRow();
  FillLayerMapRow(grid, row, L"Layer_2", GDSIILayerInfo{17, true});
  EXPECT_EQ(grid.GetCellText(row, GDSIIExportDlg::k_NameColumn).ToUtf8(), "Layer_2");
  EXPECT_EQ(grid.GetCellText(row, GDSIIExportDlg::k_NumberColumn).ToUtf8(), "17");
  EXPECT_EQ(grid.GetCheckValue(row, GDSIIExportDlg::k_IncludeColumn), 1);
  // Filling the same row again replaces what it held. The number is written as it is, even -3: the
  // row writer does not check the 1 to 32766 range.
  FillLayerMapRow(grid, row, L"Layer_2", GDSIILayerInfo{-3, false});
  EXPECT_EQ(grid.GetCellText(row, GDSIIExportDlg::k_NumberColumn).ToUtf8(), "-3");
  EXPECT_EQ(grid.GetCheckValue(row, GDSIIExportDlg::k_IncludeColumn), 0);
}

}  // namespace
