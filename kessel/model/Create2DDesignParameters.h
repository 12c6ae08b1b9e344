// CCreate2DDesignParameters: what the "Create 2D Design" choice holds: the
// coordinate system of the source 3-D model, the plane of it that sections
// the model, and the plane of the new 2-D design (its 2-D geometry mode).
// Stored and scripted as the block "Parameters":
//
//   CoordinateSystem='RelativeCS1'
//   SectionPlane='ZX'
//   2DGeometryMode='XY'
//
//   CCreate2DDesignParameters p;
//   p.SetCoordinateSystem(L"Global");
//   p.SetSectionPlane(ICoordinateSystem::ZX);
//   p.SetTargetDesignPlane(ICoordinateSystem::XY);   // 2: "About Z"
//
// Planes are 0 "XY", 1 "YZ", 2 "ZX"; as a 2-D geometry mode 0 is "XY" and 2
// "About Z". A plane text that names no plane reads as "XY" (0).
#pragma once

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"

class CCreate2DDesignParameters : public io::CStreamio_block_object {
public:
  CCreate2DDesignParameters() = default;
  CCreate2DDesignParameters(const CCreate2DDesignParameters&) = default;
  CCreate2DDesignParameters& operator=(const CCreate2DDesignParameters&) = default;

  // 1 "YZ", 2 "ZX", anything else "XY".
  static AString GetPlaneString(int plane);
  // "YZ" 1 and "ZX" 2 without regard to case; any other text 0.
  static int GetPlaneFromString(const AString& text);

  AString GetItemName() const override { return L"Parameters"; }
  // "CoordinateSystem", "SectionPlane", "2DGeometryMode" in this order.
  // Reading: a missing or unreadable "CoordinateSystem" or "SectionPlane" is
  // recorded (GetLastReadError) and answered, and the object keeps all it
  // had; a missing "2DGeometryMode" keeps the mode the object had, and is no
  // error.
  io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

  void SetCoordinateSystem(const AString& name) { m_CoordinateSystem = name; }
  const AString& GetCoordinateSystem() const { return m_CoordinateSystem; }
  void SetSectionPlane(int plane) { m_SectionPlane = plane; }
  int GetSectionPlane() const { return m_SectionPlane; }
  void SetTargetDesignPlane(int plane) { m_TargetDesignPlane = plane; }
  int GetTargetDesignPlane() const { return m_TargetDesignPlane; }

private:
  AString m_CoordinateSystem;
  int m_SectionPlane = 0;
  int m_TargetDesignPlane = 0;
};
