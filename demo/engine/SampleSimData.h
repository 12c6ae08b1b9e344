// The sample engine's solver input is installed with the library.
#pragma once

#include "kessel/solution/SampleEngineData.h"
