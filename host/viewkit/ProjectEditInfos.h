// Change records of project-level edits that designs read after a command.
//
// PasteCommandInfo (kind 33500): a paste into the project; its flag says
// whether project variables came with it.
// ProjectPropertyEditCommandInfo: the new values of project variables that
// an edit is about to set (read before the edit, to warn the user).
#pragma once

#include <memory>

#include "host/plinth/VariableValues.h"
#include "host/viewkit/QuorraCommandInfo.h"

class PasteCommandInfo : public QuorraCommandInfo {
public:
  static constexpr int k_Kind = 33500;
  explicit PasteCommandInfo(bool paste = true) : QuorraCommandInfo(1, 0), m_Paste(paste) {}
  bool GetPasteFlag() const { return m_Paste; }
  std::unique_ptr<QuorraCommandInfo> CloneInfo() const override {
    return std::unique_ptr<QuorraCommandInfo>(new PasteCommandInfo(*this));
  }

protected:
  PasteCommandInfo(const PasteCommandInfo&) = default;

private:
  bool m_Paste;
};

class ProjectPropertyEditCommandInfo : public QuorraCommandInfo {
public:
  explicit ProjectPropertyEditCommandInfo(VariableValues values = {}) : QuorraCommandInfo(1, 0), m_Values(std::move(values)) {}
  const VariableValues& GetVariableValues() const { return m_Values; }
  std::unique_ptr<QuorraCommandInfo> CloneInfo() const override {
    return std::unique_ptr<QuorraCommandInfo>(new ProjectPropertyEditCommandInfo(*this));
  }

protected:
  ProjectPropertyEditCommandInfo(const ProjectPropertyEditCommandInfo&) = default;

private:
  VariableValues m_Values;
};
