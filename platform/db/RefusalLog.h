#pragma once
// Steps the database layer refused because the database file, opened anew
// after the share that holds it was mounted again, could not be proven the
// database in use (what it holds differs from what this program last saw
// of it). The step's own answer carries only its result code, so each such
// refusal is told here with its cause and the file, for the program's
// error log. Called on the thread of the step.
#include <cstdint>

#include "platform/db/DbError.h"

namespace platform::db {

// The system error of such a refusal (causeOf gives it): the Windows
// ERROR_FILE_INVALID, "the volume for a file has been externally altered
// so that the opened file is no longer valid".
inline constexpr std::uint32_t kNotProvenCause = 1006;

using RefusalLog = void (*)(const Error& refusal);

// Sets where such refusals are told (none: nowhere); returns the one set before.
RefusalLog setRefusalLog(RefusalLog log);

} // namespace platform::db
