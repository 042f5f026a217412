#pragma once
// The diary screen's record dialog behind the editor interface: each add or
// edit runs CDiaryDataRecordDlg with the screen's current palette.
#include "reports/grid/src/DiaryRecordEditor.h"

#include "platform/gdi/GdiTypes.h"

#include <functional>

class RecordDialogEditor : public DiaryRecordEditor {
public:
    explicit RecordDialogEditor(std::function<platform::gdi::HPALETTE()> palette) : palette_(std::move(palette)) {}

    bool Add(CRptCmnDiaryData& model, QWidget* parent, VELMETAPATIENTLib::_S_DIARY_DATA& record,
             const Store& store) override;
    bool Edit(CRptCmnDiaryData& model, long index, QWidget* parent, VELMETAPATIENTLib::_S_DIARY_DATA& record,
              const Store& store) override;

private:
    std::function<platform::gdi::HPALETTE()> palette_;
};
