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
constexpr int kStatic = 1, kEdit = 3, kButton = 4, kComboBox = 5, kListBox = 6, kGrid = 7;
constexpr unsigned kCheckBox = 0x3;         // BS_AUTOCHECKBOX
constexpr unsigned kRadio = 0x9;            // BS_AUTORADIOBUTTON
constexpr unsigned kGroup = 0x00020000;     // WS_GROUP
constexpr unsigned kSortedList = 0x103;     // CBS_DROPDOWNLIST | CBS_SORT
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
constexpr DlgItemResource kModelListItems[] = {
  {5050, kGrid, L"Name|Color:color|Model:check|Display Wireframe:check|Visible:check|Material|Type", 7, 7, 300, 150},
};
constexpr DlgItemResource kSweepAlongVectorItems[] = {
  {-1, kStatic, L"Length along z-axis:", 7, 9, 70, 8},
  {5156, kEdit, L"", 80, 7, 60, 14},
  {5157, kComboBox, L"", 144, 7, 40, 60, kSortedList},
  {1, kButton, L"OK", 40, 30, 50, 14, kDefButton},
  {2, kButton, L"Cancel", 100, 30, 50, 14},
};
constexpr DlgItemResource kCreate2DDesignItems[] = {
  {-1, kStatic, L"Coordinate System:", 7, 9, 70, 8},
  {5158, kComboBox, L"", 80, 7, 100, 80, kSortedList},
  {-1, kStatic, L"Section Plane:", 7, 28, 70, 8},
  {5159, kButton, L"XY", 80, 28, 30, 10, kRadio | kGroup},
  {5160, kButton, L"YZ", 115, 28, 30, 10, kRadio},
  {5161, kButton, L"ZX", 150, 28, 30, 10, kRadio},
  {5162, kStatic, L"2D Geometry Mode:", 7, 45, 70, 8},
  {5163, kButton, L"XY", 80, 45, 30, 10, kRadio | kGroup},
  {5164, kButton, L"About Z", 115, 45, 45, 10, kRadio},
  {1, kButton, L"OK", 40, 65, 50, 14, kDefButton | kGroup},
  {2, kButton, L"Cancel", 100, 65, 50, 14},
};
constexpr DlgItemResource kMaterialOverridePageItems[] = {
  {5153, kButton, L"Enable material override", 7, 7, 150, 10, kCheckBox},
  {-1, kStatic, L"This option allows some intersections to be resolved automatically in the mesh.", 7, 22, 250, 8},
  {-1, kStatic, L"If metal intersects dielectric, the metal will override the dielectric in the region of overlap. If objects with the same material intersect, the smaller object will override the larger. All other intersections will be treated as errors. ", 7, 34, 250, 24},
  {-1, kStatic, L"Note that dielectrics contained within metals will be completely overridden.", 7, 62, 250, 8},
  {5155, kButton, L"Save as default", 7, 80, 100, 10, kCheckBox},
};
constexpr DlgItemResource kMaterialOverrideDlgItems[] = {
  {5153, kButton, L"Allow metals to override dielectrics", 7, 7, 180, 10, kCheckBox},
  {-1, kStatic, L"Please note:  If this option is selected, intersection between metal and dielectric will be treated as a warning, and the metal will be used in the region of intersection. Dielectrics contained within metals will be completely overridden.", 7, 22, 250, 32},
  {5155, kButton, L"Save as default", 7, 60, 100, 10, kCheckBox},
  {1, kButton, L"OK", 70, 78, 50, 14, kDefButton},
  {2, kButton, L"Cancel", 130, 78, 50, 14},
};
constexpr DlgItemResource kBackgroundPageItems[] = {
  {-1, kStatic, L"Background Material:", 7, 9, 80, 8},
  {5167, kButton, L"Vacuum", 90, 7, 100, 14},
};
constexpr DlgItemResource kTemperatureItems[] = {
  {5173, kGrid, L"Object Name   |Material   :mixed|Temperature Dependent  :check|Temperature  |Unit   :mixed", 7, 7, 300, 120},
  {5174, kEdit, L"", 7, 132, 100, 14},
  {5152, kButton, L"Select", 110, 132, 40, 14},
  {5178, kEdit, L"", 7, 150, 60, 14},
  {5179, kComboBox, L"", 70, 150, 40, 60, kSortedList},
  {5175, kButton, L"Set ", 115, 150, 40, 14},
  {5176, kButton, L"Set Default", 160, 150, 50, 14},
  {5181, kButton, L"Include Temperature Dependence ", 7, 168, 150, 10, kCheckBox},
  {1, kButton, L"OK", 180, 185, 50, 14, kDefButton},
  {2, kButton, L"Cancel", 240, 185, 50, 14},
};
constexpr DlgItemResource kContextItems[] = {
  {5147, kStatic, L"Geometry:", 1, 0, 44, 8},
  {4057, kComboBox, L"", 47, 0, 124, 80, 0x3},
  {5149, kStatic, L"Points:", 1, 17, 44, 8},
  {5148, kEdit, L"", 47, 17, 124, 12},
};
constexpr DialogResource kKesselDialogs[] = {
  {18009, L"Model", 314, 164, kModelListItems},
  {18102, L"", 171, 30, kContextItems},
  {18114, L"Set Material Override", 264, 99, kMaterialOverrideDlgItems},
  {18115, L"Sweep Along Vector", 191, 51, kSweepAlongVectorItems},
  {18116, L"Create 2D Design", 191, 86, kCreate2DDesignItems},
  {18117, L"Set Material Override", 264, 97, kMaterialOverridePageItems},
  {18118, L"Background", 200, 30, kBackgroundPageItems},
  {18120, L"Temperature of Objects", 314, 206, kTemperatureItems},
  {18011, L"Select By Name", 164, 49, kSelectByNameItems},
  {18057, L"Quick Report", 187, 93, kQuickReportItems},
};

constexpr MenuItemResource kModelMenuItems[] = {
  {0, L"Model", true},
  {52007, L"&List..."},
  {52008, L"&Assign Material..."},
  {0, nullptr, false, true},
};
constexpr MenuResource kKesselMenus[] = {
  {18016, kModelMenuItems},
};
// clang-format on

}  // namespace

// Constant-initialised, so the entry point can link the library before any
// constructor of the library has run.
constinit const CResourceModule g_KesselResources{"kessel", kKesselStrings, kKesselDialogs, kKesselMenus};
