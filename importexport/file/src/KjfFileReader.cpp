/*
 * Reads an exchange file into the format's entry types, whole through ReadKjfFile or piece by
 * piece through KjfFileReader. Open has to come first: it checks the layout and only then keeps
 * the open file and its patient count, on which the other methods rely. A request for a patient
 * goes through OpenPatient to the storage and on to a stream that is either optional or required,
 * whose bytes a StreamByteSource feeds to the codec. The reading steps run inside MemoryBounded,
 * so exhausted memory is reported as a damaged file.
 */
#include "VelKjfFile/KjfFileReader.h"

#include <algorithm>
#include <new>
#include <utility>

#include "AccessDenied.h"
#include "FileLayout.h"
#include "VelKjfFile/FileErrors.h"
#include "VelKjfFile/StreamByteSource.h"
#include "VelKjfFormat/RecordCodec.h"
#include "VelKjfFormat/Scrambler.h"
#include "VelKjfFormat/StreamNames.h"
#include "platform/storage/StorageErrors.h"

namespace VelKjfFile {
namespace {

using namespace VelKjfFormat;
using platform::storage::Sharing;
using platform::storage::StgErrorText;
using platform::storage::StorageReader;
using platform::storage::StreamReader;

// Reads entries until the stream ends. The codec stops quietly when fewer
// bytes than a record remain; here that is only a clean end when no byte of
// the next entry was there, so a cut-off stream is never taken for a shorter one.
template <class Entry>
std::vector<Entry> ReadEntries(StreamReader& stream, std::string_view name)
{
    StreamByteSource source(stream, std::string(name));
    std::vector<Entry> entries;
    if constexpr (requires { Entry::kSize; }) {
        // Room for every entry of a plain-record stream at once, within what
        // a stream of a damaged directory could claim.
        constexpr std::uint64_t kMostReserved = 1U << 20;
        // A 352-byte stream of 88-byte entries reserves room for 4. The cap of 1048576 entries
        // limits only this reservation; a longer stream is still read and the vector grows.
        entries.reserve(static_cast<std::size_t>(std::min(stream.SizeBytes() / Entry::kSize, kMostReserved)));
    }
    Entry entry;
    for (;;) {
        // The start is kept to tell a clean end from a cut one. With 88-byte entries in a 200-byte
        // stream, the third read starts at 176 and uses up the last 24 bytes, so the position has
        // moved and the error names byte 176.
        const std::uint64_t start = source.Position();
        if (!ReadEntry(source, entry)) {
            if (source.Position() != start)
                throw FormatError(E_IMX_FORMAT, "exchange file stream \"" + std::string(name) +
                                                    "\" ends inside an entry at byte " + std::to_string(start));
            return entries;
        }
        entries.push_back(entry);
    }
}

// The stream `name` of `storage`; false when the storage has no such stream.
bool OpenOptionalStream(const StorageReader& storage, std::string_view name, StreamReader& stream)
{
    const HRESULT hr = storage.OpenStream(name, stream);
    if (hr == STG_E_FILENOTFOUND)
        return false;
    // Unlike a patient storage, a stream that is denied or held gets no code of its own here; it
    // is reported as E_IMX_FORMAT too.
    if (FAILED(hr))
        throw FormatError(E_IMX_FORMAT, "exchange file stream \"" + std::string(name) + "\" could not be opened: " +
                                            StgErrorText(hr));
    return true;
}

// Turns the absence that OpenOptionalStream reports as false into E_IMX_FORMAT, for callers that
// cannot go on without the stream.
StreamReader OpenRequiredStream(const StorageReader& storage, std::string_view name)
{
    StreamReader stream;
    if (!OpenOptionalStream(storage, name, stream))
        throw FormatError(E_IMX_FORMAT, "exchange file has no stream \"" + std::string(name) + "\"");
    return stream;
}

// An absent stream gives nullopt and a present stream without entries gives an empty vector;
// callers can rely on the difference.
template <class Entry>
KjfStream<Entry> ReadOptionalStream(const StorageReader& storage, std::string_view name)
{
    StreamReader stream;
    if (!OpenOptionalStream(storage, name, stream))
        return std::nullopt;
    return ReadEntries<Entry>(stream, name);
}

// Opens patient storage `number` of `root`; false when the file has no such
// storage. A storage that is there but cannot be opened throws.
bool OpenPatientStorage(const StorageReader& root, int number, StorageReader& storage)
{
    const std::string name = std::to_string(number);
    const HRESULT hr = root.OpenStorage(name, storage);
    if (hr == STG_E_FILENOTFOUND)
        return false;
    if (FAILED(hr))
        throw FormatError(IsAccessDenied(hr) ? E_IMX_ACCESS_DENIED : E_IMX_FORMAT,
                          "patient storage \"" + name + "\" could not be opened: " + StgErrorText(hr));
    return true;
}

// Gives failures in reading the patient records a code of their own, with the cause kept in the
// text.
[[noreturn]] void ThrowPatientRecord(const std::string& why)
{
    throw FormatError(E_IMX_PATIENT_RECORD, "patient records could not be read: " + why);
}

// Runs one reading step. Memory runs out only when a file claims far more
// than a good exchange file holds, so the file is taken as damaged rather
// than as unreadable for now, and nothing but the area's error leaves.
template <class Step>
auto MemoryBounded(Step step) -> decltype(step())
{
    // Only bad_alloc is translated; a FormatError from the step passes through with its own code.
    try {
        return step();
    } catch (const std::bad_alloc&) {
        throw FormatError(E_IMX_FORMAT, "exchange file claims more than memory holds: it is damaged");
    }
}

} // namespace

void KjfFileReader::Open(const std::string& path)
{
    MemoryBounded([&] { OpenChecked(path); });
}

// Works on a local file and sets the members last, so a file that fails to open or fails the
// layout check leaves the previous file_ and patientCount_ untouched.
void KjfFileReader::OpenChecked(const std::string& path)
{
    platform::storage::CompoundFileReader file;
    const HRESULT hr = file.Open(path, Sharing::Exclusive);
    if (FAILED(hr)) {
        // E_IMX_FORMAT is the fallback for results that mean neither a missing file or path nor a
        // denial.
        std::int32_t code = E_IMX_FORMAT;
        if (hr == STG_E_FILENOTFOUND || hr == STG_E_PATHNOTFOUND)
            code = E_IMX_FILE_NOT_FOUND;
        else if (IsAccessDenied(hr))
            code = E_IMX_ACCESS_DENIED;
        throw FormatError(code, "exchange file \"" + path + "\" could not be opened: " + StgErrorText(hr));
    }
    // Every element is checked before anything is read, so a file with a
    // damaged name is refused whole rather than read in part; the check
    // counts the patients too.
    const int patients = CheckFileLayout(file.Root());
    file_ = std::move(file);
    patientCount_ = patients;
}

// Gives 0 instead of throwing when no file is open, so a loop from 1 to the count does nothing.
int KjfFileReader::PatientCount()
{
    return IsOpen() ? patientCount_ : 0;
}

// Throws E_IMX_FORMAT without an open file and E_IMX_NO_PATIENT for a number that has no storage,
// so callers get a usable storage or an exception. It does not bound memory itself; the methods
// here call it inside their own MemoryBounded step.
StorageReader KjfFileReader::OpenPatient(int patientNumber)
{
    const std::string name = std::to_string(patientNumber);
    if (!IsOpen())
        throw FormatError(E_IMX_FORMAT, "no exchange file is open");
    StorageReader storage;
    // Numbers below 1 are turned away first, so names such as "0" or "-1" are never looked up.
    if (patientNumber < 1 || !OpenPatientStorage(file_.Root(), patientNumber, storage))
        throw FormatError(E_IMX_NO_PATIENT, "exchange file has no patient " + name);
    return storage;
}

// Reads just the first record's bytes instead of decoding the whole patient stream as
// ReadPatientRecords does.
tagPATIENTDATA1 KjfFileReader::PatientIdent(int patientNumber)
{
    return MemoryBounded([&] {
        // The storage is a temporary that is gone after this statement while the stream is still
        // to be read, so a StreamReader has to stay usable without its StorageReader. A missing
        // patient or stream fails outside the try below and keeps its own code.
        StreamReader stream = OpenRequiredStream(OpenPatient(patientNumber), kStreamPatient);
        StreamByteSource source(stream, kStreamPatient);
        std::vector<std::uint8_t> bytes(tagPATIENTDATA1::kSize);
        try {
            if (ReadUpTo(source, bytes) < bytes.size())
                ThrowPatientRecord("the \"Patient\" stream is shorter than the first record");
        } catch (const FormatError& error) {
            // The short-record error thrown inside the try lands here as well; rethrowing it keeps
            // its text from getting the same prefix twice. Other errors, such as a failed block
            // read, change from E_IMX_FORMAT to E_IMX_PATIENT_RECORD.
            if (error.Code() == E_IMX_PATIENT_RECORD)
                throw;
            ThrowPatientRecord(error.what());
        }
        // Works in place with the first record's seed and has to come before Unpack, which takes
        // the fields from these bytes.
        Scramble(bytes, kPatientRecordSeeds[0]);
        return Unpack<tagPATIENTDATA1>(bytes);
    });
}

namespace {

// A missing stream keeps E_IMX_FORMAT because it is opened outside the try; a failed read or a
// short stream becomes E_IMX_PATIENT_RECORD.
PatientRecords ReadPatientStream(const StorageReader& storage)
{
    StreamReader stream = OpenRequiredStream(storage, kStreamPatient);
    StreamByteSource source(stream, kStreamPatient);
    PatientRecords records;
    bool whole = false;
    try {
        whole = ReadEntry(source, records);
    } catch (const FormatError& error) {
        ThrowPatientRecord(error.what());
    }
    // Tested after the try, so this error is not caught and wrapped a second time.
    if (!whole)
        ThrowPatientRecord("the \"Patient\" stream is shorter than the first record");
    return records;
}

} // namespace

// Returns the structured-storage result instead of throwing an area error, and STG_E_INVALIDHANDLE
// when no file is open. The storage is opened only for its result and let go on return; the number
// is not checked against a range first.
HRESULT KjfFileReader::OpenPatientResult(int patientNumber)
{
    return MemoryBounded([&]() -> HRESULT {
        if (!IsOpen())
            return STG_E_INVALIDHANDLE;
        StorageReader storage;
        return file_.Root().OpenStorage(std::to_string(patientNumber), storage);
    });
}

PatientRecords KjfFileReader::ReadPatientRecords(int patientNumber)
{
    return MemoryBounded([&] {
        return ReadPatientStream(OpenPatient(patientNumber));
    });
}

// The size is in stored bytes, not entries. An absent stream gives nullopt, but an absent patient
// throws E_IMX_NO_PATIENT.
std::optional<std::uint64_t> KjfFileReader::StreamSize(int patientNumber, std::string_view name)
{
    return MemoryBounded([&]() -> std::optional<std::uint64_t> {
        StreamReader stream;
        if (!OpenOptionalStream(OpenPatient(patientNumber), name, stream))
            return std::nullopt;
        return stream.SizeBytes();
    });
}

// Opens the storage once and reads each section from it. Only the patient stream is required; an
// absent section stays nullopt, while a damaged one throws and no part of the patient is returned.
KjfPatient KjfFileReader::ReadPatient(int patientNumber)
{
    return MemoryBounded([&] {
        const StorageReader storage = OpenPatient(patientNumber);
        KjfPatient patient;
        patient.patient = ReadPatientStream(storage);
        patient.logbook = ReadOptionalStream<tagLOGBOOKENTRYX>(storage, kStreamLogbook);
        patient.measurements = ReadOptionalStream<MeasurementEntry>(storage, kStreamMeasurement);
        patient.therapies = ReadOptionalStream<TherapyEntry>(storage, kStreamTherapy);
        patient.therapyPlans = ReadOptionalStream<TherapyPlanEntry>(storage, kStreamTherapyPlan);
        patient.notes = ReadOptionalStream<tagNOTE>(storage, kStreamNote);
        patient.visits = ReadOptionalStream<tagVISIT>(storage, kStreamVisits);
        patient.basalRates = ReadOptionalStream<BasalRateEntry>(storage, kStreamBasalRate);
        patient.educations = ReadOptionalStream<EducationEntry>(storage, kStreamEducation);
        patient.medications = ReadOptionalStream<MedicationEntry>(storage, kStreamMedication);
        patient.complications = ReadOptionalStream<ComplicationEntry>(storage, kStreamComplication);
        patient.qualityOfLife = ReadOptionalStream<QualityOfLifeEntry>(storage, kStreamQualityOfLife);
        return patient;
    });
}

KjfStream<tagCODINGENTRY> KjfFileReader::ReadCoding()
{
    return MemoryBounded([&] {
        if (!IsOpen())
            throw FormatError(E_IMX_FORMAT, "no exchange file is open");
        return ReadOptionalStream<tagCODINGENTRY>(file_.Root(), kStreamCoding);
    });
}

KjfStream<tagUNITRANGEENTRY> KjfFileReader::ReadUnits()
{
    return MemoryBounded([&] {
        if (!IsOpen())
            throw FormatError(E_IMX_FORMAT, "no exchange file is open");
        return ReadOptionalStream<tagUNITRANGEENTRY>(file_.Root(), kStreamUnits);
    });
}

// Unlike ReadPatient, this throws when the stream is absent. Nothing ties Entry to `name`, so the
// caller has to pair them, or the bytes are decoded as the wrong kind of entry.
template <class Entry>
std::vector<Entry> KjfFileReader::ReadStream(int patientNumber, std::string_view name)
{
    return MemoryBounded([&] {
        StreamReader stream = OpenRequiredStream(OpenPatient(patientNumber), name);
        return ReadEntries<Entry>(stream, name);
    });
}

// The template's body is in this source file, so other sources can link only against the entry
// types listed here; a further type needs its own line.
template std::vector<tagLOGBOOKENTRYX> KjfFileReader::ReadStream(int, std::string_view);
template std::vector<MeasurementEntry> KjfFileReader::ReadStream(int, std::string_view);
template std::vector<TherapyEntry> KjfFileReader::ReadStream(int, std::string_view);
template std::vector<TherapyPlanEntry> KjfFileReader::ReadStream(int, std::string_view);
template std::vector<tagNOTE> KjfFileReader::ReadStream(int, std::string_view);
template std::vector<tagVISIT> KjfFileReader::ReadStream(int, std::string_view);
template std::vector<BasalRateEntry> KjfFileReader::ReadStream(int, std::string_view);
template std::vector<EducationEntry> KjfFileReader::ReadStream(int, std::string_view);
template std::vector<MedicationEntry> KjfFileReader::ReadStream(int, std::string_view);
template std::vector<ComplicationEntry> KjfFileReader::ReadStream(int, std::string_view);
template std::vector<QualityOfLifeEntry> KjfFileReader::ReadStream(int, std::string_view);

KjfFile ReadKjfFile(const std::string& path)
{
    KjfFileReader reader;
    reader.Open(path);
    KjfFile file;
    file.coding = reader.ReadCoding();
    file.units = reader.ReadUnits();
    const int count = reader.PatientCount();
    // The layout check has proved that storages "1" to `count` exist, so the loop needs no test
    // for gaps.
    for (int number = 1; number <= count; ++number)
        file.patients.push_back(reader.ReadPatient(number));
    return file;
}

} // namespace VelKjfFile
