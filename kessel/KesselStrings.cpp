/*
 * Holds the library's texts, dialog templates and menus as constant tables and gathers them in
 * g_KesselResources, the object whose address the entry point passes on as the module instance.
 * Strings, dialogs and menus are separate tables, each keyed by id. A dialog row names an array of
 * items, and an item row gives an id, a kind, a caption, a position, a size and optional style
 * bits. The item arrays stand before the dialog table, and the menu item arrays before the menu
 * table, because those tables refer to them by name.
 */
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
  // Status-bar prompts of the "Model" item's commands (the menu texts are the
  // menu resource's).
  {52007, L"List model objects and properties"},
  {52008, L"Assign a material to the selected objects"},
};
// clang-format on

// Dialog templates. Item kinds are WndKind values (host/mfc/Wnd.h).
constexpr int kStatic = 1, kGroup = 2, kEdit = 3, kButton = 4, kCombo = 5, kListBox = 6, kGrid = 7;
// Button types are whole values, not flags to be combined: kCheck | kRadio would be 0x3 | 0x9 =
// 0xB, which is the value of kOwnerDraw further down. A button row takes one type, plus window
// bits such as kGroupStart.
constexpr unsigned kCheck = 0x3;           // BS_AUTOCHECKBOX
constexpr unsigned kRadio = 0x9;           // BS_AUTORADIOBUTTON
// Begins a group that runs through the following rows up to the next row with this bit, and
// choosing a radio button clears the others of its group. Row order therefore matters: moving a
// radio button past a group start changes which buttons exclude each other. A first radio button
// has 0x9 | 0x20000 = 0x20009.
constexpr unsigned kGroupStart = 0x20000;  // WS_GROUP
// The same number as kCheck. The low style bits are read according to the kind of control, so this
// one belongs on kCombo rows.
constexpr unsigned kDropList = 0x3;        // CBS_DROPDOWNLIST
// With sorting on, an added text lands at its alphabetical place, so a list index does not tell
// the order of adding. Combined with kDropList the style is 0x3 | 0x100 = 0x103.
constexpr unsigned kSorted = 0x100;        // CBS_SORT
// Digits alone leave no way to type a sign, a decimal point or a unit. That fits a count such as
// "Max Solutions", edit 5131, but would stop someone typing 0.5 into "Error Tolerance", edit 5133,
// which goes without it.
constexpr unsigned kDigits = 0x2000;       // ES_NUMBER
// Comes to 0x3, once more the value of kCheck and kDropList, but meant for a list box. Sorting has
// the same effect on indexes as in a combo box.
constexpr unsigned kSortNotify = 0x2 | 0x1;  // LBS_SORT | LBS_NOTIFY
// Stops typing, while the program can still set the text. It shares the value 0x800 with
// kMultiSel, so the two must stay on their own kinds, edit and list box.
constexpr unsigned kReadOnly = 0x800;   // ES_READONLY
// Lets an edit hold several lines. The circuit preview combines it with kReadOnly, giving 0x4 |
// 0x800 = 0x804.
constexpr unsigned kMultiLine = 0x4;    // ES_MULTILINE
// Several rows can be selected at once, so code reading such a list must expect none, one or many,
// not a single current row.
constexpr unsigned kMultiSel = 0x800;  // LBS_EXTENDEDSEL
// Marks the button that the Enter key presses. Each dialog below gives it to one button at most,
// and a second one would make that key ambiguous.
constexpr unsigned kDefButton = 0x1;   // BS_DEFPUSHBUTTON

// clang-format off
constexpr DlgItemResource kQuickReportItems[] = {
  {4050, kListBox, L"", 7, 7, 173, 60, kMultiSel},
  {1, kButton, L"OK", 39, 72, 50, 14, kDefButton},
  {2, kButton, L"Cancel", 98, 72, 50, 14},
};
// The numbers after a caption are left, top, width and height, and the dialog's own size in
// kKesselDialogs has to leave room for them. Here the edit ends at 7 + 150 = 157 and the buttons
// at 28 + 14 = 42, and a margin of 7 gives the size 164 by 49. Ids 1 and 2 are the standard IDOK
// and IDCANCEL.
constexpr DlgItemResource kSelectByNameItems[] = {
  {5081, kEdit, L"", 7, 7, 150, 14},
  {1, kButton, L"OK", 24, 28, 50, 14, kDefButton},
  {2, kButton, L"Cancel", 90, 28, 50, 14},
};
// "Edit Sweep": several controls share one place and replace each other by
// setup type.
constexpr DlgItemResource kEditSweepItems[] = {
  {-1, kStatic, L"Sweep Name:", 7, 9, 50, 8},
  {5104, kEdit, L"", 60, 7, 120, 14},
  {5105, kButton, L"&Enabled", 190, 9, 50, 10, kCheck},
  {5106, kStatic, L"Sweep Type:", 7, 27, 50, 8},
  {5107, kCombo, L"", 60, 25, 120, 60, kDropList | kSorted},
  {-1, kGroup, L"Frequency Setup", 7, 45, 180, 150},
  {5108, kStatic, L"Type:", 14, 59, 30, 8},
  {5109, kCombo, L"", 60, 57, 120, 60, kDropList},
  {5110, kStatic, L"Start", 14, 79, 40, 8},
  {5111, kEdit, L"", 60, 77, 70, 14},
  {5112, kCombo, L"", 135, 77, 45, 60, kDropList},
  {5113, kStatic, L"Single", 14, 79, 40, 8},
  {5114, kEdit, L"", 60, 77, 70, 14},
  {5115, kCombo, L"", 135, 77, 45, 60, kDropList},
  {5116, kStatic, L"Stop", 14, 97, 40, 8},
  {5117, kEdit, L"", 60, 95, 70, 14},
  {5118, kCombo, L"", 135, 95, 45, 60, kDropList},
  {5119, kStatic, L"Step Size", 14, 115, 40, 8},
  {5120, kEdit, L"", 60, 113, 70, 14},
  {5121, kCombo, L"", 135, 113, 45, 60, kDropList},
  {5122, kEdit, L"", 60, 113, 70, 14, kDigits},
  {5143, kEdit, L"", 60, 113, 70, 14, kDigits},
  {5123, kButton, L"&Save Fields (All Frequencies)", 14, 133, 160, 10, kCheck},
  {5166, kButton, L"Generate Fields (All Frequencies)", 14, 147, 160, 10, kCheck},
  {5124, kButton, L"&Insert >>", 14, 165, 50, 14},
  {5125, kButton, L"&Display >>", 14, 165, 50, 14},
  {5126, kButton, L"&Change >>", 70, 165, 50, 14},
  {5127, kButton, L"&Delete", 126, 165, 50, 14},
  {5128, kGrid, L"Count|Frequency|Save Fields:check", 195, 45, 188, 150},
  {5129, kButton, L"&Time Domain Calculation...", 195, 200, 110, 14},
  {-1, kGroup, L"Interpolating Sweep Options", 7, 220, 180, 60},
  {5130, kStatic, L"Max Solutions:", 14, 236, 60, 8},
  {5131, kEdit, L"", 80, 234, 50, 14, kDigits},
  {5132, kStatic, L"Error Tolerance:", 14, 254, 60, 8},
  {5133, kEdit, L"", 80, 252, 50, 14},
  {5134, kStatic, L"%", 134, 254, 10, 8},
  {5151, kButton, L"Advanced Options...", 110, 266, 70, 12},
  {5144, kGroup, L"DC Extrapolation Options", 195, 220, 188, 60},
  {5136, kButton, L"E&xtrapolate to DC", 202, 234, 100, 10, kCheck},
  {5137, kStatic, L"Minimum Solved Frequency", 202, 252, 90, 8},
  {5138, kEdit, L"", 295, 250, 45, 14},
  {5139, kCombo, L"", 343, 250, 35, 60, kDropList},
  {5183, kButton, L"Expression Cache ...", 7, 290, 90, 14},
  {1, kButton, L"OK", 220, 335, 50, 14, kDefButton},
  {2, kButton, L"Cancel", 280, 335, 50, 14},
  {5152, kButton, L"Set Defaults", 7, 335, 60, 14},
  {5196, kButton, L"Use Defaults", 75, 335, 60, 14},
};
// The two radio buttons, 4042 and 4043, form one group although an edit and a combo stand between
// them in the array. Neither of those carries kGroupStart; adding it to either would split the
// pair, and both limits could then be chosen together.
constexpr DlgItemResource kAdaptiveConvergenceItems[] = {
  {4041, kButton, L"Use this expression for convergence.", 7, 7, 190, 10, kCheck},
  {4042, kButton, L"Maximum Delta:", 7, 25, 80, 10, kRadio | kGroupStart},
  {4044, kEdit, L"", 95, 23, 50, 14},
  {5194, kCombo, L"", 150, 23, 50, 60, kDropList},
  {4043, kButton, L"Maximum Percent Delta: ", 7, 45, 90, 10, kRadio},
  {4045, kEdit, L"", 95, 43, 50, 14},
  {4046, kStatic, L"%", 150, 45, 10, 8},
  {1, kButton, L"OK", 45, 79, 50, 14, kDefButton},
  {2, kButton, L"Cancel", 110, 79, 50, 14},
};
// For static texts only: on a button the same value 0x1 is kDefButton.
constexpr unsigned kCentred = 0x1;  // SS_CENTER
// The note 4039 lies inside the area of the grid 4034: it covers 14 to 268 across and 38 to 59
// down, the grid 5 to 276 and 9 to 123. Only one of them can be read at a time, so whoever shows
// one has to hide the other. The radio pair 5189 and 5190 is one group across the edit and combo
// between them.
constexpr DlgItemResource kExpressionCacheItems[] = {
  {4034, kGrid, L"Title:text|Expression:text|Context:mixed|Intrinsics:button|Convergence:button", 5, 9, 271, 114},
  {4035, kButton, L"Add ...", 9, 130, 50, 14},
  {4038, kButton, L"Edit ...", 79, 130, 50, 14},
  {4036, kButton, L"Remove", 149, 130, 50, 14},
  {4037, kButton, L"Remove All", 219, 130, 50, 14},
  {5188, kGroup, L"Static", 5, 153, 273, 34},
  {5189, kButton, L"Constant", 14, 166, 44, 12, kRadio | kGroupStart},
  {5192, kEdit, L"", 60, 166, 32, 12},
  {5191, kCombo, L"", 96, 166, 38, 15, kDropList},
  {5190, kButton, L"Number of solve steps", 151, 166, 84, 12, kRadio},
  {5193, kEdit, L"", 239, 166, 32, 12},
  {4039, kStatic, L"The expression cache is not available until after its solution has been created.\nPlease save the solution by exiting the parent dialog and re-enter this dialog.", 14, 38, 254, 21, kCentred},
};
// There is no OK or Cancel row, so these controls cannot confirm or dismiss anything by
// themselves. The radio buttons 5184 and 5185 exclude each other, while check box 5186 is
// independent of both.
constexpr DlgItemResource kMeshLinkItems[] = {
  {-1, kGroup, L"Mesh operations", 7, 7, 238, 50},
  {5184, kButton, L"Apply mesh operations in target design on the imported mesh", 14, 20, 220, 10, kRadio | kGroupStart},
  {5185, kButton, L"Ignore mesh operations in target design", 14, 36, 220, 10, kRadio},
  {5187, kGroup, L"Port Adapt", 7, 65, 238, 40},
  {5186, kButton, L"Perform port adapt in target solve setup", 14, 80, 220, 10, kCheck},
};
// A control with this bit starts greyed out and takes no input until code enables it. It is a
// window style and can be combined with any control type: a disabled radio button has 0x9 |
// 0x08000000 = 0x08000009.
constexpr unsigned kDisabled = 0x08000000;  // WS_DISABLED
// The grid 4048 and the text 4049 have exactly the same rectangle, 300 by 150 at 7, 7, so one
// replaces the other depending on whether there is anything to list. A change to the position or
// size of one must be made to the other as well. The caption of 4058 is empty because the total is
// known only at run time.
constexpr DlgItemResource kMeshStatisticsItems[] = {
  {4048, kGrid, L"", 7, 7, 300, 150},
  {4049, kStatic, L"There are no mesh statistics to display.", 7, 7, 300, 150, 0, true},
  {-1, kStatic, L"Total number of mesh elements:", 7, 162, 110, 10},
  {4058, kStatic, L"", 120, 162, 80, 10},
  {5150, kButton, L"Export...", 132, 178, 50, 14},
};
// Three independent choices are kept apart by kGroupStart: the solutions 5082 to 5088, the
// variations 5089 to 5092 and the sweep points 5076 and 5077. The bit on check box 5085 ends the
// first group, and the one on button 5097 ends the second. Both sweep point choices and the two
// "..." buttons start disabled, so code has to enable them when they apply. The captions use -1,
// -2 and -3, which are not command ids.
constexpr DlgItemResource kCleanupItems[] = {
  {-1, kGroup, L"Solutions", 7, 7, 150, 70},
  {5082, kButton, L"Linked Data Only", 14, 18, 120, 10, kRadio | kGroupStart},
  {5086, kButton, L"Fields Only", 14, 30, 120, 10, kRadio},
  {5087, kButton, L"Fields and Meshes", 14, 42, 120, 10, kRadio},
  {5088, kButton, L"All Solutions", 14, 54, 120, 10, kRadio},
  {5085, kButton, L"Include Linked Data", 14, 66, 120, 10, kCheck | kGroupStart},
  {-2, kGroup, L"Variations", 7, 82, 150, 62},
  {5089, kButton, L"All Except Current Variation", 14, 93, 130, 10, kRadio | kGroupStart},
  {5090, kButton, L"All Variations", 14, 105, 130, 10, kRadio},
  {5092, kButton, L"Select", 14, 117, 60, 10, kRadio},
  {5097, kButton, L"Variations...", 80, 115, 60, 14, kGroupStart | kDisabled},
  {5078, kGroup, L"Sweep Points", 164, 7, 110, 50},
  {5076, kButton, L"All Sweep Points", 171, 18, 90, 10, kRadio | kGroupStart | kDisabled},
  {5077, kButton, L"Select", 171, 30, 90, 10, kRadio | kDisabled},
  {5075, kButton, L"Sweep Points...", 171, 42, 70, 14, kGroupStart | kDisabled},
  {-3, kStatic, L"NOTE: All deletions will occur immediately and cannot be recovered.", 7, 150, 267, 10},
  {1, kButton, L"Do Deletions", 80, 166, 60, 14, kDefButton | kGroupStart},
  {2, kButton, L"Cancel", 150, 166, 50, 14},
};
// OK is the only button, with no IDCANCEL row beside it, so the template offers no visible way to
// discard a selection.
constexpr DlgItemResource kSelectVariationsItems[] = {
  {5096, kGrid, L"Variation", 7, 7, 250, 120},
  {1, kButton, L"OK", 107, 133, 50, 14, kDefButton},
};
// The two arrow buttons fill the gap between the grids: the left grid ends at 107, the buttons run
// from 113 to 143 and the right grid starts at 149. Widening a grid means moving everything to its
// right and enlarging the dialog's width of 256.
constexpr DlgItemResource kSelectSweepPointItems[] = {
  {5079, kGrid, L"Available", 7, 7, 100, 150},
  {5069, kButton, L">>", 113, 50, 30, 14},
  {5070, kButton, L"<<", 113, 90, 30, 14},
  {5080, kGrid, L"To Delete", 149, 7, 100, 150},
  {1, kButton, L"OK", 103, 163, 50, 14, kDefButton},
};
// The button's owner paints it, so the control draws no face or caption of its own. Rows with this
// type have empty captions, and nothing appears on them unless the drawing is handled.
constexpr unsigned kOwnerDraw = 0xB;
// The start of a new group on 4054 ends the radio pair 4052 and 4053. The two owner-drawn buttons
// stand to the right of the grid, which ends at 7 + 160 = 167, while they begin at 175.
constexpr DlgItemResource kReorderMatrixItems[] = {
  {4051, kGrid, L"Column Title", 7, 39, 160, 110},
  {4052, kButton, L"Sort in ascending alphanumeric order", 7, 7, 131, 10, kRadio | kGroupStart},
  {4053, kButton, L"Sort in the below order", 7, 22, 90, 10, kRadio},
  {4054, kButton, L"", 175, 65, 17, 19, kOwnerDraw | kGroupStart},
  {4055, kButton, L"", 175, 103, 17, 19, kOwnerDraw},
  {1, kButton, L"OK", 31, 158, 50, 14, kDefButton | kGroupStart},
  {2, kButton, L"Cancel", 109, 158, 50, 14},
};
// Repeats the first five rows of kReorderMatrixItems with the same ids and places, without OK and
// Cancel. Code that works by id can serve both, so a change to a shared row belongs in both
// arrays. Leaving out the button row lowers the height from 179 to 155.
constexpr DlgItemResource kReorderMatrixPageItems[] = {
  {4051, kGrid, L"Column Title", 7, 39, 160, 110},
  {4052, kButton, L"Sort in ascending alphanumeric order", 7, 7, 131, 10, kRadio | kGroupStart},
  {4053, kButton, L"Sort in the below order", 7, 22, 90, 10, kRadio},
  {4054, kButton, L"", 175, 65, 17, 19, kOwnerDraw | kGroupStart},
  {4055, kButton, L"", 175, 103, 17, 19, kOwnerDraw},
};
// A grid's caption carries its column headings, separated by '|', and some have a suffix such as
// ":check" or ":color". This one has seven columns, so inserting a heading shifts the index of
// every column after it.
constexpr DlgItemResource kModelListItems[] = {
  {5050, kGrid, L"Name|Color:color|Model:check|Display Wireframe:check|Visible:check|Material|Type", 7, 7, 300, 150},
};
// The length is split between the edit 5156 and the combo 5157 beside it, so a reader needs both.
// The combo is sorted, so its entries should be identified by text, not by the order in which they
// were added.
constexpr DlgItemResource kSweepAlongVectorItems[] = {
  {-1, kStatic, L"Length along z-axis:", 7, 9, 70, 8},
  {5156, kEdit, L"", 80, 7, 60, 14},
  {5157, kCombo, L"", 144, 7, 40, 60, kDropList | kSorted},
  {1, kButton, L"OK", 40, 30, 50, 14, kDefButton},
  {2, kButton, L"Cancel", 100, 30, 50, 14},
};
// Two radio groups share this dialog: 5159 to 5161 for the section plane, and 5163 with 5164 for
// the geometry mode. "XY" is the caption of a button in each, so the id, not the text, tells them
// apart. The group start on OK closes the second group.
constexpr DlgItemResource kCreate2DDesignItems[] = {
  {-1, kStatic, L"Coordinate System:", 7, 9, 70, 8},
  {5158, kCombo, L"", 80, 7, 100, 80, kDropList | kSorted},
  {-1, kStatic, L"Section Plane:", 7, 28, 70, 8},
  {5159, kButton, L"XY", 80, 28, 30, 10, kRadio | kGroupStart},
  {5160, kButton, L"YZ", 115, 28, 30, 10, kRadio},
  {5161, kButton, L"ZX", 150, 28, 30, 10, kRadio},
  {5162, kStatic, L"2D Geometry Mode:", 7, 45, 70, 8},
  {5163, kButton, L"XY", 80, 45, 30, 10, kRadio | kGroupStart},
  {5164, kButton, L"About Z", 115, 45, 45, 10, kRadio},
  {1, kButton, L"OK", 40, 65, 50, 14, kDefButton | kGroupStart},
  {2, kButton, L"Cancel", 100, 65, 50, 14},
};
// Check boxes 5153 and 5155 have the same ids as in kMaterialOverrideDlgItems, although the
// caption of 5153 and the explanations differ. The explanations all have the id -1, so they cannot
// be told apart by id.
constexpr DlgItemResource kMaterialOverridePageItems[] = {
  {5153, kButton, L"Enable material override", 7, 7, 150, 10, kCheck},
  {-1, kStatic, L"This option allows some intersections to be resolved automatically in the mesh.", 7, 22, 250, 8},
  {-1, kStatic, L"If metal intersects dielectric, the metal will override the dielectric in the region of overlap. If objects with the same material intersect, the smaller object will override the larger. All other intersections will be treated as errors. ", 7, 34, 250, 24},
  {-1, kStatic, L"Note that dielectrics contained within metals will be completely overridden.", 7, 62, 250, 8},
  {5155, kButton, L"Save as default", 7, 80, 100, 10, kCheck},
};
// The stand-alone counterpart of the page above, with its own OK and Cancel. Both are titled "Set
// Material Override" in kKesselDialogs, but their ids are 18114 for this one and 18117 for the
// page.
constexpr DlgItemResource kMaterialOverrideDlgItems[] = {
  {5153, kButton, L"Allow metals to override dielectrics", 7, 7, 180, 10, kCheck},
  {-1, kStatic, L"Please note:  If this option is selected, intersection between metal and dielectric will be treated as a warning, and the metal will be used in the region of intersection. Dielectrics contained within metals will be completely overridden.", 7, 22, 250, 32},
  {5155, kButton, L"Save as default", 7, 60, 100, 10, kCheck},
  {1, kButton, L"OK", 70, 78, 50, 14, kDefButton},
  {2, kButton, L"Cancel", 130, 78, 50, 14},
};
// "Vacuum" is the caption of a push button, not a static text, so the material name shown and the
// control that is pressed are the same item.
constexpr DlgItemResource kBackgroundPageItems[] = {
  {-1, kStatic, L"Background Material:", 7, 9, 80, 8},
  {5167, kButton, L"Vacuum", 90, 7, 100, 14},
};
// Item ids need to be unique only within one dialog: 5152 is "Select" here and "Set Defaults" in
// the sweep dialog, so an id means nothing without its dialog. The spaces before '|' and ':' in
// the grid's headings are part of the literal, and code comparing headings would have to allow for
// them.
constexpr DlgItemResource kTemperatureItems[] = {
  {5173, kGrid, L"Object Name   |Material   :mixed|Temperature Dependent  :check|Temperature  |Unit   :mixed", 7, 7, 300, 120},
  {5174, kEdit, L"", 7, 132, 100, 14},
  {5152, kButton, L"Select", 110, 132, 40, 14},
  {5178, kEdit, L"", 7, 150, 60, 14},
  {5179, kCombo, L"", 70, 150, 40, 60, kDropList | kSorted},
  {5175, kButton, L"Set ", 115, 150, 40, 14},
  {5176, kButton, L"Set Default", 160, 150, 50, 14},
  {5181, kButton, L"Include Temperature Dependence ", 7, 168, 150, 10, kCheck},
  {1, kButton, L"OK", 180, 185, 50, 14, kDefButton},
  {2, kButton, L"Cancel", 240, 185, 50, 14},
};
// The controls begin at the very top and the right-hand ones end at 47 + 124 = 171, the full width
// given in kKesselDialogs. There is no margin and no button, so the surroundings have to supply
// both.
constexpr DlgItemResource kContextItems[] = {
  {5147, kStatic, L"Geometry:", 1, 0, 44, 8},
  {4057, kCombo, L"", 47, 0, 124, 80, 0x3},
  {5149, kStatic, L"Points:", 1, 17, 44, 8},
  {5148, kEdit, L"", 47, 17, 124, 12},
};
// The caption promises reordering by dragging, which the template itself cannot provide: the
// grid's code has to support it. Here the margin is 14 on both sides, 14 + 245 + 14 = 273.
constexpr DlgItemResource kReprioritizeItems[] = {
  {-1, kStatic, L"Drag Rows To Reprioritize the Boundaries.", 13, 11, 245, 8},
  {5055, kGrid, L"Priority|Boundary|Type", 14, 26, 245, 133},
  {1, kButton, L"OK", 73, 172, 50, 14, kDefButton},
  {2, kButton, L"Cancel", 150, 172, 50, 14},
};
// The list is sorted and notifies its parent when the selection changes. It lacks kMultiSel, so
// one boundary at a time is chosen.
constexpr DlgItemResource kReassignItems[] = {
  {5051, kStatic, L"Reassign Geometry for Boundary:", 7, 7, 106, 8},
  {5073, kListBox, L"", 20, 20, 131, 65, kSortNotify},
  {1, kButton, L"OK", 27, 103, 50, 14, kDefButton},
  {2, kButton, L"Cancel", 92, 103, 50, 14},
};
// "Revert Selected" acts on a selection in the grid, while "Revert All" needs none. The letters
// after '&', S and A, are the keyboard shortcuts and should stay different within the dialog.
constexpr DlgItemResource kDefaultBaseNameItems[] = {
  {-1, kGroup, L"Assign a Default Base Name for Boundary/Excitation", 9, 8, 283, 161},
  {5102, kButton, L"Revert &Selected", 15, 63, 78, 18},
  {5101, kButton, L"Revert &All", 15, 94, 78, 18},
  {5103, kGrid, L"Boundary/Excitation Type|Default Name", 101, 25, 180, 135},
  {1, kButton, L"OK", 82, 177, 50, 14, kDefButton},
  {2, kButton, L"Cancel", 166, 177, 50, 14},
};
// Closing is done with id 1, the standard IDOK, and there is no IDCANCEL row. Code must not take
// that id as proof that the user confirmed something.
constexpr DlgItemResource kVisOptionsItems[] = {
  {5084, kGroup, L"Select item(s) for visualization", 7, 7, 277, 184},
  {5083, kButton, L"Select", 16, 26, 96, 14},
  {5068, kButton, L"Deselect All", 181, 26, 96, 14},
  {5054, kGrid, L"Name|View Geometry:check|View Name:check|View Vectors:check", 16, 45, 261, 135},
  {1, kButton, L"Close", 117, 200, 59, 14, kDefButton},
};
// The grid ends at 7 + 164 = 171 in a dialog 199 high, which leaves 28 units free below it. No
// button is declared here.
constexpr DlgItemResource kListBoundariesItems[] = {
  {5038, kGrid, L"Name|Type|Description", 7, 7, 298, 164},
};
// The empty static 5066 reserves a space of 268 by 175, and 5065, one unit high, lies directly
// below it as a dividing line at 7 + 175 = 182. The third button is also captioned "OK" but has id
// 3 and starts disabled. It stands between the other two, from 115 to 165, so it can take the
// place of the pair without covering either.
constexpr DlgItemResource kWrapperItems[] = {
  {5066, kStatic, L"", 7, 7, 268, 175},
  {5065, kStatic, L"", 10, 182, 260, 1},
  {1, kButton, L"OK", 54, 191, 50, 14, kDefButton},
  {2, kButton, L"Cancel", 176, 191, 50, 14},
  {3, kButton, L"OK", 115, 191, 50, 14, 0x08000000u /* WS_DISABLED */, true},
};
// The texts 5098 to 5100 speak of boundaries and, unlike the other texts here, have ids, so code
// can replace them. Strings 18055, 18053 and 18054 are the same three sentences worded for
// excitations, in that order. A change of wording therefore has to be made in both places.
constexpr DlgItemResource kDefaultsPageItems[] = {
  {-1, kGroup, L"", 7, 7, 266, 140},
  {-1, kStatic, L"The following buttons control default values.", 14, 20, 250, 8},
  {-1, kStatic, L"- \"Save Defaults\"", 20, 32, 240, 8},
  {-1, kStatic, L"- \"Revert to Standard Defaults\"", 20, 42, 240, 8},
  {5098, kStatic, L"Default values are used to initialize data for new boundaries.", 14, 60, 250, 8},
  {5099, kStatic, L"Save user-defined defaults based on the data of this boundary.", 14, 74, 250, 8},
  {5100, kStatic, L"Clear any existing user-defined defaults for this boundary type.", 14, 88, 250, 8},
  {5063, kButton, L"Save Defaults", 14, 110, 90, 14},
  {5064, kButton, L"Revert to Standard Defaults", 110, 110, 120, 14},
};
// The group start on edit 31005 ends the radio pair 31003 and 31004, and that edit sits on the
// line of the second one, whose maximum it holds. Item ids skip 31002, which is the id of the
// dialog itself.
constexpr DlgItemResource kGDSIIExportItems[] = {
  {31001, kGrid, L"Layer name|Layer number|Elevation  (mm)|Include:check", 7, 7, 229, 112},
  {-1, kGroup, L"Polygon vertices", 7, 125, 175, 61},
  {31003, kButton, L"Unlimited number of vertices", 12, 135, 107, 10, kRadio | kGroupStart},
  {31004, kButton, L"Maximum number of vertices", 12, 146, 107, 10, kRadio},
  {31005, kEdit, L"", 119, 144, 41, 14, kGroupStart},
  {31006, kStatic, L"Arc tolerance ", 12, 167, 46, 8},
  {31007, kEdit, L"", 60, 164, 41, 14},
  {31008, kButton, L"Layer map", 187, 128, 50, 14},
  {1, kButton, L"OK", 134, 193, 50, 14, kDefButton},
  {2, kButton, L"Cancel", 187, 193, 50, 14},
};
// The variation edit 4075 is read-only and has a "..." button, 4076, beside it, so its text
// changes through code and not by typing. The file name edit 4099 has a similar button but can
// also be typed into. Id 5166 belongs to a check box in the sweep dialog and to a static text
// here.
constexpr DlgItemResource kExportCircuitItems[] = {
  {5094, kStatic, L"", 7, 7, 240, 124, 0, true},
  {4047, kGroup, L"Circuit Export", 7, 136, 240, 120},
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
// The default button has id 1 and the caption "Export Circuit...", so Enter exports, while "Close"
// has id 2. A caller that gets IDOK back must read it as a request to export, not as a plain
// dismissal.
constexpr DlgItemResource kCircuitPreviewItems[] = {
  {5095, kEdit, L"", 7, 7, 215, 160, kMultiLine | kReadOnly},
  {2, kButton, L"Close", 172, 178, 50, 14},
  {1, kButton, L"Export Circuit...", 90, 178, 76, 14, kDefButton},
};
// The radio buttons 5198 and 5197 start disabled: 0x08000000 is the same bit as kDisabled, written
// out. Code has to enable them before a choice can be made, and until then it should not expect
// input from them. The button with id 2 is captioned "Done", so leaving through it need not mean
// that an earlier export was cancelled.
constexpr DlgItemResource kThalmItems[] = {
  {5200, kStatic, L"Link Type:", 7, 9, 50, 8, 0, true},
  {5199, kCombo, L"", 60, 7, 150, 60, 0, true},
  {4068, kStatic, L"Setup:", 7, 27, 50, 8},
  {4060, kCombo, L"", 60, 25, 150, 60, kSorted},
  {4069, kStatic, L"Solution:", 7, 45, 50, 8},
  {4061, kCombo, L"", 60, 43, 150, 60},
  {4063, kGroup, L"Integration", 7, 62, 266, 40},
  {4066, kStatic, L"Start:", 14, 78, 30, 8},
  {4064, kCombo, L"", 46, 76, 90, 60},
  {4067, kStatic, L"Stop:", 144, 78, 30, 8},
  {4065, kCombo, L"", 176, 76, 90, 60},
  {4071, kGroup, L"Design Variation", 7, 106, 266, 124},
  {5198, kButton, L"Allow parameter values to be overriden", 14, 118, 160, 10, kRadio | kGroupStart | 0x08000000, true},
  {5197, kButton, L"Fix parameter values in export", 14, 130, 160, 10, kRadio | 0x08000000, true},
  {4059, kGrid, L"Parameter|Value|Unit:mixed|Post Processing:check", 14, 144, 230, 80},
  {4062, kButton, L"...", 250, 144, 16, 14},
  {1, kButton, L"Export...", 164, 236, 50, 14, kDefButton},
  {2, kButton, L"Done", 223, 236, 50, 14},
};
// Ties each dialog id to its title, width, height and item array. The size is not derived from the
// items, so it must be adjusted by hand when they move. Dialog ids are separate from string ids:
// 18057 is both this "Quick Report" dialog and a string, while 18114 is a dialog with no string,
// so loading it as text gives an empty result. The rows are not in ascending order, which rules
// out a binary search by id.
constexpr DialogResource kKesselDialogs[] = {
  {18007, L"Clean Up Solutions", 281, 187, kCleanupItems},
  {18009, L"Model", 314, 164, kModelListItems},
  {18102, L"", 171, 30, kContextItems},
  {18114, L"Set Material Override", 264, 99, kMaterialOverrideDlgItems},
  {18115, L"Sweep Along Vector", 191, 51, kSweepAlongVectorItems},
  {18116, L"Create 2D Design", 191, 86, kCreate2DDesignItems},
  {18117, L"Set Material Override", 264, 97, kMaterialOverridePageItems},
  {18118, L"Background", 200, 30, kBackgroundPageItems},
  {18120, L"Temperature of Objects", 314, 206, kTemperatureItems},
  {18011, L"Select By Name", 164, 49, kSelectByNameItems},
  {18012, L"Select Variations", 264, 154, kSelectVariationsItems},
  {18057, L"Quick Report", 187, 93, kQuickReportItems},
  {18065, L"Additional mesh refinements", 252, 118, kMeshLinkItems},
  {18078, L"Edit Sweep", 390, 358, kEditSweepItems},
  {18122, L"Adaptive Convergence", 208, 100, kAdaptiveConvergenceItems},
  {18121, L"Expression Cache", 284, 190, kExpressionCacheItems},
  {18059, L"Reorder Matrix", 199, 179, kReorderMatrixItems},
  {18060, L"Group Name", 199, 155, kReorderMatrixPageItems},
  {18066, L"Select Sweep Point", 256, 184, kSelectSweepPointItems},
  {18085, L"Mesh Statistics", 314, 197, kMeshStatisticsItems},
  {18000, L"", 282, 212, kWrapperItems},
  {18001, L"Defaults", 280, 154, kDefaultsPageItems},
  {18002, L"Visualization Options", 291, 221, kVisOptionsItems},
  {18003, L"Reprioritize Boundaries", 273, 194, kReprioritizeItems},
  {18004, L"List Boundaries", 335, 199, kListBoundariesItems},
  {18005, L"Reassign Boundary", 170, 124, kReassignItems},
  {18071, L"Set Default Boundary/Excitation Base Name", 297, 204, kDefaultBaseNameItems},
  {18038, L"Export THALM Transfer File", 280, 257, kThalmItems},
  {18006, L"Circuit Model Preview", 229, 199, kCircuitPreviewItems},
  {18008, L"Export Circuit", 254, 286, kExportCircuitItems},
  {31002, L"GDSII Export", 243, 214, kGDSIIExportItems},
};

// The commands stand between a first row with the title "Model" and no command id, and a last row
// with neither id nor text; new commands belong between these two. Ids 52007 and 52008 also key
// the status-bar prompts in kKesselStrings, so renumbering a command means changing its prompt row
// too.
constexpr MenuItemResource kModelMenuItems[] = {
  {0, L"Model", true},
  {52007, L"&List..."},
  {52008, L"&Assign Material..."},
  {0, nullptr, false, true},
};
// The row with no id and no text in the middle sets "By Name..." apart from the four "All"
// commands. Ids 52000 to 52004 have no rows in kKesselStrings, so looking up a prompt for them
// yields the empty text.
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
// The ids here name whole menus and are unrelated to the command ids inside them: 18016 selects
// the menu, 52007 one of its commands. An item array that is not listed here cannot be reached
// through g_KesselResources.
constexpr MenuResource kKesselMenus[] = {
  {18015, kVisSelectMenuItems},
  {18016, kModelMenuItems},
};
// clang-format on

}  // namespace

// Constant-initialised, so the entry point can link the library before any
// constructor of the library has run.
constinit const CResourceModule g_KesselResources{"kessel", kKesselStrings, kKesselDialogs, kKesselMenus};
