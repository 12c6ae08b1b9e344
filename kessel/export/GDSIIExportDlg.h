// GDSIIExportDlg: the modal dialog in which the user confirms a GDSII export
// of a 3-D design. It lists the layers found in the model (name, GDSII layer
// number, elevation, include flag), reads layer numbers from a ".layermap"
// file, chooses between an unlimited and a limited vertex count per polygon
// and takes the arc tolerance.
//
//   GDSIILayerList layers = ...;                 // the export's own layers
//   GDSIIExportDlg dlg(nullptr, &layers);
//   dlg.SetSettings(settings);
//   if (dlg.DoModal() == IDOK) settings = dlg.GetSettings();
//
// Layer numbers and include flags are edited on the layers themselves (at
// once, whether the dialog ends with OK or Cancel); the radio buttons and the
// two edits change only the dialog's copy of the settings. On OK the arc
// tolerance must be a length ("1um", "2*0.1mm") or a plain number, in metres,
// not below 0, and the vertex limit a plain number not below 100; a refused
// text shows why and keeps the dialog open.
//
// A layer-map file holds one layer per line: a whole number (the GDSII layer
// number, 1 to 32766) and a layer name, matched without regard to case;
// anything after the name is ignored, blank lines are skipped, a later line
// for the same layer wins and a name no layer has is ignored. A file with a
// line that does not read that way (no number, a number out of range, no
// name, binary content) is refused as a whole: the message names each bad
// line and no layer changes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/mfc/Dialog.h"
#include "host/mfc/QuorraGrid.h"
#include "host/plinth/AString.h"
#include "host/plinth/FloatValue.h"
#include "kessel/export/GDSIIExporter.h"

// One layer of a GDSII export: faces at one elevation.
struct GDSIILayer {
  AString m_Name;                                  // "Layer_%d" with the ordinal
  std::int32_t m_Number = 0;                       // GDSII layer number
  double m_Elevation = 0;                          // in the model's length unit
  bool m_Include = true;                           // written or not
  geom::PolygonWithHolesCollection m_Polygons;     // the faces, in metres
};
using GDSIILayerList = std::vector<std::unique_ptr<GDSIILayer>>;

// What the export dialog edits.
struct GDSIIExportSettings {
  GDSIILayerMap m_LayerMap;
  AString m_LayerMapFile;                          // the last layer-map file read
  std::int32_t m_VertexLimit = 200;
  bool m_Limited = false;
  FloatValue m_ArcTolerance = FloatValue(0.0, Units::kLengthNoName);
  // The limit in force: the vertex limit when limited, else 0 (unlimited).
  std::int32_t GetVertexLimitInForce() const { return m_Limited ? m_VertexLimit : 0; }
};

// Range flags of CheckValueText.
enum : int { k_CheckMin = 1, k_CheckAboveMin = 2, k_CheckMax = 4, k_CheckBelowMax = 8 };

// Checks a number with an optional unit of kind `unitKind` (Units::UnitType),
// or a constant expression, against the range the flags ask for (the bounds
// in SI; an end is inside unless its flag excludes it). A bare number or a
// plain expression is in the kind's default unit ("10" and "5*2" are 10 mm
// for a length); a unit of another kind is unreadable ("2GHz" is no length,
// and no plain number either). On failure shows why (text unreadable / value
// out of range) in an error box and answers false.
bool CheckValueText(const AString& text, bool complex, int unitKind, int rangeFlags, double minimum, double maximum);

// ---- Value-text helpers of edit boxes. The dialog uses CheckValueText; the
// others serve dialogs whose members are FloatValues. Every refusal shows why
// in a box on top of other windows and stops the data exchange.

// The host's unit type whose values no edit box takes.
inline constexpr int k_UnitTypeNotEditable = 163;
// Loading: the value's number in `numberFormat`, then its unit. Saving, only
// while the edit is enabled (at most 199 characters are read): the text
// becomes the value. Refused, the value unchanged: a value of unit type 163,
// a text that is no value, or one of another unit kind.
void DDX_FloatValue(CDataExchange* dx, int id, FloatValue& value, const AString& numberFormat = AString(L"%g"));
// Saving only: a value below `minimum` or above `maximum` (compared in SI) is
// refused, the bounds named in the message ("%-g" texts), with a warning.
void DDV_FloatValueRange(CDataExchange* dx, const FloatValue& value, const FloatValue& minimum,
                         const FloatValue& maximum);
// Loading writes `text`; saving, only while the edit is enabled (at most 199
// characters read), keeps the edit's text when CheckValueText passes it and
// refuses it otherwise (`text` unchanged).
void DDX_ValueText(CDataExchange* dx, int id, AString& text, bool complex, int unitKind, int rangeFlags,
                   double minimum, double maximum);
// "%-g" texts: a FloatValue's number in its unit followed by the unit, and a
// plain number.
AString FloatValueText(const FloatValue& value);
AString NumberText(double number);
// Writes a grid row from one layer-map entry: the name (column 0), the number
// ("%d", column 1) and the include flag (check box, column 3).
void FillLayerMapRow(CQuorraGrid& grid, long row, const AString& name, const GDSIILayerInfo& info);

// Reads a layer-map file into `numbers` (layer name, case ignored -> number,
// later lines win). False with `error` naming the file and the bad lines, or
// the system's reason the file could not be read ("The layermap file
// /maps/a.layermap cannot be read (No such file or directory)."); `numbers`
// is then empty.
bool ReadLayerMapFile(const AString& path, GDSIILayerMap& numbers, AString& error);

class GDSIIExportDlg : public CDialog {
public:
  static constexpr unsigned IDD = 31002;
  enum : int {
    IDC_LAYER_GRID = 31001,
    IDC_UNLIMITED = 31003,
    IDC_LIMITED = 31004,
    IDC_VERTEX_LIMIT = 31005,
    IDC_ARC_TOLERANCE_LABEL = 31006,
    IDC_ARC_TOLERANCE = 31007,
    IDC_LAYER_MAP = 31008,
  };
  // The grid's columns.
  enum : int { k_NameColumn = 0, k_NumberColumn = 1, k_ElevationColumn = 2, k_IncludeColumn = 3 };

  GDSIIExportDlg();
  GDSIIExportDlg(CWnd* parent, GDSIILayerList* layers);

  // A copy of the settings; the arc tolerance text becomes its value ("%g"
  // with its unit).
  void SetSettings(const GDSIIExportSettings& settings);
  const GDSIIExportSettings& GetSettings() const { return m_Settings; }
  const AString& GetArcToleranceText() const { return m_ArcTolerance; }

  int OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;

  // Handlers (public so a host can route to them as the message map does).
  void OnUnlimited();
  void OnLimited();
  void OnLayerMap();
  void OnCellChanged(long row, long column);

  static const AString k_LayerNumberMessage;

private:
  void MapHandlers();
  void FillRow(long row, const GDSIILayer& layer);
  GDSIILayer* FindLayer(const AString& name) const;

  CQuorraGrid m_Grid;
  GDSIIExportSettings m_Settings;
  GDSIILayerList* m_Layers = nullptr;
  AString m_ArcTolerance;
};
