#pragma once
// The six patient records as the converter starts them for every patient:
// fixed time blocks, unknown years and targets, no second and third meter.
#include "VelKjfFormat/StreamEntries.h"

namespace VelKjfConv {

VelKjfFormat::PatientRecords ConverterPatientHeader();

} // namespace VelKjfConv
