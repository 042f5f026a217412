#pragma once
// A data object of a legacy patient (its logbook, notes, measurements, ...),
// which the patient object answers as one of its parts; null when it has none.
#include "JXComObj/JXComObj.h"
#include "platform/com/ComPtr.h"

namespace VelKjfConv {

template <class I>
platform::com::ComPtr<I> PatientPart(JXCOMOBJLib::IPatient* patient)
{
    platform::com::ComPtr<I> part;
    if (FAILED(patient->QueryInterface(&part))) part.Reset();
    return part;
}

} // namespace VelKjfConv
