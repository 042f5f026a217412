#pragma once
// Which message the run shows when the exchange-file writer fails, from the
// storage, stream and step the failure names, and whether the file is then
// dropped (a patient record that could not be written) or kept with what
// was written before.
#include <cstdint>
#include <string>
#include <vector>

#include "VelKjfFile/KjfWriteFailure.h"
#include "platform/com/HResult.h"

namespace VelKjfConv {

struct FailureMessage {
    int text = 0;                     // a text of the library; 0: `plain` is shown as it is
    std::vector<std::string> inserts; // for `text`
    std::string plain;
    bool dropFile = false;
    bool operator==(const FailureMessage&) const = default;
};

// `patientId` is the source's patient ID (the logbook's texts name it);
// `textFileLayout` chooses the logbook write's text (48 there, 51 for the
// database layouts).
FailureMessage MessageForWriteFailure(const VelKjfFile::KjfWriteFailure& failure, std::int32_t patientId,
                                      bool textFileLayout);

// The message shown when the exchange file `path` cannot be completed and
// put in place (a full disk at its end): text 47 with the file and the
// reason the writer's result gives, as for a patient record.
FailureMessage MessageForCloseFailure(const VelKjfFormat::FormatError& failure, const std::string& path);

// The text shown when a patient record cannot be written, by the write's
// structured-storage result; a result outside the known ones gets the text
// of "other reasons".
std::string PatientRecordWriteText(HRESULT result);

} // namespace VelKjfConv
