/*
 * Brings an exchange file into the legacy database's objects: the code and unit tables, and a new
 * patient object for a patient storage that can be read. RunLorantImport opens the file, hands out
 * the tables through ReadRootStreams and walks the storages by number. ReadPatient fills the fixed
 * records and lets PatientImport convert the section streams and pass them to the collections in
 * blocks. Results leave through ImportOutputs as task-allocated arrays and counted references,
 * which the receiver owns. Trouble in one section or storage is counted or shown and the run goes
 * on; a refused number ends it, keeping the patients already taken.
 */
#include "LorantImport.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <span>
#include <vector>

#include "EntryBlocks.h"
#include "LegacyCodecRecords.h"
#include "PatientPart.h"
#include "StorageErrorText.h"
#include "TellUser.h"
#include "VelKjfFile/KjfFileReader.h"
#include "VelKjfFormat/FormatError.h"
#include "VelKjfFormat/StreamNames.h"
#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"

namespace VelKjfConv {
namespace {

using platform::com::ComPtr;
using VelKjfFile::KjfFileReader;

// The one result other than 0; later trouble is shown to the user or counted, and RunLorantImport
// still returns 0.
constexpr std::int32_t kImportFileNotOpened = 10;
// A refusal hits the whole block, so this also bounds what one bad entry can cost. With 250
// entries the blocks are 100, 100 and 50; if the second is refused, 150 count as taken and 100 as
// refused.
constexpr std::size_t kEntriesPerAdd = 100;
// Not a counter index; Refuse compares with it before touching a section's own counter.
constexpr int kNoRefusedValue = -1;

// The gateway handed out no number (GetNextID answers 1 then, which
// FAILED() lets through): the import stops.
struct NumberRefused {};

// Uses the task allocator because the blocks are released with CoTaskMemFree, some of them by the
// receiver. The zero fill makes pointer slots start as null, which the patient array relies on for
// places that are not filled.
template <class T>
T* TaskArray(std::size_t count)
{
    // CoTaskMemAlloc(0) would return a real block; null gives an empty list no memory to free.
    if (count == 0) return nullptr;
    auto* block = static_cast<T*>(::CoTaskMemAlloc(count * sizeof(T)));
    if (block == nullptr) throw std::bad_alloc();
    std::memset(static_cast<void*>(block), 0, count * sizeof(T));
    return block;
}

// The marker decides, not the text: a set marker with an empty string still goes to TaskText, and
// a zero marker gives null.
char* OptionalText(KF::Marker marker, const std::string& text) { return marker != 0 ? TaskText(text) : nullptr; }

// The text copies and item arrays an entry took from the task allocator,
// freed when its collection refuses it.
void FreeCopies(JX::tagMEASENTRY& r) { ::CoTaskMemFree(r.m_pszComment); }
// CoTaskMemFree accepts null, so an entry whose marker was 0 needs no test.
void FreeCopies(JX::tagQOL& r) { ::CoTaskMemFree(r.m_pszComment); }
void FreeCopies(JX::tagTHERAPYPLANENTRY& r) { ::CoTaskMemFree(r.m_pszComment); }
void FreeCopies(JX::tagBASALRATEENTRY& r) { ::CoTaskMemFree(r.m_pszComment); }
void FreeCopies(JX::tagEDUCATN& r)
{
    for (char* text : {r.m_pszDuration, r.m_pszOrganizer, r.m_pszComment}) ::CoTaskMemFree(text);
}
void FreeCopies(JX::tagTHERAPYENTRY& r)
{
    // Each slot is an allocation of its own, so the seven texts, two arrays of three and the
    // comment, are released one by one.
    for (std::size_t k = 0; k < 3; ++k) {
        ::CoTaskMemFree(r.m_pszInsDesc[k]);
        ::CoTaskMemFree(r.m_pszInjection[k]);
    }
    ::CoTaskMemFree(r.m_pszComment);
}
// The items lie in a single block made by Items, so one call releases them together.
void FreeCopies(JX::tagCOMPLIC& r)
{
    ::CoTaskMemFree(r.m_pszComment);
    ::CoTaskMemFree(r.m_pComplicData);
}
void FreeCopies(JX::tagMEDICATN& r)
{
    ::CoTaskMemFree(r.m_pszComment);
    ::CoTaskMemFree(r.m_pMediData);
}
// Takes the record types for which no copies are made here: logbook entries, visits and notes. The
// overloads above win for their own types. A new record type that carries allocated pointers needs
// an overload too, since it would otherwise land here and its copies would stay allocated.
template <class R>
void FreeCopies(R&)
{}

// One section of a patient storage: its stream, the size the file gives
// each entry (record and blocks), its progress values and code.
struct Section {
    const char* stream;
    // Used when the stream cannot be read, to turn its size into a number of refused entries.
    std::uint64_t entryBytes;
    // Progress counter raised by accepted entries; where a section has its own refusal counter,
    // that is the next index.
    int takenValue;
    int refusedValue; // kNoRefusedValue: refusals go to the total only
    std::int32_t code;
    // Largest number of entries given to one add call: 1 for visits, notes, complications and
    // medications, 100 for the others.
    std::size_t perAdd;
};

class PatientImport {
public:
    // `number` is the storage's place in the file, `id` the number the database gave the new
    // patient. The references and raw pointers are borrowed and must outlive this object.
    PatientImport(KjfFileReader& reader, int number, JX::IComLorantDB* db, JX::IPatient* patient, LONG id,
                  ProgressBlock& progress)
        : reader_(reader), number_(number), db_(db), patient_(patient), id_(id), progress_(progress)
    {}

    // Runs the sections in a fixed order; when the patient object yields no collection for one, it
    // is passed over with nothing counted. The braced lists are Section values: stream, bytes per
    // entry, taken counter, refused counter, step code, entries per add.
    void Sections()
    {
        // Entries whose one text is their comment.
        const auto commented = [&](const auto& e) {
            // Serves measurements, quality of life, therapy plans and basal rates. The text
            // pointer has to be built anew, since the file's record carries a marker in its place.
            auto r = WithUser(FromCodec(e.record));
            r.m_pszComment = OptionalText(e.record.m_pszComment, e.comment);
            return r;
        };
        if (auto logbook = Part<JX::ILogbook>()) {
            // No date bounds are passed, unlike in the export's call.
            logbook->Init(id_, db_, nullptr, nullptr, TRUE, 0);
            Take<KF::tagLOGBOOKENTRYX>(
                {VelKjfFormat::kStreamLogbook, 88, kLogbookDone, kLogbookDone + 1, 25, kEntriesPerAdd},
                [&](const KF::tagLOGBOOKENTRYX& e) { return WithPatient(FromCodec(e)); },
                [&](JX::tagLOGBOOKENTRYX* r, INT n) { return logbook->Add(r, n); });
        }
        // Visits have no collection here; they go in through the patient object, and AddVisit gets
        // one at a time. With perAdd at 1 the count can be ignored.
        Take<KF::tagVISIT>(
            {VelKjfFormat::kStreamVisits, 16, kVisitsDone, kVisitsDone + 1, 28, 1},
            [](const KF::tagVISIT& e) { return WithoutUser(FromCodec(e)); },
            [&](JX::tagVISIT* r, INT) { return patient_->AddVisit(&r, FALSE); });
        if (auto notes = Part<JX::INote>()) {
            notes->Init(id_, db_);
            Take<KF::tagNOTE>(
                {VelKjfFormat::kStreamNote, 276, kNotesDone, kNotesDone + 1, 27, 1},
                [&](const KF::tagNOTE& e) { return WithPatient(FromCodec(e)); },
                [&](JX::tagNOTE* r, INT n) { return notes->Add(r, n); });
        }
        if (auto measure = Part<JX::IMeasure>()) {
            measure->Init(id_, db_);
            Take<KF::MeasurementEntry>({VelKjfFormat::kStreamMeasurement, 68 + 81, kMeasurementsDone,
                                        kMeasurementsDone + 1, 26, kEntriesPerAdd},
                                       commented, [&](JX::tagMEASENTRY* r, INT n) { return measure->Add(r, n); });
        }
        History<JX::IQol, KF::QualityOfLifeEntry>({VelKjfFormat::kStreamQualityOfLife, 88 + 81, kQualityOfLifeDone,
                                                   kQualityOfLifeDone + 1, 35, kEntriesPerAdd},
                                                  commented);
        History<JX::IEducation, KF::EducationEntry>({VelKjfFormat::kStreamEducation, 44 + 21 + 81 + 81, kEducationsDone,
                                                     kEducationsDone + 1, 34, kEntriesPerAdd},
                                                    [&](const KF::EducationEntry& e) {
                                                        JX::tagEDUCATN r = WithUser(FromCodec(e.record));
                                                        // Each of the three texts has its own marker, so one
                                                        // may be null while the others are present.
                                                        r.m_pszDuration =
                                                            OptionalText(e.record.m_pszDuration, e.duration);
                                                        r.m_pszOrganizer =
                                                            OptionalText(e.record.m_pszOrganizer, e.organizer);
                                                        r.m_pszComment = OptionalText(e.record.m_pszComment, e.comment);
                                                        return r;
                                                    });
        // One entry per add: a refused complication costs itself alone, and when NextNumber
        // throws, the block holds no earlier entry whose copies would need freeing. Refusals go to
        // the total, as the section has no refusal counter.
        History<JX::IComplic, KF::ComplicationEntry>(
            {VelKjfFormat::kStreamComplication, 40 + 81, kComplicationsDone, kNoRefusedValue, 29, 1},
            [&](const KF::ComplicationEntry& e) {
                JX::tagCOMPLIC r = WithUser(FromCodec(e.record));
                // Drawn before the text and item copies are made, so a refused number leaves no
                // allocation of this entry behind.
                r.m_lEID = NextNumber("Complic");
                r.m_pszComment = OptionalText(e.record.m_pszComment, e.comment);
                // Count and array come from the same list; without items they are 0 and null.
                r.m_nDataCount = static_cast<std::int32_t>(e.items.size());
                r.m_pComplicData = Items<JX::tagCOMPLICDATA>(e.items);
                return r;
            });
        History<JX::IMedica, KF::MedicationEntry>(
            {VelKjfFormat::kStreamMedication, 40 + 81, kMedicationsDone, kNoRefusedValue, 30, 1},
            [&](const KF::MedicationEntry& e) {
                JX::tagMEDICATN r = WithUser(FromCodec(e.record));
                // A number series separate from that of the complications, drawn first for the
                // same reason as there.
                r.m_lEID = NextNumber("Medicatn");
                r.m_pszComment = OptionalText(e.record.m_pszComment, e.comment);
                r.m_nDataCount = static_cast<std::int32_t>(e.items.size());
                r.m_pMediData = Items<JX::tagMEDIDATA>(e.items);
                return r;
            });
        History<JX::ITherapy, KF::TherapyEntry>(
            {VelKjfFormat::kStreamTherapy, 76 + 567, kTherapiesDone, kTherapiesDone + 1, 31, kEntriesPerAdd},
            [&](const KF::TherapyEntry& e) {
                JX::tagTHERAPYENTRY r = WithUser(FromCodec(e.record));
                for (std::size_t k = 0; k < 3; ++k) {
                    r.m_pszInsDesc[k] = OptionalText(e.record.m_pszInsDesc[k], e.insulinDescriptions[k]);
                    r.m_pszInjection[k] = OptionalText(e.record.m_pszInjection[k], e.injections[k]);
                }
                r.m_pszComment = OptionalText(e.record.m_pszComment, e.comment);
                return r;
            });
        History<JX::ITherapyPlan, KF::TherapyPlanEntry>(
            {VelKjfFormat::kStreamTherapyPlan, 1044 + 81, kTherapyPlansDone, kTherapyPlansDone + 1, 32, kEntriesPerAdd},
            commented);
        History<JX::IBasalRate, KF::BasalRateEntry>(
            {VelKjfFormat::kStreamBasalRate, 164 + 81, kBasalRatesDone, kBasalRatesDone + 1, 33, kEntriesPerAdd},
            commented);
    }

private:
    template <class I>
    ComPtr<I> Part()
    {
        return PatientPart<I>(patient_);
    }

    // The entries belong to the new patient number and to no operator.
    template <class R>
    R WithPatient(R r) const
    {
        r.m_lID = id_;
        return r;
    }
    template <class R>
    R WithUser(R r) const
    {
        // Sets the new patient number and clears the operator, both replacing what the file
        // carried.
        r = WithPatient(r);
        r.m_lUID = 0;
        return r;
    }
    static JX::tagVISIT WithoutUser(JX::tagVISIT r)
    {
        // Unlike WithUser, this leaves m_lID as the conversion gave it.
        r.m_lUID = 0;
        return r;
    }

    // A new number of the series; without one the import stops
    // (NumberRefused), since an entry numbered 0 would collide with others.
    LONG NextNumber(const char* series)
    {
        LONG number = 0;
        // Compared with S_OK because 1 would pass SUCCEEDED(). NumberRefused has no std::exception
        // base, so it travels through Take and ReadPatient to the handler in RunLorantImport made
        // for it.
        if (db_->GetNextID(const_cast<char*>(series), &number) != S_OK) throw NumberRefused{};
        return number;
    }

    template <class R, class E>
    R* Items(const std::vector<E>& items)
    {
        // The block goes with the record: Take leaves it alone when the add succeeds, and
        // FreeCopies releases it on refusal.
        R* array = TaskArray<R>(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) array[i] = FromCodec(items[i]);
        return array;
    }

    // For collections opened with the database and the patient object instead of the number and
    // the database. The record type is deduced from what `make` returns, so the lambda's return
    // type also settles which FreeCopies is used.
    template <class I, class Entry, class Make>
    void History(const Section& section, Make make)
    {
        auto part = Part<I>();
        if (!part) return;
        part->Init(db_, patient_);
        using Record = std::decay_t<std::invoke_result_t<Make, const Entry&>>;
        Take<Entry>(section, make, [&](Record* r, INT n) { return part->Add(r, n); });
    }

    void Refuse(const Section& section, std::int64_t count)
    {
        // Where the section has its own counter, a refusal shows both there and in the run's
        // total.
        if (section.refusedValue != kNoRefusedValue)
            progress_[section.refusedValue] += static_cast<std::int32_t>(count);
        progress_[kRefusedOrSkipped] += static_cast<std::int32_t>(count);
    }

    // Reads the section's stream (when the storage has it) and hands its
    // entries to `add` perAdd at a time. A stream the file cannot give
    // whole (cut inside an entry, items or texts past its end) is refused
    // as a whole, and the import goes on with the next section.
    template <class Entry, class Make, class Add>
    void Take(const Section& section, Make make, Add add)
    {
        // No value means the storage has no such stream; nothing is counted and no code is sent.
        const std::optional<std::uint64_t> size = reader_.StreamSize(number_, section.stream);
        if (!size) return;
        std::vector<Entry> entries;
        // The stream is read to its end before the first add, so a damaged one puts nothing into
        // the collection.
        try {
            entries = reader_.ReadStream<Entry>(number_, section.stream);
        } catch (const VelKjfFormat::FormatError&) {
            // The entries the stream's size makes, and at least the one cut short.
            Refuse(section, static_cast<std::int64_t>(std::max<std::uint64_t>(1, *size / section.entryBytes)));
            return;
        }
        using Record = std::decay_t<std::invoke_result_t<Make, const Entry&>>;
        std::vector<Record> block;
        ForEachBlock(entries.size(), section.perAdd, [&](std::size_t first, std::size_t n) {
            // Clearing drops the records of the last block but not their text copies, whose fate
            // was settled right after the add.
            block.clear();
            for (std::size_t i = first; i < first + n; ++i) block.push_back(make(entries[i]));
            // On S_OK the copies are left to the collection and nothing is freed. Any other
            // answer, success codes included, refuses the whole block; the following blocks are
            // still tried.
            if (add(block.data(), static_cast<INT>(n)) == S_OK) {
                progress_[section.takenValue] += static_cast<std::int32_t>(n);
            } else {
                for (Record& r : block) FreeCopies(r);
                Refuse(section, static_cast<std::int64_t>(n));
            }
        });
        // Tells about the current patient alone, since RunLorantImport clears the patient values
        // before each one.
        if (progress_[section.takenValue] > 0) progress_.Send(section.code);
    }

    KjfFileReader& reader_;
    int number_;
    JX::IComLorantDB* db_;
    JX::IPatient* patient_;
    LONG id_;
    ProgressBlock& progress_;
};

// Both tables are read before an output is touched, so the receiver gets both or, after a format
// error or with a stream absent, neither, and its variables stay as they were. The patients are
// imported in either case.
void ReadRootStreams(KjfFileReader& reader, const ImportOutputs& out, ProgressBlock& progress)
{
    VelKjfFile::KjfStream<KF::tagCODINGENTRY> codes;
    VelKjfFile::KjfStream<KF::tagUNITRANGEENTRY> units;
    try {
        codes = reader.ReadCoding();
        units = reader.ReadUnits();
    } catch (const VelKjfFormat::FormatError& error) {
        TellUser(error.what());
        return;
    }
    if (!codes || !units) return;
    // For an empty table this is null, handed out with a count of 0.
    auto* codeArray = TaskArray<JX::tagCODINGENTRY>(codes->size());
    for (std::size_t i = 0; i < codes->size(); ++i) codeArray[i] = FromCodec((*codes)[i]);
    auto* unitArray = TaskArray<JX::tagUNITRANGEENTRY>(units->size());
    for (std::size_t i = 0; i < units->size(); ++i) unitArray[i] = FromCodec((*units)[i]);
    progress[kCodingDone] = static_cast<std::int32_t>(codes->size());
    // The receiver takes over the array and must free it; when it gave no place for it, the array
    // is freed here.
    if (out.coding != nullptr)
        *out.coding = codeArray;
    else
        ::CoTaskMemFree(codeArray);
    if (out.codingCount != nullptr) *out.codingCount = static_cast<std::int32_t>(codes->size());
    if (out.units != nullptr)
        *out.units = unitArray;
    else
        ::CoTaskMemFree(unitArray);
    if (out.unitCount != nullptr) *out.unitCount = static_cast<std::int32_t>(units->size());
    if (!codes->empty()) progress.Send(40);
}

// Runs for an import whose file was opened, also after an exception was shown. The reader is
// closed before the codes go out.
void Finish(KjfFileReader& reader, ProgressBlock& progress)
{
    reader.Close();
    for (std::int32_t code : {36, 37, 38, 39}) progress.Send(code);
}

// Patient storage n into a new patient object: its six records, then its
// sections. False when the storage cannot be read (the patient is passed over).
bool ReadPatient(KjfFileReader& reader, int number, JX::IComLorantDB* db, JX::IPatient* patient, LONG id,
                 JX::tagPATIENTDATA1* data1, ProgressBlock& progress, JX::IPatient** slot)
{
    const HRESULT opened = reader.OpenPatientResult(number);
    if (FAILED(opened)) {
        TellUser(StorageErrorText(opened));
        return false;
    }
    KF::PatientRecords records;
    try {
        // The six records are read together before data1 is written, so a corrupt storage leaves
        // the patient uncounted and the slot null.
        records = reader.ReadPatientRecords(number);
    } catch (const VelKjfFormat::FormatError&) {
        TellUser(StorageErrorText(STG_E_DOCFILECORRUPT));
        return false;
    }
    *data1 = FromCodec(records.data1);
    // The file's values for these two do not carry over; both become -1 in the new patient.
    data1->m_lGPID = -1;
    data1->m_lHPID = -1;
    progress.Send(24);
    if (++progress[kPatientsDone] > 1) progress[kSeveralPatients] = 1;
    patient->AddRef();
    *slot = patient;
    // The slot now holds a reference of its own, so the object outlives the caller's ComPtr. From
    // here on a refused number has to undo this, which RunLorantImport does.
    progress.Send(23, patient);
    // Set a second time, because the assignment to *data1 replaced the record as a whole,
    // including m_lID, with what the file held.
    patient->SetID(id, db);
    JX::tagPATIENTDATA2* d2 = nullptr;
    JX::tagPATIENTDATA3* d3 = nullptr;
    JX::tagPATIENTDATA4* d4 = nullptr;
    JX::tagPATIENTDATA5* d5 = nullptr;
    JX::tagPATIENTDATA6* d6 = nullptr;
    // A record for which the object gives no place is left out without failing the patient.
    if (SUCCEEDED(patient->GetPatientData2(&d2)) && d2) *d2 = FromCodec(records.data2);
    if (SUCCEEDED(patient->GetPatientData3(&d3)) && d3) *d3 = FromCodec(records.data3);
    if (SUCCEEDED(patient->GetPatientData4(&d4)) && d4) *d4 = FromCodec(records.data4);
    if (SUCCEEDED(patient->GetPatientData5(&d5)) && d5) *d5 = FromCodec(records.data5);
    if (SUCCEEDED(patient->GetPatientData6(&d6)) && d6) *d6 = FromCodec(records.data6);
    PatientImport(reader, number, db, patient, id, progress).Sections();
    // True even when sections were refused; the refusals show in the counters, and the patient
    // still counts as taken.
    return true;
}

} // namespace

std::int32_t RunLorantImport(ProgressBlock& progress, IUnknown* database, const std::string& fileName,
                             const ImportOutputs& outputs, const PatientFactory& createPatient)
{
    ComPtr<JX::IComLorantDB> db;
    ComPtr<ILorantPatientList> list;
    if (database == nullptr || FAILED(database->QueryInterface(&db)) || FAILED(database->QueryInterface(&list)))
        return 0;
    progress.Send(21);
    KjfFileReader reader;
    try {
        reader.Open(fileName);
    } catch (const VelKjfFormat::FormatError&) {
        return kImportFileNotOpened;
    }
    try {
        const int count = reader.PatientCount();
        // The number of storages in the file, set before the first is read, so it can exceed the
        // number of patients handed out.
        if (outputs.patientCount != nullptr) *outputs.patientCount = count;
        JX::IPatient** patients = TaskArray<JX::IPatient*>(static_cast<std::size_t>(count));
        // Handed out before the loop, which fills the same block in place.
        if (outputs.patients != nullptr)
            *outputs.patients = patients;
        else
            ::CoTaskMemFree(patients);
        ReadRootStreams(reader, outputs, progress);
        std::size_t taken = 0;
        // Storages are numbered from 1, the places of the output array from 0.
        for (int number = 1; number <= count; ++number) {
            ComPtr<JX::IPatient> patient;
            const HRESULT created = createPatient ? createPatient(&patient) : patient.CreateInstance(JX::CLSID_Patient);
            if (FAILED(created) || !patient) continue;
            progress.ClearPatientValues();
            LONG id = 0;
            JX::tagPATIENTDATA1* data1 = nullptr;
            // The patient needs a number and its first record before data can go in. A failure
            // here ends the loop instead of moving on to the next storage; patients taken so far
            // remain.
            if (db->GetNextID(const_cast<char*>("Patient"), &id) != S_OK || FAILED(patient->SetID(id, db.Get())) ||
                FAILED(patient->GetPatientData1(&data1)) || data1 == nullptr)
                break;
            progress.Send(22);
            JX::IPatient* unused = nullptr;
            // When no array was asked for, `patients` has already been freed, so the slot must
            // point at the local variable instead.
            JX::IPatient** slot = outputs.patients != nullptr ? &patients[taken] : &unused;
            bool read = false;
            try {
                read = ReadPatient(reader, number, db.Get(), patient.Get(), id, data1, progress, slot);
            } catch (const NumberRefused&) {
                // The patient read so far is not handed out half.
                if (*slot != nullptr) (*slot)->Release();
                *slot = nullptr;
                break;
            }
            if (read) {
                // Raised only for a storage that was read, so the array has no gaps: with three
                // storages and the second unreadable, places 0 and 1 are filled and place 2 stays
                // null.
                ++taken;
                // Nobody receives this patient, so the reference taken in ReadPatient is released
                // here.
                if (slot == &unused) unused->Release();
            }
        }
    } catch (const std::exception& error) {
        // A failed allocation in TaskArray lands here, for example. Patients already handed out
        // stay, and Finish still runs.
        TellUser(error.what());
    }
    Finish(reader, progress);
    return 0;
}

} // namespace VelKjfConv
