#pragma once
// What a report control's interface method answers for a call into the
// report: the call's own result, or the code of the error it threw. The
// report model's errors (ExOrvia and its kinds) carry their own codes, which
// the host shows and tests, so they reach the caller as they are.
#include "VelUtilities/ExOrvia.h"
#include "platform/com/ComError.h"
#include "platform/com/HResult.h"

#include <new>

namespace reports {

template <class F>
HRESULT ControlCallResult(F body)
{
    try {
        return body();
    } catch (const ExOrvia& e) {
        return e.GetCode();
    } catch (const platform::com::ComError& e) {
        return e.Code();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

} // namespace reports
