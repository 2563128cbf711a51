// The constant engine function table of the library.
#pragma once

#include "PmHtmleEdgeSubApi.h"

namespace edgesub {
const PmEngineFunctionTable* EngineTable();
}
