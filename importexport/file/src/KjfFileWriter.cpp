#include "VelKjfFile/KjfFileWriter.h"

#include "AccessDenied.h"
#include "VelKjfFile/FileErrors.h"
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
[[noreturn]] void ThrowCreateFailure(HRESULT hr, const std::string& what)
{
    throw FormatError(IsAccessDenied(hr) ? E_IMX_ACCESS_DENIED : hr, what + ": " + StgErrorText(hr));
}

[[noreturn]] void ThrowWriteFailure(HRESULT hr, std::string_view name)
{
    throw FormatError(E_IMX_WRITE, "exchange file stream \"" + std::string(name) + "\" could not be written: " +
                                       StgErrorText(hr));
}

template <class Entry>
void WriteStream(StorageWriter& storage, std::string_view name, const std::vector<Entry>& entries)
{
    StreamWriter stream;
    if (HRESULT hr = storage.CreateStream(name, stream); FAILED(hr))
        ThrowWriteFailure(hr, name);
    StreamByteSink sink(stream, std::string(name));
    try {
        for (const auto& entry : entries)
            WriteEntry(sink, entry);
    } catch (const FormatError&) {
        // The codec knows only that the sink refused; the stream knows why.
        if (FAILED(sink.LastResult()))
            ThrowWriteFailure(sink.LastResult(), name);
        throw;
    }
    if (HRESULT hr = stream.Close(); FAILED(hr))
        ThrowWriteFailure(hr, name);
}

template <class Entry>
void WriteStream(StorageWriter& storage, std::string_view name, const KjfStream<Entry>& entries)
{
    if (entries)
        WriteStream(storage, name, *entries);
}

} // namespace

void KjfFileWriter::Create(const std::string& path)
{
    if (HRESULT hr = file_.Create(path); FAILED(hr))
        ThrowCreateFailure(hr, "exchange file \"" + path + "\" could not be created");
    patientCount_ = 0;
}

int KjfFileWriter::WritePatient(const KjfPatient& patient)
{
    const std::string name = std::to_string(patientCount_ + 1);
    StorageWriter storage;
    if (HRESULT hr = file_.Root().CreateStorage(name, storage); FAILED(hr))
        ThrowCreateFailure(hr, "patient storage \"" + name + "\" could not be created");
    ++patientCount_;
    // The streams without data of this system first, then the patient's own
    // data, in the order the filter's export writes them.
    WriteStream(storage, kStreamNote, patient.notes);
    WriteStream(storage, kStreamVisits, patient.visits);
    WriteStream(storage, kStreamBasalRate, patient.basalRates);
    WriteStream(storage, kStreamEducation, patient.educations);
    WriteStream(storage, kStreamMedication, patient.medications);
    WriteStream(storage, kStreamComplication, patient.complications);
    WriteStream(storage, kStreamQualityOfLife, patient.qualityOfLife);
    WriteStream(storage, kStreamPatient, std::vector{patient.patient});
    WriteStream(storage, kStreamLogbook, patient.logbook);
    WriteStream(storage, kStreamMeasurement, patient.measurements);
    WriteStream(storage, kStreamTherapy, patient.therapies);
    WriteStream(storage, kStreamTherapyPlan, patient.therapyPlans);
    if (HRESULT hr = storage.Close(); FAILED(hr))
        ThrowCreateFailure(hr, "patient storage \"" + name + "\" could not be completed");
    return patientCount_;
}

void KjfFileWriter::WriteCoding(const std::vector<tagCODINGENTRY>& entries)
{
    WriteStream(file_.Root(), kStreamCoding, entries);
}

void KjfFileWriter::WriteUnits(const std::vector<tagUNITRANGEENTRY>& entries)
{
    WriteStream(file_.Root(), kStreamUnits, entries);
}

void KjfFileWriter::Close()
{
    if (HRESULT hr = file_.Close(); FAILED(hr))
        throw FormatError(hr, "exchange file could not be completed: " + StgErrorText(hr));
}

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
    for (const auto& patient : file.patients)
        writer.WritePatient(patient);
    if (file.coding)
        writer.WriteCoding(*file.coding);
    if (file.units)
        writer.WriteUnits(*file.units);
    writer.Close();
}

} // namespace VelKjfFile
