/*
 * Gives the results folder its text and icon from resources and its place among the tree items
 * from the solution module.
 */
#include "kessel/solution/SolutionFolder.h"

#include "kessel/KesselInit.h"
#include "kessel/solution/SolutionModule.h"

// The order number is read once, here, so a later change in the module does not reach an existing
// folder. A null module gives 0.
CSolutionFolder::CSolutionFolder(CSolutionModule* module, CSolutionCmdTarget* target, IDesignInstance* instance)
    : CItemBase(instance, 0), m_Target(target), m_OrderNumber(module ? module->GetResultsFolderOrderNum() : 0) {}

CSolutionFolder::~CSolutionFolder() = default;

AString CSolutionFolder::GetItemText() const { return LoadEMString(18051); }

HICON CSolutionFolder::GetItemIcon() const { return AfxLoadIcon(18014); }
