#pragma once
// Where the user enters a new diary record or changes a stored one: the
// record dialog of the diary screen. The screen asks it for the record and
// stores the answer itself, at the dialog's OK.
#include "VelMetaPatient/VelMetaPatient.h"

#include <functional>

class CRptCmnDiaryData;
class QWidget;

class DiaryRecordEditor {
public:
    // Stores the record the user confirmed (standard units), over the dialog
    // `dialog`: false when it was not stored, and the dialog stays open with
    // what was typed. What it throws leaves Add or Edit.
    using Store = std::function<bool(VELMETAPATIENTLib::_S_DIARY_DATA& record, QWidget* dialog)>;

    virtual ~DiaryRecordEditor() = default;
    // Whether the user confirmed and `store` stored; `record` then holds the
    // record in standard units.
    virtual bool Add(CRptCmnDiaryData& model, QWidget* parent, VELMETAPATIENTLib::_S_DIARY_DATA& record,
                     const Store& store) = 0;
    virtual bool Edit(CRptCmnDiaryData& model, long index, QWidget* parent, VELMETAPATIENTLib::_S_DIARY_DATA& record,
                      const Store& store) = 0;
};
