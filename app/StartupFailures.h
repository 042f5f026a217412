#pragma once
// How start-up reports a failure of the database and the data servers: the
// log line each result gets and the message the user sees.
#include "platform/com/HResult.h"
#include "platform/locale/MessageTable.h"
#include "platform/sys/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

struct S_STARTUP_MESSAGE {
    std::uint32_t message; // id in VelUtilities' message table
    std::uint32_t type;    // dialog type
    std::vector<std::string> inserts = {}; // the message's %1..%n
};

// Writes the log line `hr` gets while the data servers are made and opened
// (some get none) and answers the message that ends start-up. A database
// file that cannot be opened as this program's database (damaged, cut short,
// another program's) is named in its message. A database that refuses access
// is "already running" only while another start of this installation may run
// (`anotherMayRun`); with the installation's lock held, another program has
// the file, and the message names it, and names the other workstation that
// holds it (since when, its last sign of life, the record to delete once it
// is surely off), or says that whether one holds it cannot be told. A data
// connection that could not be opened is told by what kept it from the file
// (`cause`, as platform::db::FailureWatch saw the open): another program's
// lock that outlasted the wait is the database in use, a full disk is the
// disk full; only a file the engine read and refused is damaged or no
// database of this program. `errorModule` gives the program's codes their texts.
S_STARTUP_MESSAGE ReportDatabaseFailure(HRESULT hr, const platform::locale::MessageTable* errorModule,
                                        bool anotherMayRun, DWORD cause = 0);

// The database file the registry names; empty when it cannot be read.
std::string RegisteredDatabasePath();

// The text the COM support library gives a result: the system's text without
// a trailing line break, else "IDispatch error #n" for the interface codes
// from 0x80040200, else "Unknown error 0x<code>".
std::string ComErrorText(HRESULT hr);
