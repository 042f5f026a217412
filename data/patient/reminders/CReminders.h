#pragma once
// The reminders area: the store keeps no reminder schedule, so every method
// answers E_NOTIMPL (the patient object has checked the pointers before).
#include <cstdint>

#include "VelMetaPatient/VelMetaPatient.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

class CReminders {
public:
    HRESULT GetDueReminders(BSTR*, std::int16_t*) { return E_NOTIMPL; }
    HRESULT GetReminderSchedule(_S_REMINDER_SCHED*) { return E_NOTIMPL; }
    HRESULT PutReminderSchedule(_S_REMINDER_SCHED*) { return E_NOTIMPL; }
    HRESULT RescheduleDueReminders() { return E_NOTIMPL; }
};

} // namespace MetaPatient
