#pragma once
// The six patient records as the converter starts them for every patient:
// fixed time blocks, unknown years and targets, no second and third meter.
#include "VelKjfFile/KjfPatient.h"
#include "VelKjfFormat/StreamEntries.h"

namespace VelKjfConv {

VelKjfFormat::PatientRecords ConverterPatientHeader();

// A patient with that header and empty "Logbook" and "Visits" streams (and
// "Measurement" when asked); the streams the older program had nothing for
// are absent.
VelKjfFile::KjfPatient ConverterPatient(bool withMeasurements);

} // namespace VelKjfConv
