#pragma once
// Stores a record the user entered as a new diary record. When the diary
// already holds a record at that date and time, the user is asked whether
// the new record replaces it (message 0x4F2F0002, Yes, No and Help): Yes
// stores the new one, any other answer keeps the stored one.
#include "VelMetaPatient/VelMetaPatient.h"

class CRptCmnDiaryData;
class QWidget;

// Whether the patient's data changed. Other store failures reach the caller
// as platform::com::ComError.
bool StoreNewDiaryRecord(CRptCmnDiaryData& model, VELMETAPATIENTLib::_S_DIARY_DATA& record, QWidget* parent);
