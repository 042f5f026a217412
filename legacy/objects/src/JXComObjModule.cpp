// The JXComObj server library: its classes, the four entry points and the
// registration of its type library.
#include "Coding.h"
#include "ComLorantDB.h"
#include "Logbook.h"
#include "Measure.h"
#include "Note.h"
#include "Patient.h"
#include "Report.h"
#include "ReportObject.h"
#include "Selection.h"
#include "Units.h"
#include "User.h"
#include "VelUtilities/Registration.h"
#include "platform/com/ClassFactory.h"

namespace {

const platform::com::ClassEntry c_classes[] = {
    platform::com::ClassEntryOf<JXComObj::CComLorantDB>(),
    platform::com::ClassEntryOf<JXComObj::CPatient>(),
    platform::com::ClassEntryOf<JXComObj::CUser>(),
    platform::com::ClassEntryOf<JXComObj::CCoding>(),
    platform::com::ClassEntryOf<JXComObj::CUnits>(),
    platform::com::ClassEntryOf<JXComObj::CSelection>(),
    platform::com::ClassEntryOf<JXComObj::CReportObject>(),
    platform::com::ClassEntryOf<JXComObj::CReport>(),
    platform::com::ClassEntryOf<JXComObj::CLogbook>(),
    platform::com::ClassEntryOf<JXComObj::CNote>(),
    platform::com::ClassEntryOf<JXComObj::CMeasure>(),
};

} // namespace

// The type library's keys come from registrar script 1.
BEACON_SERVER_ENTRY_POINTS_WITH_TYPE_LIBRARY(c_classes, 1)
