/*
 * Runs gsf_init once, however many threads arrive here at the same time.
 */
#include "GsfLibrary.h"

#include <mutex>

#include <gsf/gsf-utils.h>

namespace platform::storage::detail {

void EnsureGsf()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

} // namespace platform::storage::detail
