#pragma once
// The code of the exception of type Ex that a call raised, if any.
#include "platform/com/HResult.h"

#include <optional>

namespace shell_testing {

template <class Ex, class Call>
std::optional<HRESULT> Raised(Call call)
{
    try {
        call();
    } catch (const Ex& e) {
        return e.GetCode();
    }
    return std::nullopt;
}

} // namespace shell_testing
