#pragma once
// The menu sources of a satellite bundle are read by VelUtilities, which the
// report modules' context menus share.
#include "VelUtilities/MenuResource.h"
