// The converter's exported entry points (C linkage, exported by name).
// Numbers go through the codec, never the process locale, so the locale is
// left as the caller has it. No exception leaves these functions.
#include "VelKjfConv/LorantEntryPoints.h"

#include <exception>

#include "LorantExport.h"
#include "LorantImport.h"
#include "platform/sys/UserMessage.h"

#define LORANT_EXPORT extern "C" __attribute__((visibility("default")))

LORANT_EXPORT std::int32_t LorantExport(LorantProgressProc progress, void* context, const char* fileName,
                                        IUnknown* database, const char* dateFrom, const char* dateTo,
                                        std::int32_t sectionFlags)
{
    VelKjfConv::ProgressBlock block(progress, context);
    VelKjfConv::ExportRequest request;
    request.fileName = fileName != nullptr ? fileName : "";
    request.dateFrom = dateFrom != nullptr ? dateFrom : "";
    request.dateTo = dateTo != nullptr ? dateTo : "";
    request.sectionFlags = sectionFlags;
    return VelKjfConv::RunLorantExport(block, database, request);
}

LORANT_EXPORT std::int32_t LorantImport(LorantProgressProc progress, void* context, const char* fileName,
                                        std::int32_t* patientCount, JXCOMOBJLib::tagCODINGENTRY** coding,
                                        std::int32_t* codingCount, JXCOMOBJLib::tagUNITRANGEENTRY** units,
                                        std::int32_t* unitCount, IUnknown* database, JXCOMOBJLib::IPatient*** patients)
{
    VelKjfConv::ProgressBlock block(progress, context);
    const VelKjfConv::ImportOutputs outputs{patientCount, coding, codingCount, units, unitCount, patients};
    return VelKjfConv::RunLorantImport(block, database, fileName != nullptr ? fileName : "", outputs);
}
