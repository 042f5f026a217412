#pragma once
// Why a step that copies the data to a file or back (a backup, a restore, an
// export) failed, as not_stored::Tell names it: what the database layer and
// the step's own file calls noted since `watch` began (FailureWatch::
// fileCause), else what the step's code says (a full disk, a refused access).
#include <string>

#include "platform/com/HResult.h"
#include "platform/db/DbError.h"
#include "platform/sys/WinTypes.h"

DWORD StepCause(const platform::db::FailureWatch& watch, HRESULT code);

// `cause` for a step that read or wrote `place` (a file, or the folder it
// wrote into): a place that is gone (a stick pulled), or a folder written
// into that is write-protected, is told as such, whatever error the failed
// call met there (an I/O error, most often); a full disk and another
// program's lock stand as they are.
enum class Use { Read, Written };
DWORD PlaceCause(DWORD cause, const std::string& place, Use use);
