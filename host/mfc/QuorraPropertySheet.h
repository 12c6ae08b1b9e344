// CQuorraPropertySheet: the host's property sheet for product dialogs: a
// CPropertySheet with the header flags of the platform's sheets (Help and
// Apply Now buttons) and a caption from a string id.
//
//   CQuorraPropertySheet sheet(18113);            // "Design Settings"
//   sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;        // no Apply Now button
//   sheet.AddPage(&page);
//   sheet.DoModal();
#pragma once

#include "host/mfc/PropertySheet.h"
#include "host/viewkit/StringLoading.h"

inline constexpr unsigned PSH_HASHELP = 0x00000200;
inline constexpr unsigned PSH_NOAPPLYNOW = 0x00000080;
inline constexpr unsigned PSP_HASHELP = 0x00000020;

class CQuorraPropertySheet : public CPropertySheet {
public:
  explicit CQuorraPropertySheet(unsigned captionID, CWnd* parent = nullptr, unsigned selectPage = 0)
      : CPropertySheet(i18n::LoadAString(captionID), parent, selectPage) {}
  explicit CQuorraPropertySheet(const AString& caption, CWnd* parent = nullptr, unsigned selectPage = 0)
      : CPropertySheet(caption, parent, selectPage) {}

  // The sheet header (its flags: PSH_*), as the platform keeps it.
  struct Header {
    unsigned dwFlags = PSH_HASHELP;
  } m_psh;
  bool HasHelpButton() const { return (m_psh.dwFlags & PSH_HASHELP) != 0; }
  bool HasApplyButton() const { return (m_psh.dwFlags & PSH_NOAPPLYNOW) == 0; }
};
