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
constexpr int kStatic = 1, kGroupBox = 2, kEdit = 3, kButton = 4, kListBox = 6, kGrid = 7;
constexpr unsigned kSortNotify = 0x2 | 0x1;  // LBS_SORT | LBS_NOTIFY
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
constexpr DlgItemResource kReprioritizeItems[] = {
  {-1, kStatic, L"Drag Rows To Reprioritize the Boundaries.", 13, 11, 245, 8},
  {5055, kGrid, L"Priority|Boundary|Type", 14, 26, 245, 133},
  {1, kButton, L"OK", 73, 172, 50, 14, kDefButton},
  {2, kButton, L"Cancel", 150, 172, 50, 14},
};
constexpr DlgItemResource kReassignItems[] = {
  {5051, kStatic, L"Reassign Geometry for Boundary:", 7, 7, 106, 8},
  {5073, kListBox, L"", 20, 20, 131, 65, kSortNotify},
  {1, kButton, L"OK", 27, 103, 50, 14, kDefButton},
  {2, kButton, L"Cancel", 92, 103, 50, 14},
};
constexpr DlgItemResource kDefaultBaseNameItems[] = {
  {-1, kGroupBox, L"Assign a Default Base Name for Boundary/Excitation", 9, 8, 283, 161},
  {5102, kButton, L"Revert &Selected", 15, 63, 78, 18},
  {5101, kButton, L"Revert &All", 15, 94, 78, 18},
  {5103, kGrid, L"Boundary/Excitation Type|Default Name", 101, 25, 180, 135},
  {1, kButton, L"OK", 82, 177, 50, 14, kDefButton},
  {2, kButton, L"Cancel", 166, 177, 50, 14},
};
constexpr DlgItemResource kVisOptionsItems[] = {
  {5084, kGroupBox, L"Select item(s) for visualization", 7, 7, 277, 184},
  {5083, kButton, L"Select", 16, 26, 96, 14},
  {5068, kButton, L"Deselect All", 181, 26, 96, 14},
  {5054, kGrid, L"Name|View Geometry:check|View Name:check|View Vectors:check", 16, 45, 261, 135},
  {1, kButton, L"Close", 117, 200, 59, 14, kDefButton},
};
constexpr DlgItemResource kListBoundariesItems[] = {
  {5038, kGrid, L"Name|Type|Description", 7, 7, 298, 164},
};
constexpr DlgItemResource kWrapperItems[] = {
  {5066, kStatic, L"", 7, 7, 268, 175},
  {5065, kStatic, L"", 10, 182, 260, 1},
  {1, kButton, L"OK", 54, 191, 50, 14, kDefButton},
  {2, kButton, L"Cancel", 176, 191, 50, 14},
  {3, kButton, L"OK", 115, 191, 50, 14, 0x08000000u /* WS_DISABLED */, true},
};
constexpr DlgItemResource kDefaultsPageItems[] = {
  {-1, kGroupBox, L"", 7, 7, 266, 140},
  {-1, kStatic, L"The following buttons control default values.", 14, 20, 250, 8},
  {-1, kStatic, L"- \"Save Defaults\"", 20, 32, 240, 8},
  {-1, kStatic, L"- \"Revert to Standard Defaults\"", 20, 42, 240, 8},
  {5098, kStatic, L"Default values are used to initialize data for new boundaries.", 14, 60, 250, 8},
  {5099, kStatic, L"Save user-defined defaults based on the data of this boundary.", 14, 74, 250, 8},
  {5100, kStatic, L"Clear any existing user-defined defaults for this boundary type.", 14, 88, 250, 8},
  {5063, kButton, L"Save Defaults", 14, 110, 90, 14},
  {5064, kButton, L"Revert to Standard Defaults", 110, 110, 120, 14},
};
constexpr DialogResource kKesselDialogs[] = {
  {18000, L"", 282, 212, kWrapperItems},
  {18001, L"Defaults", 280, 154, kDefaultsPageItems},
  {18002, L"Visualization Options", 291, 221, kVisOptionsItems},
  {18003, L"Reprioritize Boundaries", 273, 194, kReprioritizeItems},
  {18004, L"List Boundaries", 335, 199, kListBoundariesItems},
  {18005, L"Reassign Boundary", 170, 124, kReassignItems},
  {18011, L"Select By Name", 164, 49, kSelectByNameItems},
  {18057, L"Quick Report", 187, 93, kQuickReportItems},
  {18071, L"Set Default Boundary/Excitation Base Name", 297, 204, kDefaultBaseNameItems},
};
constexpr MenuItemResource kVisSelectMenuItems[] = {
  {0, L"Select", true},
  {52000, L"All"},
  {52001, L"All Boundaries"},
  {52002, L"All Excitations"},
  {52003, L"All Ports"},
  {0, nullptr},
  {52004, L"By Name..."},
  {0, nullptr, false, true},
};
constexpr MenuResource kKesselMenus[] = {
  {18015, kVisSelectMenuItems},
};
// clang-format on

}  // namespace

// Constant-initialised, so the entry point can link the library before any
// constructor of the library has run.
constinit const CResourceModule g_KesselResources{"kessel", kKesselStrings, kKesselDialogs, kKesselMenus};
