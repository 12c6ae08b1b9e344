#include "kessel/KesselStrings.h"

namespace {

// Ids without an entry load as the empty text.
// clang-format off
constexpr StringResource kKesselStrings[] = {
  {18020, L"%d - Highest"},
  {18021, L"%d - Lowest"},
  {18022, L"Defaults"},
  {18023, L"Assign %s"},
  {18024, L"Delete %s"},
  {18025, L"Delete All Boundaries"},
  {18026, L"Delete All Excitations"},
  {18028, L"Edit %s"},
  {18029, L"Reassign %s"},
  {18030, L"Rename %s"},
  {18031, L"Reprioritize Boundaries"},
  {18032, L"Boundaries"},
  {18033, L"Boundaries and Excitations"},
  {18035, L"Choose File:"},
  {18036, L"Solve setup %s  is already being simulated."},
  {18037, L"Solution manager is missing."},
  {18039, L"Excitations"},
  {18040, L"3D Model"},
  {18041, L"Model"},
  {18047, L"Please select at least one variation to delete."},
  {18048, L"Solving from script is only supported for projects that have already been saved."},
  {18049, L"Simulation terminated abnormally."},
  {18050, L"Simulation terminated by user."},
  {18051, L"Results"},
  {18052, L"SOLVED"},
  {18053, L"Save user-defined defaults based on the data of this excitation."},
  {18054, L"Clear any existing user-defined defaults for this excitation type."},
  {18055, L"Default values are used to initialize data for new excitations."},
  {18056, L"Clear Linked Data"},
  {18057, L"Quick Report"},
  {18067, L"Individual field/mesh per sweep point is not availble for selection."},
  {18068, L"There is no applicable setup/solution for THALM coupling."},
  {18070, L"Reorder Matrix"},
  {18071, L"Set Default Boundary/Excitation Base Name"},
  {18072, L"Delete Sweep"},
  {18073, L"Rename Sweep"},
  {18074, L"Edit Sweep"},
  {18075, L"Insert Sweep"},
  {18076, L"Copy Sweep"},
  {18077, L"Paste Sweep"},
  {18079, L"Save Fields (At Basis Freqs)"},
  {18080, L"Save Fields"},
  {18081, L"Step Size"},
  {18082, L"Count"},
  {18083, L"Samples"},
  {18084, L"Save Fields (All Frequencies)"},
  {18086, L"Mesh Statistics"},
  {18087, L"Restart Transient Solve"},
  {18088, L"The distributed simulation could not be started."},
  {18089, L"Required task failed on machine '%s'.  Aborting distributed solve"},
  {18090, L"Failure simulating non required task on machine '%s'.  Dropping use of machine"},
  {18091, L"The design has unsaved changes.  You must first save the design or perform a simulation before a report can be created."},
  {18092, L"Simulation errors have eliminated all distributed solve machines"},
  {18093, L"Waiting for next distributed solve request"},
  {18097, L"Stop value should be greater than start value."},
  {18099, L"AssignBoundaryGroup is not supported"},
  {18100, L"Number of names does not match the number of assignments."},
  {18101, L"Duplicate boundary names."},
  {18103, L"'%s' is not a valid boundary/excitation type."},
  {18104, L"Design Settings"},
  {18105, L"%s Mesh Statistics\n  Project:           %s\n  Design:            %s\n  Solution setup:    %s"},
  {18106, L"  Design variation:  %s"},
  {18107, L"  Problem Type:      %s"},
  {18108, L"Distributed solve run aborted by user or failed due to unsuccessful solve."},
  {18111, L"The file specified '%s' exists, and you have indicated to not allow overwriting."},
  {18112, L"Retry of required task failed on machine '%s'.  Aborting distributed solve"},
  {18113, L"Design Settings"},
  {52007, L"&List..."},
  {52008, L"&Assign Material..."},
};
// clang-format on

// Dialog templates. Item kinds are WndKind values (host/mfc/Wnd.h).
constexpr int kStatic = 1, kGroupBox = 2, kEdit = 3, kButton = 4, kCombo = 5, kListBox = 6, kGrid = 7;
constexpr unsigned kReadOnly = 0x800;   // ES_READONLY
constexpr unsigned kMultiLine = 0x4;    // ES_MULTILINE
constexpr unsigned kRadio = 0x9;        // BS_AUTORADIOBUTTON
constexpr unsigned kGroup = 0x20000;    // WS_GROUP
constexpr unsigned kMultiSel = 0x800;  // LBS_EXTENDEDSEL
constexpr unsigned kDefButton = 0x1;   // BS_DEFPUSHBUTTON

// clang-format off
constexpr DlgItemResource kQuickReportItems[] = {
  {4050, kListBox, L"", 7, 7, 173, 60, kMultiSel},
  {1, kButton, L"OK", 39, 72, 50, 14, kDefButton},
  {2, kButton, L"Cancel", 98, 72, 50, 14},
};
constexpr DlgItemResource kSelectByNameItems[] = {
  {5081, kEdit, L"", 7, 7, 150, 14},
  {1, kButton, L"OK", 24, 28, 50, 14, kDefButton},
  {2, kButton, L"Cancel", 90, 28, 50, 14},
};
constexpr DlgItemResource kGDSIIExportItems[] = {
  {31001, kGrid, L"Layer name|Layer number|Elevation  (mm)|Include:check", 7, 7, 229, 112},
  {-1, kGroupBox, L"Polygon vertices", 7, 125, 175, 61},
  {31003, kButton, L"Unlimited number of vertices", 12, 135, 107, 10, kRadio | kGroup},
  {31004, kButton, L"Maximum number of vertices", 12, 146, 107, 10, kRadio},
  {31005, kEdit, L"", 119, 144, 41, 14, kGroup},
  {31006, kStatic, L"Arc tolerance ", 12, 167, 46, 8},
  {31007, kEdit, L"", 60, 164, 41, 14},
  {31008, kButton, L"Layer map", 187, 128, 50, 14},
  {1, kButton, L"OK", 134, 193, 50, 14, kDefButton},
  {2, kButton, L"Cancel", 187, 193, 50, 14},
};
constexpr DlgItemResource kExportCircuitItems[] = {
  {5094, kStatic, L"", 7, 7, 240, 124, 0, true},
  {4047, kGroupBox, L"Circuit Export", 7, 136, 240, 120},
  {4073, kStatic, L"Solution:", 14, 150, 50, 8},
  {4072, kCombo, L"", 70, 148, 170, 60},
  {4074, kStatic, L"Variation:", 14, 168, 50, 8},
  {4075, kEdit, L"", 70, 166, 150, 14, kReadOnly},
  {4076, kButton, L"...", 224, 166, 16, 14},
  {4104, kStatic, L"File name:", 14, 186, 50, 8},
  {4099, kEdit, L"", 70, 184, 150, 14},
  {4103, kButton, L"...", 224, 184, 16, 14},
  {5166, kStatic, L"Model Name:", 14, 204, 50, 8},
  {5165, kEdit, L"", 70, 202, 170, 14},
  {4100, kButton, L"Preview...", 70, 230, 70, 14},
  {4056, kButton, L"Export Circuit...", 150, 230, 90, 14},
  {1, kButton, L"OK", 140, 265, 50, 14, kDefButton},
  {2, kButton, L"Cancel", 197, 265, 50, 14},
};
constexpr DlgItemResource kCircuitPreviewItems[] = {
  {5095, kEdit, L"", 7, 7, 215, 160, kMultiLine | kReadOnly},
  {2, kButton, L"Close", 172, 178, 50, 14},
  {1, kButton, L"Export Circuit...", 90, 178, 76, 14, kDefButton},
};
constexpr DlgItemResource kSelectVariationsItems[] = {
  {18014, kListBox, L"", 7, 7, 260, 120, kMultiSel},
  {1, kButton, L"OK", 156, 132, 50, 14, kDefButton},
  {2, kButton, L"Cancel", 217, 132, 50, 14},
};
constexpr unsigned kSorted = 0x100;     // CBS_SORT
constexpr DlgItemResource kThalmItems[] = {
  {5200, kStatic, L"Link Type:", 7, 9, 50, 8, 0, true},
  {5199, kCombo, L"", 60, 7, 150, 60, 0, true},
  {4068, kStatic, L"Setup:", 7, 27, 50, 8},
  {4060, kCombo, L"", 60, 25, 150, 60, kSorted},
  {4069, kStatic, L"Solution:", 7, 45, 50, 8},
  {4061, kCombo, L"", 60, 43, 150, 60},
  {4063, kGroupBox, L"Integration", 7, 62, 266, 40},
  {4066, kStatic, L"Start:", 14, 78, 30, 8},
  {4064, kCombo, L"", 46, 76, 90, 60},
  {4067, kStatic, L"Stop:", 144, 78, 30, 8},
  {4065, kCombo, L"", 176, 76, 90, 60},
  {4071, kGroupBox, L"Design Variation", 7, 106, 266, 124},
  {5198, kButton, L"Allow parameter values to be overriden", 14, 118, 160, 10, kRadio | kGroup | 0x08000000, true},
  {5197, kButton, L"Fix parameter values in export", 14, 130, 160, 10, kRadio | 0x08000000, true},
  {4059, kGrid, L"Parameter|Value|Unit:mixed|Post Processing:check", 14, 144, 230, 80},
  {4062, kButton, L"...", 250, 144, 16, 14},
  {1, kButton, L"Export...", 164, 236, 50, 14, kDefButton},
  {2, kButton, L"Done", 223, 236, 50, 14},
};
constexpr DialogResource kKesselDialogs[] = {
  {18011, L"Select By Name", 164, 49, kSelectByNameItems},
  {18012, L"Select Variations", 274, 153, kSelectVariationsItems},
  {18038, L"Export THALM Transfer File", 280, 257, kThalmItems},
  {18057, L"Quick Report", 187, 93, kQuickReportItems},
  {18006, L"Circuit Model Preview", 229, 199, kCircuitPreviewItems},
  {18008, L"Export Circuit", 254, 286, kExportCircuitItems},
  {31002, L"GDSII Export", 243, 214, kGDSIIExportItems},
};
// clang-format on

}  // namespace

// Constant-initialised, so the entry point can link the library before any
// constructor of the library has run.
constinit const CResourceModule g_KesselResources{"kessel", kKesselStrings, kKesselDialogs};
