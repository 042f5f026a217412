/*
 * Runs the modal record dialog for a new or an existing diary record. Both entry points build a
 * CDiaryDataRecordDlg, the edit with the record's index, and share Run for the rest.
 */
#include "reports/grid/src/RecordDialogEditor.h"

#include "reports/grid/src/CDiaryDataRecordDlg.h"

#include "platform/ui/MessageBox.h"

namespace {

bool Run(CDiaryDataRecordDlg& dialog, VELMETAPATIENTLib::_S_DIARY_DATA& record,
         const DiaryRecordEditor::Store& store)
{
    // The lambda refers to dialog and store, so it must not outlive this call.
    dialog.SetStore([&dialog, &store](VELMETAPATIENTLib::_S_DIARY_DATA& typed) { return store(typed, &dialog); });
    if (dialog.DoModal() != platform::ui::IDOK) return false;
    // Any ending but IDOK returns before this copy.
    dialog.GetRecord(record);
    return true;
}

} // namespace

bool RecordDialogEditor::Add(CRptCmnDiaryData& model, QWidget* parent, VELMETAPATIENTLib::_S_DIARY_DATA& record,
                             const Store& store)
{
    CDiaryDataRecordDlg dialog(model, palette_(), parent);
    return Run(dialog, record, store);
}

bool RecordDialogEditor::Edit(CRptCmnDiaryData& model, long index, QWidget* parent,
                              VELMETAPATIENTLib::_S_DIARY_DATA& record, const Store& store)
{
    CDiaryDataRecordDlg dialog(model, index, palette_(), parent);
    return Run(dialog, record, store);
}
