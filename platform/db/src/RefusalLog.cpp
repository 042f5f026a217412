/*
 * One file-local LayerLog is shared here: setRefusalLog sets the log in it, and tellRefusal passes
 * errors to that object.
 */
#include "platform/db/RefusalLog.h"

#include "platform/db/src/LayerLog.h"
#include "platform/db/src/Session.h"

namespace platform::db {

namespace {

detail::LayerLog refusalLog;

} // namespace

RefusalLog setRefusalLog(RefusalLog log) { return refusalLog.set(log); }

namespace detail {

void tellRefusal(const Error& refusal) { refusalLog.tell(refusal); }

} // namespace detail

} // namespace platform::db
