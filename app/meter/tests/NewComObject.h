#pragma once
// A stand-alone COM object of a test's own class, held by one reference.
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

namespace meter_testing {

template <class T>
platform::com::ComPtr<platform::com::ComObject<T>> NewComObject()
{
    platform::com::ComObject<T>* raw = nullptr;
    platform::com::ComObject<T>::Create(&raw);
    platform::com::ComPtr<platform::com::ComObject<T>> object;
    object.Attach(raw);
    return object;
}

} // namespace meter_testing
