// The VelImportExport server library: the two filters, the four entry
// points and the registration of its type library.
#include "VelUtilities/Registration.h"
#include "importexport/server/CoCSVFile.h"
#include "importexport/server/CoKJFFile.h"
#include "platform/com/ClassFactory.h"

namespace {

const platform::com::ClassEntry c_classes[] = {
    platform::com::ClassEntryOf<ImportExport::CoCSVFile>(),
    platform::com::ClassEntryOf<ImportExport::CoKJFFile>(),
};

} // namespace

// The type library's keys come from registrar script 1.
BEACON_SERVER_ENTRY_POINTS_WITH_TYPE_LIBRARY(c_classes, 1)
