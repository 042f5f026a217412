#pragma once
// One patient's content of an exchange file as plain codec records: the six
// patient records and the entries of the eleven other patient streams, and
// the whole file with its root streams. A stream held as std::nullopt is
// absent from the storage (the converter writes only some of them); an empty
// vector is a stream without entries, as the filter writes the ones it has no
// data for.
#include <optional>
#include <vector>

#include "VelKjfFormat/Records.h"
#include "VelKjfFormat/StreamEntries.h"

namespace VelKjfFile {

template <class Entry>
using KjfStream = std::optional<std::vector<Entry>>;

struct KjfPatient {
    VelKjfFormat::PatientRecords patient;
    KjfStream<VelKjfFormat::tagLOGBOOKENTRYX> logbook{std::in_place};
    KjfStream<VelKjfFormat::MeasurementEntry> measurements{std::in_place};
    KjfStream<VelKjfFormat::TherapyEntry> therapies{std::in_place};
    KjfStream<VelKjfFormat::TherapyPlanEntry> therapyPlans{std::in_place};
    KjfStream<VelKjfFormat::tagNOTE> notes{std::in_place};
    KjfStream<VelKjfFormat::tagVISIT> visits{std::in_place};
    KjfStream<VelKjfFormat::BasalRateEntry> basalRates{std::in_place};
    KjfStream<VelKjfFormat::EducationEntry> educations{std::in_place};
    KjfStream<VelKjfFormat::MedicationEntry> medications{std::in_place};
    KjfStream<VelKjfFormat::ComplicationEntry> complications{std::in_place};
    KjfStream<VelKjfFormat::QualityOfLifeEntry> qualityOfLife{std::in_place};
    bool operator==(const KjfPatient&) const = default;
};

// A whole file: patients[0] is storage "1", patients[1] storage "2", ...
struct KjfFile {
    KjfStream<VelKjfFormat::tagCODINGENTRY> coding{std::in_place};
    KjfStream<VelKjfFormat::tagUNITRANGEENTRY> units{std::in_place};
    std::vector<KjfPatient> patients;
    bool operator==(const KjfFile&) const = default;
};

} // namespace VelKjfFile
