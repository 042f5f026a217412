/*
 * Turns a failure of the exchange-file writer into a text number with its inserts, or into a plain
 * text. MessageForWriteFailure picks by step first, then by stream and layout;
 * MessageForCloseFailure covers the end of the file. Both take the wording for a storage result
 * from PatientRecordWriteText.
 */
#include "WriteFailureMessage.h"

#include "VelKjfFormat/StreamNames.h"

namespace VelKjfConv {

using VelKjfFile::KjfWriteStep;

std::string PatientRecordWriteText(HRESULT result) {
    // The labels lie above the range of a signed 32-bit value, so the result is compared as
    // unsigned.
    switch (static_cast<std::uint32_t>(result)) {
    case 0x8000000Au: return "Part or all of the data to be written is currently unavailable.";
    case 0x80030005u: return "The caller does not have sufficient permissions for writing to this stream object.";
    case 0x80030009u: return "One of the pointer values is invalid.";
    case 0x8003001Du: return "The write operation was not completed due to a disk error.";
    case 0x80030070u:
        return "The write operation was not completed because there is no space left on the storage device.";
    case 0x80030102u: return "The object has been invalidated by a revert operation above it in the transaction tree.";
    default: return "Data cannot be written for reasons other than no access or space.";
    }
}

namespace {

FailureMessage Text(int text, std::vector<std::string> inserts) { return {text, std::move(inserts), {}, false}; }

} // namespace

FailureMessage MessageForWriteFailure(const VelKjfFile::KjfWriteFailure& failure, std::int32_t patientId,
                                      bool textFileLayout) {
    const std::string& stream = failure.Stream();
    const std::string& number = failure.Storage();
    const bool logbook = stream == VelKjfFormat::kStreamLogbook;
    // An empty stream name means the failure concerns the patient's storage itself.
    const std::string what = stream.empty() ? std::string("Patient: ") : stream + ": ";
    switch (failure.Step()) {
    case KjfWriteStep::CreateStorage: return Text(50, {"Patient: CreateStorage ", number});
    case KjfWriteStep::CreateStream:
        // The logbook's texts name the source's patient ID, the others the storage.
        return Text(50, {what, logbook ? std::to_string(patientId) : number});
    case KjfWriteStep::WriteEntry:
        // This is the one case that sets dropFile; it carries its own words, with text number 0.
        if (stream == VelKjfFormat::kStreamPatient) return {0, {}, PatientRecordWriteText(failure.Result()), true};
        // For the logbook the layout decides: database layouts get text 51 with the patient ID,
        // text files fall through to text 48 with the storage number.
        if (logbook && !textFileLayout) return Text(51, {what, std::to_string(patientId)});
        return Text(48, {number});
    case KjfWriteStep::ReleaseStream:
    case KjfWriteStep::ReleaseStorage: return Text(51, {what, number});
    case KjfWriteStep::CreateFile: return Text(46, {"(Check target directory.)"});
    // Leaves the switch for the general text 51 below, which also serves a step value without a
    // case.
    case KjfWriteStep::CloseFile: break;
    }
    return Text(51, {what, number});
}

FailureMessage MessageForCloseFailure(const VelKjfFormat::FormatError& failure, const std::string& path) {
    // The pointer form of dynamic_cast gives null for any other FormatError instead of throwing.
    const auto* write = dynamic_cast<const VelKjfFile::KjfWriteFailure*>(&failure);
    // A failure without a structured-storage result has only its own words.
    return Text(47, {path, write ? PatientRecordWriteText(write->Result()) : std::string(failure.what())});
}

} // namespace VelKjfConv
