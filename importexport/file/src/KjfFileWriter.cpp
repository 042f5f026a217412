/*
 * Writes an exchange file through the structured-storage writer, whole with WriteKjfFile or step
 * by step with KjfFileWriter. Create comes first, then the patients and root streams, then Close,
 * which completes the file. Each patient becomes a storage named by a running number, and its
 * sections go through WriteStream, which lets the codec write each entry into a StreamByteSink. A
 * failed storage call leaves as a KjfWriteFailure that names the step and the place.
 */
#include "VelKjfFile/KjfFileWriter.h"

#include "AccessDenied.h"
#include "VelKjfFile/FileErrors.h"
#include "VelKjfFile/KjfWriteFailure.h"
#include "VelKjfFile/StreamByteSink.h"
#include "VelKjfFormat/StreamNames.h"
#include "platform/storage/StorageErrors.h"

namespace VelKjfFile {
namespace {

using namespace VelKjfFormat;
using platform::storage::StgErrorText;
using platform::storage::StorageWriter;
using platform::storage::StreamWriter;

// Storages and the file itself: denial and sharing conflicts have their own
// code, other failures keep the structured-storage code.
[[noreturn]] void ThrowCreateFailure(HRESULT hr, const std::string& what, KjfWriteStep step,
                                    const std::string& storage = {})
{
    // The code may be replaced by E_IMX_ACCESS_DENIED, but Result() still gives the original `hr`.
    throw KjfWriteFailure(IsAccessDenied(hr) ? E_IMX_ACCESS_DENIED : hr, what + ": " + StgErrorText(hr), step,
                          storage, {}, hr);
}

// Stream failures share the code E_IMX_WRITE, a denial included; the step and Result() tell them
// apart.
[[noreturn]] void ThrowWriteFailure(HRESULT hr, const std::string& storage, std::string_view name, KjfWriteStep step)
{
    throw KjfWriteFailure(E_IMX_WRITE,
                          "exchange file stream \"" + std::string(name) + "\" could not be written: " + StgErrorText(hr),
                          step, storage, std::string(name), hr);
}

// `storageName` is the patient storage's name, empty for the root.
template <class Entry>
void WriteStream(StorageWriter& storage, const std::string& storageName, std::string_view name,
                 const std::vector<Entry>& entries)
{
    // The stream is created even for an empty vector, so it reads back as present without entries
    // rather than as absent.
    StreamWriter stream;
    if (HRESULT hr = storage.CreateStream(name, stream); FAILED(hr))
        ThrowWriteFailure(hr, storageName, name, KjfWriteStep::CreateStream);
    StreamByteSink sink(stream, std::string(name));
    try {
        for (const auto& entry : entries)
            WriteEntry(sink, entry);
    } catch (const FormatError&) {
        // The codec knows only that the sink refused; the stream knows why.
        if (FAILED(sink.LastResult()))
            ThrowWriteFailure(sink.LastResult(), storageName, name, KjfWriteStep::WriteEntry);
        // With the sink's last result still good, the error came from the codec itself and goes on
        // unchanged.
        throw;
    }
    // Closed explicitly because completing the stream can fail too, and the caller has to hear of
    // it.
    if (HRESULT hr = stream.Close(); FAILED(hr))
        ThrowWriteFailure(hr, storageName, name, KjfWriteStep::ReleaseStream);
}

// A section that is nullopt creates no stream. Dereferencing selects the vector overload above, so
// this does not call itself.
template <class Entry>
void WriteStream(StorageWriter& storage, const std::string& storageName, std::string_view name,
                 const KjfStream<Entry>& entries)
{
    if (entries)
        WriteStream(storage, storageName, name, *entries);
}

} // namespace

void KjfFileWriter::Create(const std::string& path)
{
    if (HRESULT hr = file_.Create(path); FAILED(hr))
        ThrowCreateFailure(hr, "exchange file \"" + path + "\" could not be created", KjfWriteStep::CreateFile);
    // Reset only after the file was created, so its first patient is stored as "1".
    patientCount_ = 0;
}

// Returns the number under which the patient was stored: after two patients the next one goes into
// "3" and the call returns 3.
int KjfFileWriter::WritePatient(const KjfPatient& patient)
{
    const std::string name = std::to_string(patientCount_ + 1);
    StorageWriter storage;
    if (HRESULT hr = file_.Root().CreateStorage(name, storage); FAILED(hr))
        ThrowCreateFailure(hr, "patient storage \"" + name + "\" could not be created", KjfWriteStep::CreateStorage,
                           name);
    // Counted as soon as the storage exists. If a stream fails later, the number stays used and
    // another call does not try to create the same name again.
    ++patientCount_;
    // The streams without data of this system first, then the patient's own
    // data, in the order the filter's export writes them.
    WriteStream(storage, name, kStreamNote, patient.notes);
    WriteStream(storage, name, kStreamVisits, patient.visits);
    WriteStream(storage, name, kStreamBasalRate, patient.basalRates);
    WriteStream(storage, name, kStreamEducation, patient.educations);
    WriteStream(storage, name, kStreamMedication, patient.medications);
    WriteStream(storage, name, kStreamComplication, patient.complications);
    WriteStream(storage, name, kStreamQualityOfLife, patient.qualityOfLife);
    // Wrapped in a vector of one to take the same path as the lists. This stream is written for
    // each patient, as the reader requires it.
    WriteStream(storage, name, kStreamPatient, std::vector{patient.patient});
    WriteStream(storage, name, kStreamLogbook, patient.logbook);
    WriteStream(storage, name, kStreamMeasurement, patient.measurements);
    WriteStream(storage, name, kStreamTherapy, patient.therapies);
    WriteStream(storage, name, kStreamTherapyPlan, patient.therapyPlans);
    // WriteStream has closed each stream by now, so the storage is completed after its contents.
    if (HRESULT hr = storage.Close(); FAILED(hr))
        ThrowCreateFailure(hr, "patient storage \"" + name + "\" could not be completed", KjfWriteStep::ReleaseStorage,
                           name);
    return patientCount_;
}

// The empty storage name marks the root in a failure. Calling this with no entries still creates
// the stream.
void KjfFileWriter::WriteCoding(const std::vector<tagCODINGENTRY>& entries)
{
    WriteStream(file_.Root(), {}, kStreamCoding, entries);
}

void KjfFileWriter::WriteUnits(const std::vector<tagUNITRANGEENTRY>& entries)
{
    WriteStream(file_.Root(), {}, kStreamUnits, entries);
}

// The result becomes the code as it is; unlike in Create, a denial is not turned into
// E_IMX_ACCESS_DENIED.
void KjfFileWriter::Close()
{
    if (HRESULT hr = file_.Close(); FAILED(hr))
        throw KjfWriteFailure(hr, "exchange file could not be completed: " + StgErrorText(hr), KjfWriteStep::CloseFile,
                              {}, {}, hr);
}

// Leaves patientCount_ as it is; the next successful Create resets it.
void KjfFileWriter::Abandon()
{
    file_.Abandon();
}

void WriteKjfFile(const std::string& path, const KjfFile& file)
{
    // A failure leaves the writer open; its builder then completes the file
    // with what was written when it goes.
    KjfFileWriter writer;
    writer.Create(path);
    // Storage numbers follow the order of the vector: file.patients[0] becomes "1", whatever
    // number it had where it was read.
    for (const auto& patient : file.patients)
        writer.WritePatient(patient);
    if (file.coding)
        writer.WriteCoding(*file.coding);
    if (file.units)
        writer.WriteUnits(*file.units);
    // Called explicitly so that a failure to complete the file reaches the caller as an exception.
    writer.Close();
}

} // namespace VelKjfFile
