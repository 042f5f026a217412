#pragma once
// The legend object types that chart elements report to their chart window.
#include "VelGridReports/VelGridReports.h"

using VELGRIDREPORTSLib::_E_LEGEND_OBJECT;
