#pragma once
// How a meter connection's worker creates the meter object: CoMeter by class
// id (in-process server, handler or local server), put in the running state
// and asked for IConnection. Tests put a factory of their own in its place,
// for instance one that records on which thread each meter call runs.
#include "VelMeter/MeterInterfaces.h"

#include <functional>

using MeterFactory = std::function<HRESULT(VELMETERLib::IConnection** meter)>;

// Creates the meter object through the factory in use; the caller owns *meter.
HRESULT CreateMeterObject(VELMETERLib::IConnection** meter);
// Replaces the factory for the whole process; null brings back CoMeter.
void SetMeterFactory(MeterFactory factory);
