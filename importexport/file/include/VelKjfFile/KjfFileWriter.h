#pragma once
// Writes an exchange file: patient storages "1".."n" with their streams and
// the root streams "Coding" and "Units", every entry through the codec.
//
// The file is built beside the target and put in place by Close, so the
// target is replaced by a whole compound file or not at all. After a failed
// write Close still completes the container with what was written before
// it; Abandon drops everything instead.
//
// Failures throw KjfWriteFailure (a VelKjfFormat::FormatError) naming the
// patient storage, the stream and the step, with the area's code:
//  - Create, or creating a patient storage: a denied or read-only target or a
//    target in use gives E_IMX_ACCESS_DENIED, any other failure its STG_E code;
//  - creating, writing or completing a stream: E_IMX_WRITE;
//  - completing a patient storage: as creating it;
//  - Close: the STG_E code of the medium's failure.
#include <string>
#include <string_view>
#include <vector>

#include "VelKjfFile/KjfPatient.h"
#include "VelKjfFile/KjfWriteFailure.h"
#include "platform/storage/CompoundFileWriter.h"

namespace VelKjfFile {

class KjfFileWriter {
public:
    void Create(const std::string& path);

    // Writes the patient as the next patient storage and returns its number
    // (1 for the first). Streams held as std::nullopt are left out.
    int WritePatient(const KjfPatient& patient);

    // The root streams; each at most once per file.
    void WriteCoding(const std::vector<VelKjfFormat::tagCODINGENTRY>& entries);
    void WriteUnits(const std::vector<VelKjfFormat::tagUNITRANGEENTRY>& entries);

    void Close();
    void Abandon();
    bool IsOpen() const { return file_.IsOpen(); }

private:
    platform::storage::CompoundFileWriter file_;
    int patientCount_ = 0;
};

// Writes the whole file at `path`: the patients in order, then the root
// streams (those that are not std::nullopt). On a failure the file keeps
// what was written before it, and the failure is thrown.
void WriteKjfFile(const std::string& path, const KjfFile& file);

} // namespace VelKjfFile
