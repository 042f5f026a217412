#pragma once
// Reads an exchange file: how many patients it holds, a patient's
// identification, and every stream's entries through the codec.
//
// The file is opened for reading with exclusive sharing and stays locked
// until Close. Each call opens the patient storage it needs and releases it
// before returning.
//
// Failures throw VelKjfFormat::FormatError with the area's code and leave
// the reader and the file as they were:
//  - Open: a missing file E_IMX_FILE_NOT_FOUND; a denied file or one in use
//    E_IMX_ACCESS_DENIED; anything else (not a compound file, a damaged or
//    cut-off one, one holding an element other than the format's: see
//    FileLayout.h) E_IMX_FORMAT;
//  - a file that needs more memory than there is, at any step: E_IMX_FORMAT;
//  - a patient number without storage: E_IMX_NO_PATIENT;
//  - a "Patient" stream without its records: E_IMX_PATIENT_RECORD;
//  - a missing stream that the call needs, a stream the file cannot give,
//    or one that ends inside an entry: E_IMX_FORMAT.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VelKjfFile/KjfPatient.h"
#include "platform/storage/CompoundFileReader.h"

namespace VelKjfFile {

class KjfFileReader {
public:
    // Opens the file; a reader already open keeps its file when this fails.
    void Open(const std::string& path);
    void Close() { file_.Close(); }
    bool IsOpen() const { return file_.IsOpen(); }

    // The number n of patient storages, "1" to "n", as Open found and
    // checked them (a file with a gap, or with a storage that could not be
    // opened, was refused there); 0 for an empty file or none open.
    int PatientCount();

    // Record 1 of the patient's "Patient" stream (the identification and
    // names), unscrambled.
    VelKjfFormat::tagPATIENTDATA1 PatientIdent(int patientNumber);

    // The patient's whole content: the six patient records (required) and
    // each other stream that the storage holds.
    KjfPatient ReadPatient(int patientNumber);

    // For reading a patient stream by stream: whether storage n opens (the
    // storage layer's result, S_OK when it does), the six patient records
    // alone, and a stream's size in bytes (std::nullopt when the storage has
    // no such stream).
    HRESULT OpenPatientResult(int patientNumber);
    VelKjfFormat::PatientRecords ReadPatientRecords(int patientNumber);
    std::optional<std::uint64_t> StreamSize(int patientNumber, std::string_view name);

    // The root streams; std::nullopt when the file has none.
    KjfStream<VelKjfFormat::tagCODINGENTRY> ReadCoding();
    KjfStream<VelKjfFormat::tagUNITRANGEENTRY> ReadUnits();

    // The entries of one patient stream, which must exist.
    template <class Entry>
    std::vector<Entry> ReadStream(int patientNumber, std::string_view name);

private:
    void OpenChecked(const std::string& path);
    platform::storage::StorageReader OpenPatient(int patientNumber);

    platform::storage::CompoundFileReader file_;
    int patientCount_ = 0; // as Open found them
};

// Reads the whole file at `path`: root streams and patients "1" to "n".
KjfFile ReadKjfFile(const std::string& path);

} // namespace VelKjfFile
