#pragma once
// Where the user enters a new diary record or changes a stored one: the
// record dialog of the diary screen. The screen asks it for the record and
// stores the answer itself.
#include "VelMetaPatient/VelMetaPatient.h"

class CRptCmnDiaryData;
class QWidget;

class DiaryRecordEditor {
public:
    virtual ~DiaryRecordEditor() = default;
    // Whether the user confirmed; `record` then holds the record in standard units.
    virtual bool Add(CRptCmnDiaryData& model, QWidget* parent, VELMETAPATIENTLib::_S_DIARY_DATA& record) = 0;
    virtual bool Edit(CRptCmnDiaryData& model, long index, QWidget* parent,
                      VELMETAPATIENTLib::_S_DIARY_DATA& record) = 0;
};
