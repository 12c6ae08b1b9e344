/*
 * Supplies the base one-argument SetDefinition, which only reports an assertion failure.
 */
#include "host/postplinth/ReportContext.h"

#include "host/plinth/Assert.h"

void IContextSubDialog::SetDefinition(const DesignSolutionDefinition&) {
  static bool silenced = false;
  ProcessAssertFailure_G("reportsetupui IContextSubDialog.h", 73, "0", &silenced);
}
