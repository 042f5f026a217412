#pragma once
// The export entry point's run: the legacy database's code tree and units,
// then each listed patient that is not locked or in use, into a new
// exchange file, reporting each step through the progress block.
#include <cstdint>
#include <string>

#include "ProgressBlock.h"

namespace VelKjfConv {

struct ExportRequest {
    std::string fileName;
    std::string dateFrom; // "YYYYMMDD"; dated entries are compared as texts
    std::string dateTo;
    std::int32_t sectionFlags = 0;
};

// 0 when the file was written; 20 when it could not be created, a patient
// could not be written or the run failed (no file is left then).
std::int32_t RunLorantExport(ProgressBlock& progress, IUnknown* database, const ExportRequest& request);

} // namespace VelKjfConv
