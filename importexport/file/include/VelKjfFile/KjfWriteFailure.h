#pragma once
// A failure of the exchange-file writer that says where it happened: the
// patient storage, the stream and the step, with the structured-storage
// result. The area's code (FormatError::Code) stays what callers that only
// need the code have always read.
#include <string>

#include "VelKjfFormat/FormatError.h"
#include "platform/com/HResult.h"

namespace VelKjfFile {

enum class KjfWriteStep {
    CreateFile,     // the file itself
    CreateStorage,  // a patient storage
    CreateStream,   // a stream of a patient storage or of the root
    WriteEntry,     // an entry of a stream
    ReleaseStream,  // completing a stream
    ReleaseStorage, // completing a patient storage
    CloseFile,      // completing the file and putting it in place
};

class KjfWriteFailure : public VelKjfFormat::FormatError {
public:
    KjfWriteFailure(std::int32_t code, const std::string& what, KjfWriteStep step, std::string storage,
                    std::string stream, HRESULT result)
        : FormatError(code, what), step_(step), storage_(std::move(storage)), stream_(std::move(stream)),
          result_(result)
    {
    }

    KjfWriteStep Step() const noexcept { return step_; }
    // The patient storage ("1", "2", ...); empty for the root and the file.
    const std::string& Storage() const noexcept { return storage_; }
    // The stream ("Logbook"); empty for a storage or the file.
    const std::string& Stream() const noexcept { return stream_; }
    // The structured-storage result of the failed step.
    HRESULT Result() const noexcept { return result_; }

private:
    KjfWriteStep step_;
    std::string storage_;
    std::string stream_;
    HRESULT result_;
};

} // namespace VelKjfFile
