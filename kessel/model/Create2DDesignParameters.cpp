#include "kessel/model/Create2DDesignParameters.h"

AString CCreate2DDesignParameters::GetPlaneString(int plane) {
  switch (plane) {
    case 1: return L"YZ";
    case 2: return L"ZX";
    default: return L"XY";
  }
}

int CCreate2DDesignParameters::GetPlaneFromString(const AString& text) {
  if (text.CompareNoCase(L"YZ") == 0) return 1;
  if (text.CompareNoCase(L"ZX") == 0) return 2;
  return 0;
}

io::ReadError CCreate2DDesignParameters::DoDataExchange(io::CBlock& block, bool reading) {
  RecordError(io::k_Read);
  AString section = GetPlaneString(m_SectionPlane);
  AString mode = GetPlaneString(m_TargetDesignPlane);
  AString cs = m_CoordinateSystem;
  io::ReadError recorded = io::k_Read;
  if (io::ReadError r = io::DoDataExchange(block, reading, L"CoordinateSystem", cs); r != io::k_Read) recorded = r;
  if (io::ReadError r = io::DoDataExchange(block, reading, L"SectionPlane", section); r != io::k_Read) recorded = r;
  // Not recorded: blocks without a mode read as before and keep the mode.
  io::DoDataExchange(block, reading, L"2DGeometryMode", mode);
  if (reading) {
    // All or nothing: a block with a key missing or damaged leaves the
    // parameters as they were (not half of an old and half of a new choice).
    if (recorded != io::k_Read) {
      RecordError(recorded);
      return recorded;
    }
    m_CoordinateSystem = cs;
    m_SectionPlane = GetPlaneFromString(section);
    m_TargetDesignPlane = GetPlaneFromString(mode);
  }
  RecordError(recorded);
  return recorded;
}
