#pragma once
// Whole entries of the patient streams: a record with the text blocks and
// items that follow it, written to a sink and read from a source. Reading
// returns false when the stream ends before the next record's fixed part
// (a trailing partial record is ignored); an entry whose text blocks or
// items are cut short throws FormatError E_IMX_FORMAT.
#include "VelKjfFormat/ByteIo.h"
#include "VelKjfFormat/Records.h"

#include <array>
#include <string>
#include <vector>

namespace VelKjfFormat {

inline constexpr std::size_t kCommentBlockSize = 81;
inline constexpr std::size_t kDurationBlockSize = 21;
inline constexpr std::size_t kOrganizerBlockSize = 81;

struct MeasurementEntry {
    tagMEASENTRY record;
    std::string comment;
    bool operator==(const MeasurementEntry&) const = default;
};

struct TherapyEntry {
    tagTHERAPYENTRY record;
    std::array<std::string, 3> insulinDescriptions;
    std::array<std::string, 3> injections;
    std::string comment;
    bool operator==(const TherapyEntry&) const = default;
};

struct TherapyPlanEntry {
    tagTHERAPYPLANENTRY record;
    std::string comment;
    bool operator==(const TherapyPlanEntry&) const = default;
};

struct BasalRateEntry {
    tagBASALRATEENTRY record;
    std::string comment;
    bool operator==(const BasalRateEntry&) const = default;
};

struct EducationEntry {
    tagEDUCATN record;
    std::string duration;
    std::string organizer;
    std::string comment;
    bool operator==(const EducationEntry&) const = default;
};

// The record's m_nDataCount is written as items.size().
struct MedicationEntry {
    tagMEDICATN record;
    std::string comment;
    std::vector<tagMEDIDATA> items;
    bool operator==(const MedicationEntry&) const = default;
};

// The record's m_nDataCount is written as items.size().
struct ComplicationEntry {
    tagCOMPLIC record;
    std::string comment;
    std::vector<tagCOMPLICDATA> items;
    bool operator==(const ComplicationEntry&) const = default;
};

struct QualityOfLifeEntry {
    tagQOL record;
    std::string comment;
    bool operator==(const QualityOfLifeEntry&) const = default;
};

// The "Patient" stream's six records, scrambled in the file.
struct PatientRecords {
    tagPATIENTDATA1 data1;
    tagPATIENTDATA2 data2;
    tagPATIENTDATA3 data3;
    tagPATIENTDATA4 data4;
    tagPATIENTDATA5 data5;
    tagPATIENTDATA6 data6;
    bool operator==(const PatientRecords&) const = default;
};

// Plain records: "Coding", "Units", "Logbook", "Note", "Visits".
template <class R>
void WriteEntry(ByteSink& sink, const R& record);
template <class R>
bool ReadEntry(ByteSource& source, R& record);

void WriteEntry(ByteSink& sink, const MeasurementEntry& entry);
void WriteEntry(ByteSink& sink, const TherapyEntry& entry);
void WriteEntry(ByteSink& sink, const TherapyPlanEntry& entry);
void WriteEntry(ByteSink& sink, const BasalRateEntry& entry);
void WriteEntry(ByteSink& sink, const EducationEntry& entry);
void WriteEntry(ByteSink& sink, const MedicationEntry& entry);
void WriteEntry(ByteSink& sink, const ComplicationEntry& entry);
void WriteEntry(ByteSink& sink, const QualityOfLifeEntry& entry);
void WriteEntry(ByteSink& sink, const PatientRecords& entry);

bool ReadEntry(ByteSource& source, MeasurementEntry& entry);
bool ReadEntry(ByteSource& source, TherapyEntry& entry);
bool ReadEntry(ByteSource& source, TherapyPlanEntry& entry);
bool ReadEntry(ByteSource& source, BasalRateEntry& entry);
bool ReadEntry(ByteSource& source, EducationEntry& entry);
bool ReadEntry(ByteSource& source, MedicationEntry& entry);
bool ReadEntry(ByteSource& source, ComplicationEntry& entry);
bool ReadEntry(ByteSource& source, QualityOfLifeEntry& entry);
bool ReadEntry(ByteSource& source, PatientRecords& entry);

} // namespace VelKjfFormat
