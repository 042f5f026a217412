#pragma once
// Event lists written as plain numbers, and a new patient's list, for the
// events area's tests and the patient object's.
#include <initializer_list>
#include <vector>

#include "VelMetaPatient/VelMetaPatient.h"

namespace MetaPatient::testing {

using EventList = std::vector<VELMETAPATIENTLib::_E_EVENT>;

inline EventList List(std::initializer_list<int> numbers)
{
    EventList events;
    for (int n : numbers) events.push_back(static_cast<VELMETAPATIENTLib::_E_EVENT>(n));
    return events;
}

// A new patient's fifteen events, in their order.
inline const EventList c_defaultEvents = List({1, 2, 20, 3, 9, 23, 24, 31, 33, 34, 36, 29, 41, 43, 35});

} // namespace MetaPatient::testing
