#include "host/plinth/Units.h"
#include "host/plinth/Value.h"

bool Units::InitializeUnits(IQuorraApplication* app) { return app != nullptr; }
bool Value::InitializeValues(IQuorraApplication* app) { return app != nullptr; }
