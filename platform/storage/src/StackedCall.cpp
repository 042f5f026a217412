/*
 * Hands the std::function by address to a new pthread and joins it before returning, so the
 * caller's object outlives its use on the other thread.
 */
#include "StackedCall.h"

#include <pthread.h>

namespace platform::storage::detail {

namespace {

// An exception leaving the call finds no handler on this thread and ends the process.
void* Run(void* call)
{
    (*static_cast<const std::function<void()>*>(call))();
    return nullptr;
}

} // namespace

HRESULT RunWithStack(std::size_t stackBytes, const std::function<void()>& call)
{
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) return STG_E_INSUFFICIENTMEMORY;
    pthread_t thread;
    const bool made = ::pthread_attr_setstacksize(&attributes, stackBytes) == 0 &&
                      ::pthread_create(&thread, &attributes, Run, const_cast<std::function<void()>*>(&call)) == 0;
    ::pthread_attr_destroy(&attributes);
    if (!made) return STG_E_INSUFFICIENTMEMORY;
    ::pthread_join(thread, nullptr);
    return S_OK;
}

} // namespace platform::storage::detail
