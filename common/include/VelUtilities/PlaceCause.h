#pragma once
// Why a step's file in a place the clinic chose (a backup, a restore, an
// export, a report printed to a file) failed, as not_stored::Tell names it.
#include <string>

#include "platform/sys/WinTypes.h"

// `cause` for a step that read or wrote `place` (a file, or the folder it
// wrote into): a place that is gone (a stick pulled), or a folder written
// into that is write-protected, is told as such, whatever error the failed
// call met there (an I/O error, most often); a full disk and another
// program's lock stand as they are.
enum class Use { Read, Written };
DWORD PlaceCause(DWORD cause, const std::string& place, Use use);
