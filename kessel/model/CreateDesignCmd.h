// Commands that make a new design from an existing one.
//
// CCreateDesignCmdBase copies the source design into a block and inserts a
// new EM design of a type into the project; its DoIt changes nothing.
// CCreate2DDesignCmd (script "Create2DDesign", its one argument the
// "Parameters" block) makes a 2-D design from a plane section of a 3-D one:
//
//   CCreate2DDesignParameters p;                 // filled by the Create 2D Design dialog
//   CCreate2DDesignCmd cmd(source3D, L"My 2D design type", p);
//   if (cmd.DoSetupForCreateDesign(L"Create2DDesign"))
//     IDesignInstance* made = cmd.GetTargetDesignInstance();
//
// The new design pastes the copy and sections it (COnSectionPartsCmd); its
// undo history is then cleared, so that its creation cannot be undone in it.
// Nothing is posted on failure: the answer is false and the target null.
#pragma once

#include <vector>

#include "host/plinth/Block.h"
#include "host/viewkit/QuorraCommand.h"
#include "kessel/model/Create2DDesignParameters.h"

class IDesignInstance;

class CCreateDesignCmdBase : public QuorraCommand {
public:
  // `source` (not owned): the instance of the design to copy.
  explicit CCreateDesignCmdBase(IDesignInstance* source);

  // Changes nothing: the work is the derived command's setup.
  bool DoIt() override { return true; }
  AString GetScriptCommand() const override = 0;
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override = 0;

  IDesignInstance* GetSourceDesignInstance() const { return m_Source; }
  // The instance of the design made, or null until one was.
  IDesignInstance* GetTargetDesignInstance() const { return m_Target; }

protected:
  // Copies the source design into `block` and inserts an EM design of the
  // type; false (target null) when either fails.
  virtual bool DoInitialSetupForCreateDesign(const AString& typeName, io::CBlock& block);
  // Lets the new design's modeler finish, then clears the new design's undo
  // and redo history.
  virtual void DoFinalCleanUpForCreateDesign();

  IDesignInstance* m_Source;
  IDesignInstance* m_Target = nullptr;
};

class CCreate2DDesignCmd : public CCreateDesignCmdBase {
public:
  CCreate2DDesignCmd(IDesignInstance* source, const AString& typeName, const CCreate2DDesignParameters& params);

  AString GetScriptCommand() const override { return L"Create2DDesign"; }
  // One argument: the parameters block.
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;
  // Makes the 2-D design: copy, insert, paste and section, finish. `name`
  // names the desktop's internal data-link scope for the run. False when
  // the source cannot be copied or no EM design of the type could be made.
  bool DoSetupForCreateDesign(const AString& name);

  const CCreate2DDesignParameters& GetParameters() const { return m_Params; }

private:
  AString m_TypeName;
  CCreate2DDesignParameters m_Params;
};
