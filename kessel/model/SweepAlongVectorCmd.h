// CSweepAlongVectorCmd: sweeps every sheet of a 3-D design along the z axis
// by a length, turning the sheets pasted from a 2-D design into solids
// (script "SweepAlongVector", no arguments; undo text "Sweep Along Vector").
//
//   auto cmd = std::make_unique<CSweepAlongVectorCmd>(Value(L"1.6mm", 90), instance);
//   CUndoManager adapter;                              // kernel undo into the command
//   IUndoManager* previous = geometry->SetUndoManager(&adapter);
//   adapter.SetCommand(cmd.get());
//   design->ExecCommand(std::move(cmd));
//   geometry->SetUndoManager(previous);
//
// EMDesignBase::Paste2DXYDesignDataInto3D does exactly this after the paste.
// Every part but the region is swept, with draft angle 0; the kernel checks
// the parameters (a zero length is its to refuse) and reports parts it
// cannot sweep. The command itself always succeeds.
#pragma once

#include <vector>

#include "host/plinth/Value.h"
#include "host/viewkit/QuorraCommand.h"

class IDesignInstance;

class CSweepAlongVectorCmd : public QuorraCommand {
public:
  // `instance` (not owned): the 3-D design instance whose parts are swept.
  CSweepAlongVectorCmd(const Value& sweep, IDesignInstance* instance);
  CSweepAlongVectorCmd(const CSweepAlongVectorCmd& other);
  CSweepAlongVectorCmd& operator=(const CSweepAlongVectorCmd& other);

  bool DoIt() override;
  AString GetUndoString() const override { return L"Sweep Along Vector"; }
  AString GetScriptCommand() const override { return L"SweepAlongVector"; }
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override {}

  const Value& GetSweep() const { return m_Sweep; }

private:
  IDesignInstance* m_Instance;
  Value m_Sweep;
};
