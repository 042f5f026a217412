#pragma once
// The control library's identifiers as VelUtilities' clients see them: the
// class ids, dispatch and event interface ids and dispatch ids of every
// control (PelControlsLib::CLSID_PelPush, PelControlsLib::PelFrameDisp, ...)
// and the type library's enumerations. Only constants: the controls are
// created by class id and driven through their dispatch interfaces.
#include "PelControls/PelControlsIds.h"
#include "PelControls/PelControlsLib.h"
