/*
 * Builds the input of the exchange-file tests by two routes. Sample patients, codes and units are
 * made in memory; a test gives them to the file writer, or turns them into stream bytes with
 * Encode, may shorten those with Cut, and has WriteRawFile store them under names of its choice.
 * Because both routes start from the same samples, a test can check what is read back against a
 * sample built again from the same number.
 */
#pragma once
// Patients for exchange-file tests, with every stream filled and values that
// differ from patient to patient, and raw compound files built from named
// streams for files the writer would never make.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "VelKjfFile/KjfPatient.h"
#include "VelKjfFormat/ByteIo.h"
#include "platform/storage/CompoundFileWriter.h"

namespace VelKjfFile::testing {

using namespace VelKjfFormat;

// A patient whose every stream holds entries; `n` varies the values.
inline KjfPatient SamplePatient(int n)
{
    // Keep n between 1 and 9: the dates append it as their last digit, so 1 gives 19700101, while
    // 10 would give nine digits. It also serves as a list size below, where a negative value would
    // turn into a huge one.
    const std::string tag = std::to_string(n);
    KjfPatient p;
    p.patient.data1.m_szPID = "PID-" + tag;
    p.patient.data1.m_szDOB = "1970010" + tag;
    p.patient.data1.m_szLastName = "M\u00fcller " + tag;
    p.patient.data1.m_szFirstName = "J\u00fcrgen";
    p.patient.data1.m_fLow = 70.0F;
    p.patient.data1.m_fHigh = 180.0F + static_cast<float>(n);
    p.patient.data2.m_szCity = "K\u00f6ln";
    p.patient.data2.m_szPostal = "5066" + tag;
    p.patient.data3.m_szMeterName1 = "Meter " + tag;
    p.patient.data4.m_szStaIncName = "Insurer " + tag;
    p.patient.data5.m_szBBFrom = "060000";
    p.patient.data5.m_szNightTo = "055959";
    p.patient.data6.m_fHbA1c = 6.5F + static_cast<float>(n);

    // Patient 1 gets four entries and patient 3 gets six, so the lists differ in length too.
    // Nothing assigns the logbook first, so a default KjfPatient has to hold one already.
    p.logbook->resize(3 + static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < p.logbook->size(); ++i) {
        auto& e = (*p.logbook)[i];
        e.m_szDate = "2026121" + tag;
        e.m_szTime = "0815" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        e.m_fBG = 100.0F + static_cast<float>(i);
        // Slot 1 stays zero here and in the types below, between two filled slots, so a value that
        // moves to another slot shows up.
        e.m_fInsulin = {4.0F, 0.0F, 2.5F};
        e.m_lInsType = {2001, 0, 2024};
        e.m_lEvent = {3012, 3009, 0, 0};
        e.m_lFlags = 0x84;
    }
    MeasurementEntry meas;
    meas.record.m_dwMID = 1002;
    meas.record.m_szDate = "20261214";
    meas.record.m_fValue = 0.5F * static_cast<float>(n);
    meas.comment = "ketones " + tag;
    p.measurements = {meas, meas};
    (*p.measurements)[1].record.m_dwMID = 1003;

    TherapyEntry therapy;
    therapy.record.m_szDate = "20261214";
    therapy.record.m_lInsType = {2001, 2022, 0};
    // Marks the slots that have a description: 1 for the two texts below, 0 for the empty third.
    therapy.record.m_pszInsDesc = {1, 1, 0};
    therapy.insulinDescriptions = {"Regular", "Glargine " + tag, ""};
    therapy.injections = {"abdomen", "", "thigh"};
    therapy.comment = "therapy " + tag;
    p.therapies = {therapy};

    TherapyPlanEntry plan;
    plan.record.m_szDate = "20261214";
    plan.record.m_fInsulin[0] = {4, 0, 6, 0, 8, 0, 0, 0};
    plan.record.m_fInsulin[2] = {0, 0, 0, 0, 0, 0, 12, static_cast<float>(n)};
    plan.comment = "plan " + tag;
    p.therapyPlans = {plan};

    tagNOTE note;
    note.m_szDate = "20261201";
    note.m_szText = "note " + tag;
    p.notes = {note};
    tagVISIT visit;
    visit.m_szDate = "20261130";
    visit.m_lUID = n;
    p.visits = {visit, visit};

    BasalRateEntry basal;
    basal.record.m_szPPID = "PUMP" + tag;
    basal.record.m_fBHD[23] = 0.75F;
    basal.comment = "basal";
    p.basalRates = {basal};

    EducationEntry education;
    education.record.m_dwEduType = 7;
    education.duration = "2 days";
    education.organizer = "Clinic " + tag;
    education.comment = "education";
    p.educations = {education};

    MedicationEntry medication;
    medication.record.m_dwTCID = 11;
    medication.comment = "medication";
    medication.items.resize(2);
    medication.items[1].m_szUnit = "mg";
    medication.items[1].m_fDose[7] = 500.0F;
    // Must equal the number of items, since a reader goes by this count to know how many follow.
    medication.record.m_nDataCount = 2;
    p.medications = {medication, MedicationEntry{}};

    ComplicationEntry complication;
    complication.items.resize(static_cast<std::size_t>(n));
    // Count and list grow together with n, so patient 3 has three items.
    complication.record.m_nDataCount = n;
    complication.comment = "complication";
    p.complications = {complication};

    QualityOfLifeEntry qol;
    qol.record.m_sCigarettes = static_cast<std::int16_t>(n);
    qol.comment = "quality";
    p.qualityOfLife = {qol};
    return p;
}

inline std::vector<tagCODINGENTRY> SampleCoding()
{
    return {{1000001, 163, 1, 26, 4, "Private Ketones"}, {1000002, 163, 1, 27, 4, "Private HBA1C"}};
}

inline std::vector<tagUNITRANGEENTRY> SampleUnits()
{
    tagUNITRANGEENTRY ketones;
    ketones.m_dwMID = 1000001;
    ketones.m_szMeasText = "Private Ketones";
    ketones.m_szQual = {"None", "Negative", "Trace", "Small", "Moderate", "Large", "", ""};
    tagUNITRANGEENTRY hba1c;
    hba1c.m_dwMID = 1000002;
    hba1c.m_szMeasText = "Private HBA1C";
    hba1c.m_szUnit[0] = "%";
    hba1c.m_szFormat[0] = "99.9";
    return {ketones, hba1c};
}

// The bytes the codec writes for the entries.
template <class Entry>
std::vector<std::uint8_t> Encode(const std::vector<Entry>& entries)
{
    // Adds neither a count nor a separator of its own, so an empty list gives an empty stream.
    MemorySink sink;
    for (const auto& e : entries)
        WriteEntry(sink, e);
    return sink.Bytes();
}

// One stream of a raw file by its path from the root: "Coding" or "1/Logbook".
struct RawStream {
    std::string path;
    std::vector<std::uint8_t> bytes;
};

// Writes a compound file holding exactly the streams given, creating each
// storage on the way the first time a path names it.
inline void WriteRawFile(const std::string& file, const std::vector<RawStream>& streams,
                         const std::vector<std::string>& emptyStorages = {})
{
    using namespace platform::storage;
    CompoundFileWriter writer;
    // ASSERT leaves only this function, so after a failure the calling test runs on with an
    // unfinished file.
    ASSERT_EQ(writer.Create(file), S_OK);
    std::vector<std::pair<std::string, StorageWriter>> storages;
    auto storageFor = [&](const std::string& name) -> StorageWriter& {
        for (auto& [n, s] : storages)
            if (n == name)
                return s;
        StorageWriter s;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda has to
        // return a reference.
        EXPECT_EQ(writer.Root().CreateStorage(name, s), S_OK) << name;
        return storages.emplace_back(name, s).second;
    };
    for (const auto& name : emptyStorages)
        storageFor(name);
    for (const auto& stream : streams) {
        const auto slash = stream.path.find('/');
        // Takes a copy, because a reference from storageFor would dangle once a new storage makes
        // the vector grow.
        StorageWriter parent =
            slash == std::string::npos ? writer.Root() : storageFor(stream.path.substr(0, slash));
        StreamWriter out;
        // Without a slash, npos + 1 wraps to 0 and the whole path is the name; "1/Logbook" gives
        // slash 1 and the name "Logbook".
        ASSERT_EQ(parent.CreateStream(stream.path.substr(slash + 1), out), S_OK) << stream.path;
        ASSERT_EQ(out.Write(stream.bytes.data(), stream.bytes.size()), S_OK);
        ASSERT_EQ(out.Close(), S_OK);
    }
    ASSERT_EQ(writer.Close(), S_OK);
}

// Raw streams of one patient storage: "Patient", "Logbook", "Measurement",
// "Therapy" and "Medication" of the patient, as the writer would encode them.
inline std::vector<RawStream> RawPatient(const std::string& storage, const KjfPatient& p)
{
    // Dereferences the four optional sections, so the patient must have them all.
    return {{storage + "/Patient", Encode(std::vector{p.patient})},
            {storage + "/Logbook", Encode(*p.logbook)},
            {storage + "/Measurement", Encode(*p.measurements)},
            {storage + "/Therapy", Encode(*p.therapies)},
            {storage + "/Medication", Encode(*p.medications)}};
}

// The bytes cut to their first `keep`.
inline std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t keep)
{
    // A `keep` beyond the size would add zero bytes instead of cutting.
    bytes.resize(keep);
    return bytes;
}

} // namespace VelKjfFile::testing
