// CCmdTarget: base of objects that handle menu commands (headless MFC).
//
// A menu target answers the commands of the menu items it owns by id. The
// desktop asks OnUpdateCommand whether an item is enabled and OnCommand to run
// it; the base handles nothing.
#pragma once

class CCmdTarget {
public:
  CCmdTarget() = default;
  virtual ~CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;

  // True when the command was handled.
  virtual bool OnCommand(unsigned id) { return false; }
  // Sets `enabled` and answers true when the target knows the command.
  virtual bool OnUpdateCommand(unsigned id, bool& enabled) { return false; }
};
