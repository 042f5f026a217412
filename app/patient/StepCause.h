#pragma once
// Why a step that copies the data to a file or back (a backup, a restore, an
// export) failed, as not_stored::Tell names it: what the database layer and
// the step's own file calls noted since `watch` began (FailureWatch::
// fileCause), else what the step's code says (a full disk, a refused access).
#include <string>

#include "VelUtilities/PlaceCause.h"
#include "platform/com/HResult.h"
#include "platform/db/DbError.h"
#include "platform/sys/WinTypes.h"

DWORD StepCause(const platform::db::FailureWatch& watch, HRESULT code);
