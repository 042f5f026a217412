/*
 * Reads a legacy database through its COM interfaces and writes it into one new exchange file.
 * RunLorantExport creates the file, has WriteRootStreams put the code tree and unit ranges in
 * first, and then goes through the patient list. PatientRecordsOf fetches a patient's six fixed
 * records, PatientSections gathers the chosen sections in memory, and the writer gets the patient
 * once it is complete. The ProgressBlock is shared: section readers raise its counters, and the
 * run then decides from them which step codes to send. An unreadable section costs that patient
 * alone, while a failed write abandons the file.
 */
#include "LorantExport.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <set>
#include <vector>

#include "LegacyCodecRecords.h"
#include "PatientPart.h"
#include "TellUser.h"
#include "VelKjfFile/KjfFileWriter.h"
#include "WriteFailureMessage.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/ComPtr.h"

namespace VelKjfConv {
namespace {

using platform::com::ComPtr;
using VelKjfFile::KjfPatient;

constexpr std::int32_t kExportFailed = 20;
// Codes whose m_dwPCID equals this have their unit range looked up in WriteRootStreams.
constexpr std::uint32_t kMeasurementKindParent = 163;

// Every code of the tree in tree order: the children of each code, listed
// or visible, before its next sibling. Each list call refills the object's
// result array, so a level is copied before going down.
void CollectCodes(JX::ICoding& coding, ULONG group, std::set<ULONG>& seen, std::vector<JX::tagCODINGENTRY>& out)
{
    // Gathers one level from two listings, then descends. A code enters `seen` when its level is
    // gathered, not when it is visited, so one that is a sibling here and listed again deeper
    // stays at this level. With 5 and 7 listed and 7 and 9 visible, the level is 5, 7, 9 before
    // sorting.
    std::vector<JX::tagCODINGENTRY> children;
    for (const bool visible : {false, true}) {
        JX::tagCODINGENTRY** list = nullptr;
        INT count = 0;
        const HRESULT hr = visible ? coding.GetCodingListVisible(group, FALSE, &list, &count)
                                   : coding.GetCodingList(group, FALSE, &list, &count);
        // A listing that fails or is null is passed over, and the other one still contributes its
        // codes.
        if (FAILED(hr) || list == nullptr) continue;
        // These tests keep the recursion finite: a group that names itself as a child is dropped,
        // and a code met before, in this call or an earlier one, is not followed again.
        for (INT i = 0; i < count; ++i)
            if (list[i] != nullptr && list[i]->m_dwCID != group && seen.insert(list[i]->m_dwCID).second)
                children.push_back(*list[i]);
    }
    // Stable, so codes with equal m_wPosition keep the order of gathering, the plain listing
    // before the visible one.
    std::stable_sort(children.begin(), children.end(),
                     [](const auto& a, const auto& b) { return a.m_wPosition < b.m_wPosition; });
    for (const JX::tagCODINGENTRY& child : children) {
        out.push_back(child);
        CollectCodes(coding, child.m_dwCID, seen, out);
    }
}

// Unit ranges are asked for code by code while the flattened tree is walked, so their order
// follows the tree.
void WriteRootStreams(JX::IComLorantDB& db, VelKjfFile::KjfFileWriter& writer, ProgressBlock& progress)
{
    std::vector<KF::tagCODINGENTRY> codes;
    std::vector<KF::tagUNITRANGEENTRY> units;
    ComPtr<JX::ICoding> coding;
    ComPtr<JX::IUnits> unitObject;
    if (SUCCEEDED(db.CreateCoding(&coding)) && coding) {
        // Without a units object unitObject stays empty, and the test in the loop then leaves the
        // units out while the codes are still collected.
        db.CreateUnits(&unitObject);
        std::vector<JX::tagCODINGENTRY> entries;
        std::set<ULONG> seen;
        CollectCodes(*coding.Get(), 0, seen, entries);
        for (const JX::tagCODINGENTRY& entry : entries) {
            codes.push_back(ToCodec(entry));
            ++progress[kCodingDone];
            // Null again for each code, so a call that succeeds without an answer adds nothing.
            JX::tagUNITRANGEENTRY* unit = nullptr;
            if (entry.m_dwPCID == kMeasurementKindParent && unitObject &&
                SUCCEEDED(unitObject->GetUnit(&unit, entry.m_dwCID)) && unit != nullptr)
                units.push_back(ToCodec(*unit));
        }
    }
    // Both writes run even when no coding object could be made; the writer then gets two empty
    // lists.
    writer.WriteCoding(codes);
    writer.WriteUnits(units);
}

// A patient whose data cannot be read whole: nothing of it is written.
struct UnreadPatient : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One patient's sections as the section flags choose them.
class PatientSections {
public:
    // Keeps raw pointers and references without taking a count, so database, patient, request and
    // progress block must outlive this object. The number fetched here opens the logbook, note and
    // measurement collections; the other collections take the patient object.
    PatientSections(JX::IComLorantDB* db, JX::IPatient* patient, const ExportRequest& request, ProgressBlock& progress)
        : db_(db), patient_(patient), request_(request), progress_(progress)
    {
        patient_->GetID(&id_);
    }

    // The readers are passed as lambdas so that a section the flags leave out is not even read.
    // One flag covers logbook and notes, one the three history sections and one the four therapy
    // sections. An UnreadPatient thrown by a reader leaves `out` half filled, and the caller must
    // then discard it.
    void Collect(KjfPatient& out)
    {
        const std::int32_t flags = request_.sectionFlags;
        const bool logbookAndNotes = flags & kSectionLogbookAndNotes, visits = flags & kSectionVisits;
        const bool measurements = flags & kSectionMeasurements, history = flags & kSectionHistory;
        const bool therapy = flags & kSectionTherapy;
        Choose(out.logbook, logbookAndNotes, [&] { return Logbook(); });
        Choose(out.visits, visits, [&] { return Visits(); });
        Choose(out.notes, logbookAndNotes, [&] { return Notes(); });
        Choose(out.measurements, measurements, [&] { return Measurements(); });
        Choose(out.qualityOfLife, history, [&] { return QualityOfLife(); });
        Choose(out.educations, history, [&] { return Educations(); });
        Choose(out.complications, history, [&] { return Complications(); });
        Choose(out.medications, therapy, [&] { return Medications(); });
        Choose(out.therapies, therapy, [&] { return Therapies(); });
        Choose(out.therapyPlans, therapy, [&] { return TherapyPlans(); });
        Choose(out.basalRates, therapy, [&] { return BasalRates(); });
    }

private:
    // A section the flags leave out is not written at all (no stream).
    template <class Entry, class Read>
    static void Choose(VelKjfFile::KjfStream<Entry>& stream, bool chosen, Read read)
    {
        // A chosen section without entries is still assigned, as an empty list, which differs from
        // the reset stream.
        if (chosen)
            stream = read();
        else
            stream.reset();
    }

    bool InRange(const char* date) const
    {
        // Dates of equal width with the year first sort as text in calendar order, and both bounds
        // belong to the range. An empty date sorts before a non-empty dateFrom and so falls out.
        const std::string text(date);
        return request_.dateFrom <= text && text <= request_.dateTo;
    }

    // When this comes back empty the readers return an empty section; a collection that is there
    // but does not load goes through Loaded instead.
    template <class I>
    ComPtr<I> Part()
    {
        return PatientPart<I>(patient_);
    }

    // Calls take(record) for entries 0.. of a list whose GetAt answers
    // null past its end.
    template <class R, class GetAt, class Take>
    void Each(INT count, GetAt getAt, Take take)
    {
        for (INT i = 0; i < count; ++i) {
            // Null again on each round, so a getAt that answers nothing cannot hand the previous
            // record to `take` a second time.
            R* record = nullptr;
            getAt(i, &record);
            if (record != nullptr) take(*record);
        }
    }

    // A section read that failed (perhaps part way) leaves the patient out:
    // an empty section would claim the patient has no such entries. The
    // tables the section is read from are named for the log.
    static void Loaded(HRESULT read, const char* section, const char* tables)
    {
        // Stricter than FAILED(): a success code other than S_OK, such as S_FALSE, also rejects
        // the section.
        if (read != S_OK)
            throw UnreadPatient(std::string("its ") + section + " cannot be read (" + tables + ")");
    }

    // The date range is given to Init here, so the entries are not tested with InRange afterwards
    // as they are in the other readers.
    std::vector<KF::tagLOGBOOKENTRYX> Logbook()
    {
        std::vector<KF::tagLOGBOOKENTRYX> out;
        auto logbook = Part<JX::ILogbook>();
        if (!logbook) return out;
        Loaded(logbook->Init(id_, db_, const_cast<char*>(request_.dateFrom.c_str()),
                             const_cast<char*>(request_.dateTo.c_str()), FALSE, 0),
               "logbook", "LOGBOOK.DB");
        INT count = 0;
        logbook->GetCount(&count, nullptr);
        out.reserve(static_cast<std::size_t>(count));
        Each<JX::tagLOGBOOKENTRYX>(
            count, [&](INT i, JX::tagLOGBOOKENTRYX** r) { logbook->GetAt(i, r); },
            [&](const JX::tagLOGBOOKENTRYX& r) {
                out.push_back(ToCodec(r));
                ++progress_[kLogbookDone];
            });
        return out;
    }

    std::vector<KF::tagVISIT> Visits()
    {
        std::vector<KF::tagVISIT> out;
        JX::tagVISIT* visits = nullptr;
        SHORT count = 0;
        // Visits come from the patient object itself as one array with a count, so there is no
        // collection to open. A successful call with a null array gives an empty section.
        Loaded(patient_->GetVisits(&visits, &count), "visits", "VISIT.DB");
        if (visits == nullptr) return out;
        for (SHORT i = 0; i < count; ++i)
            if (InRange(visits[i].m_szDate)) {
                out.push_back(ToCodec(visits[i]));
                ++progress_[kVisitsDone];
            }
        return out;
    }

    std::vector<KF::tagNOTE> Notes()
    {
        std::vector<KF::tagNOTE> out;
        auto notes = Part<JX::INote>();
        if (!notes) return out;
        // Count and entries are asked for after the load, so a failed load stops here before an
        // incomplete list is read.
        Loaded(notes->Init(id_, db_), "notes", "NOTE.DB");
        INT count = 0;
        notes->GetCount(&count, nullptr);
        Each<JX::tagNOTE>(
            count, [&](INT i, JX::tagNOTE** r) { notes->GetAt(i, r); },
            [&](const JX::tagNOTE& r) { Dated(r, ToCodec(r), out, kNotesDone); });
        return out;
    }

    std::vector<KF::MeasurementEntry> Measurements()
    {
        std::vector<KF::MeasurementEntry> out;
        auto measure = Part<JX::IMeasure>();
        if (!measure) return out;
        Loaded(measure->Init(id_, db_), "measurements", "MEASURE.DB");
        INT count = 0;
        measure->GetCount(&count, nullptr, 0);
        Each<JX::tagMEASENTRY>(
            count, [&](INT i, JX::tagMEASENTRY** r) { measure->GetAt(i, r); },
            [&](const JX::tagMEASENTRY& r) {
                // The entry carries the comment as a string of its own, made from the record's
                // pointer while the record is at hand.
                Dated(r, KF::MeasurementEntry{ToCodec(r), Utf8Text(r.m_pszComment)}, out, kMeasurementsDone);
            });
        return out;
    }

    template <class I, class R, class E, class Make>
    std::vector<E> History(int value, const char* section, const char* tables, Make make)
    {
        std::vector<E> out;
        auto part = Part<I>();
        if (!part) return out;
        Loaded(part->Init(db_, patient_), section, tables);
        INT count = 0;
        part->GetCount(&count);
        Each<R>(
            count, [&](INT i, R** r) { part->GetAt(i, r); }, [&](const R& r) { Dated(r, make(r), out, value); });
        return out;
    }

    std::vector<KF::QualityOfLifeEntry> QualityOfLife()
    {
        return History<JX::IQol, JX::tagQOL, KF::QualityOfLifeEntry>(kQualityOfLifeDone, "quality of life", "QOL.DB", [](const JX::tagQOL& r) {
            return KF::QualityOfLifeEntry{ToCodec(r), Utf8Text(r.m_pszComment)};
        });
    }

    std::vector<KF::EducationEntry> Educations()
    {
        return History<JX::IEducation, JX::tagEDUCATN, KF::EducationEntry>(
            kEducationsDone, "educations", "EDUCATN.DB", [](const JX::tagEDUCATN& r) {
                return KF::EducationEntry{ToCodec(r), Utf8Text(r.m_pszDuration), Utf8Text(r.m_pszOrganizer),
                                          Utf8Text(r.m_pszComment)};
            });
    }

    std::vector<KF::ComplicationEntry> Complications()
    {
        return History<JX::IComplic, JX::tagCOMPLIC, KF::ComplicationEntry>(
            kComplicationsDone, "complications", "COMPLIC.DB, COMPDATA.DB", [](const JX::tagCOMPLIC& r) {
                KF::ComplicationEntry entry{ToCodec(r), Utf8Text(r.m_pszComment), {}};
                // The null test comes first, so a record with a count but no item array gives an
                // entry without items.
                for (std::int32_t i = 0; r.m_pComplicData != nullptr && i < r.m_nDataCount; ++i)
                    entry.items.push_back(ToCodec(r.m_pComplicData[i]));
                return entry;
            });
    }

    std::vector<KF::MedicationEntry> Medications()
    {
        return History<JX::IMedica, JX::tagMEDICATN, KF::MedicationEntry>(
            kMedicationsDone, "medications", "MEDICATN.DB, MEDIDATA.DB", [](const JX::tagMEDICATN& r) {
                KF::MedicationEntry entry{ToCodec(r), Utf8Text(r.m_pszComment), {}};
                // Guarded as in Complications; the items are copied into the entry's own vector.
                for (std::int32_t i = 0; r.m_pMediData != nullptr && i < r.m_nDataCount; ++i)
                    entry.items.push_back(ToCodec(r.m_pMediData[i]));
                return entry;
            });
    }

    std::vector<KF::TherapyEntry> Therapies()
    {
        std::vector<KF::TherapyEntry> out;
        auto therapy = Part<JX::ITherapy>();
        if (!therapy) return out;
        Loaded(therapy->Init(db_, patient_), "therapies", "THERAPY.DB");
        INT count = 0;
        therapy->GetCount(&count);
        Each<JX::tagTHERAPYENTRY>(
            count, [&](INT i, JX::tagTHERAPYENTRY** r) { therapy->GetAt(i, r); },
            [&](const JX::tagTHERAPYENTRY& r) {
                // The comment is the last member, so the two empty braces hold the places of the
                // insulin descriptions and injections that the loop fills.
                KF::TherapyEntry entry{ToCodec(r), {}, {}, Utf8Text(r.m_pszComment)};
                for (std::size_t k = 0; k < 3; ++k) {
                    entry.insulinDescriptions[k] = Utf8Text(r.m_pszInsDesc[k]);
                    entry.injections[k] = Utf8Text(r.m_pszInjection[k]);
                }
                // Moved, since the entry is not used again; Dated drops it when the record lies
                // outside the range.
                Dated(r, std::move(entry), out, kTherapiesDone);
            });
        return out;
    }

    std::vector<KF::TherapyPlanEntry> TherapyPlans()
    {
        std::vector<KF::TherapyPlanEntry> out;
        auto plans = Part<JX::ITherapyPlan>();
        if (!plans) return out;
        Loaded(plans->Init(db_, patient_), "therapy plans", "THERPLAN.DB");
        INT count = 0;
        plans->GetCount(&count);
        Each<JX::tagTHERAPYPLANENTRY>(
            count, [&](INT i, JX::tagTHERAPYPLANENTRY** r) { plans->GetAt(i, r); },
            [&](const JX::tagTHERAPYPLANENTRY& r) {
                Dated(r, KF::TherapyPlanEntry{ToCodec(r), Utf8Text(r.m_pszComment)}, out, kTherapyPlansDone);
            });
        return out;
    }

    std::vector<KF::BasalRateEntry> BasalRates()
    {
        return History<JX::IBasalRate, JX::tagBASALRATEENTRY, KF::BasalRateEntry>(
            kBasalRatesDone, "basal rates", "PUMP.DB", [](const JX::tagBASALRATEENTRY& r) {
                return KF::BasalRateEntry{ToCodec(r), Utf8Text(r.m_pszComment)};
            });
    }

    // Takes the date from the legacy record and the data from the finished entry, so the
    // conversion has already run when a record turns out to be out of range. decay_t makes the
    // vector's type fit whether the entry arrives as an lvalue or a temporary. The counter rises
    // for kept entries only.
    template <class R, class E>
    void Dated(const R& record, E&& entry, std::vector<std::decay_t<E>>& out, int value)
    {
        if (!InRange(record.m_szDate)) return;
        out.push_back(std::forward<E>(entry));
        ++progress_[value];
    }

    JX::IComLorantDB* db_;
    JX::IPatient* patient_;
    const ExportRequest& request_;
    ProgressBlock& progress_;
    LONG id_ = 0;
};

// Called outside the handler for UnreadPatient, so a failure here does not skip the patient: the
// runtime_error ends the whole export and the file is abandoned.
KF::PatientRecords PatientRecordsOf(JX::IPatient& patient)
{
    KF::PatientRecords records;
    JX::tagPATIENTDATA1* d1 = nullptr;
    JX::tagPATIENTDATA2* d2 = nullptr;
    JX::tagPATIENTDATA3* d3 = nullptr;
    JX::tagPATIENTDATA4* d4 = nullptr;
    JX::tagPATIENTDATA5* d5 = nullptr;
    JX::tagPATIENTDATA6* d6 = nullptr;
    // The calls stop at the first failure; the null tests catch a call that succeeds without
    // giving a record, before the pointers are dereferenced below.
    if (FAILED(patient.GetPatientData1(&d1)) || FAILED(patient.GetPatientData2(&d2)) ||
        FAILED(patient.GetPatientData3(&d3)) || FAILED(patient.GetPatientData4(&d4)) ||
        FAILED(patient.GetPatientData5(&d5)) || FAILED(patient.GetPatientData6(&d6)) || !d1 || !d2 || !d3 || !d4 ||
        !d5 || !d6)
        throw std::runtime_error("the patient object gave no records");
    records.data1 = ToCodec(*d1);
    records.data2 = ToCodec(*d2);
    records.data3 = ToCodec(*d3);
    records.data4 = ToCodec(*d4);
    records.data5 = ToCodec(*d5);
    records.data6 = ToCodec(*d6);
    return records;
}

// The sections' codes, in the order they are written, with their counters.
struct SectionStep {
    // Index of the section's counter in the progress block; `code` is what Send gets when that
    // counter is above zero.
    int value;
    std::int32_t code;
};
// The order of the rows is the order of sending, and it follows Collect rather than the size of
// the codes: a patient with logbook entries, visits and notes sends 6, 9, 8.
constexpr SectionStep kSectionSteps[] = {
    {kLogbookDone, 6},        {kVisitsDone, 9},        {kNotesDone, 8},          {kMeasurementsDone, 7},
    {kQualityOfLifeDone, 16}, {kEducationsDone, 15},   {kComplicationsDone, 10}, {kMedicationsDone, 11},
    {kTherapiesDone, 12},     {kTherapyPlansDone, 13}, {kBasalRatesDone, 14},
};

} // namespace

std::int32_t RunLorantExport(ProgressBlock& progress, IUnknown* database, const ExportRequest& request)
{
    ComPtr<JX::IComLorantDB> db;
    ComPtr<ILorantPatientList> list;
    // Both interfaces are needed, `db` for the data and `list` for the patients. This return and
    // the one after a failed Create come before the first progress step, so no code is sent for
    // them.
    if (database == nullptr || FAILED(database->QueryInterface(&db)) || FAILED(database->QueryInterface(&list)))
        return kExportFailed;
    // Declared outside the try block so that the handlers can still abandon the file.
    VelKjfFile::KjfFileWriter writer;
    try {
        writer.Create(request.fileName);
    } catch (const VelKjfFormat::FormatError&) {
        return kExportFailed;
    }
    try {
        progress.Send(1);
        progress.Send(2);
        WriteRootStreams(*db.Get(), writer, progress);
        progress.Send(40);
        LONG count = 0;
        list->GetPatientCount(&count);
        for (LONG index = 0; index < count; ++index) {
            ComPtr<JX::IPatient> patient;
            LONG state = 0;
            // An entry that yields no patient object is passed over without being counted.
            if (FAILED(list->GetPatientAt(index, &patient, &state)) || !patient) continue;
            // Both counters rise for a patient that is locked or in use; the first one decides at
            // the end whether code 41 is sent.
            if (state == 1 || state == 2) {
                ++progress[kPatientsSkipped];
                ++progress[kRefusedOrSkipped];
                continue;
            }
            // The section counters are tested after the write, so they must start afresh here;
            // otherwise a section filled by the previous patient would be reported for this one.
            progress.ClearPatientValues();
            progress.Send(3);
            KjfPatient content;
            content.patient = PatientRecordsOf(*patient.Get());
            try {
                // Gathered completely before WritePatient is called, so a patient whose reading
                // fails half way has put nothing into the file.
                PatientSections(db.Get(), patient.Get(), request, progress).Collect(content);
            } catch (const UnreadPatient& unread) {
                // Left out like a patient in use, and named in the log.
                const std::string line = "export: patient ID " + std::to_string(content.patient.data1.m_lID) +
                                         " left out, " + unread.what();
                WriteErrorLog("VelKjfConv", line.c_str());
                ++progress[kPatientsSkipped];
                ++progress[kRefusedOrSkipped];
                continue;
            }
            try {
                writer.WritePatient(content);
            } catch (const VelKjfFile::KjfWriteFailure& failure) {
                // Nothing more goes into a file that lost a patient.
                TellUser(PatientRecordWriteText(failure.Result()));
                // This path returns at once, without the codes 17, 18 and 41 that the general
                // handler sends.
                writer.Abandon();
                return kExportFailed;
            }
            // Raised after the successful write. The first patient brings the counter to 1 and
            // leaves the flag alone; the second brings it to 2 and sets it.
            if (++progress[kPatientsDone] > 1) progress[kSeveralPatients] = 1;
            progress.Send(4, patient.Get());
            progress.Send(5);
            // A section that was chosen but had no entry in range sends no code.
            for (const SectionStep& step : kSectionSteps)
                if (progress[step.value] > 0) progress.Send(step.code);
        }
        // Inside the try block, so a std::exception thrown while closing also ends in Abandon and
        // the failure result.
        writer.Close();
    } catch (const std::exception&) {
        writer.Abandon();
        progress.Send(17);
        progress.Send(18);
        if (progress[kPatientsSkipped] > 0) progress.Send(41);
        return kExportFailed;
    }
    // The order differs from that of a failed run: here 18, then 41 if patients were skipped, and
    // 17 last, while the handler above sends 17, 18 and then 41.
    progress.Send(18);
    if (progress[kPatientsSkipped] > 0) progress.Send(41);
    progress.Send(17);
    return 0;
}

} // namespace VelKjfConv
