/*
 * Carries out what a property sheet's closing and print commands need, reaching the pages by their
 * index in the sheet. ApplyAndStore does not validate, so ValidateShownPages has to come first. It
 * writes the pages through ApplyShownPages, then runs the store callback, and leaves the frame
 * open only when that callback reports failure. Printing goes from OnPrintPanelNotify to
 * PrintPages, which copies the pages into a scratch patient instead of applying them.
 */
#include "app/patient/src/PatientPages.h"

#include "app/patient/CDlgPatientGenProp.h"
#include "app/shell/sheets/COrvPropertySheetBase.h"
#include "app/shell/views/RecordHolder.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "platform/com/Activation.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/ComError.h"
#include "platform/ui/MessageBox.h"

#include <vector>

using namespace VELMETAPATIENTLib;

namespace patient_dialogs {

int ValidateShownPages(COrvPropertySheetBase& sheet, const std::set<int>& shown)
{
    // The active page first: the user is looking at it.
    const int active = sheet.GetActiveIndex();
    // With pages 0, 1 and 3 shown and 3 active the order is 3, 0, 1. The active page is checked
    // even if the set lacks it.
    std::vector<int> order{active};
    for (int index : shown)
        if (index != active) order.push_back(index);
    for (int index : order) {
        COrvPropertyPage* page = sheet.GetPage(index);
        // A negative result is a refusal; an index without a page is passed over.
        if (!page || page->ValidatePage() >= 0) continue;
        if (index != active) sheet.SetActivePage(index);
        page->ShowValidationError();
        return index;
    }
    return -1;
}

bool ApplyShownPages(COrvPropertySheetBase& sheet, const std::set<int>& shown)
{
    try {
        // The set iterates in ascending order, which gives the page order. When a page throws, the
        // earlier ones have already been applied and the later ones are not reached.
        for (int index : shown)
            if (COrvPropertyPage* page = sheet.GetPage(index)) page->ApplyToPatient();
    } catch (const platform::com::ComError&) {
        CDlgOrvMessage(&sheet).DoModal(MSG_UNEXPECTED_ERROR, CDlgOrvMessage::DLG_ICON_ERROR |
                                                                 CDlgOrvMessage::DLG_CONTINUE |
                                                                 CDlgOrvMessage::DLG_HELP);
        return false;
    }
    return true;
}

Finished ApplyAndStore(COrvPropertySheetBase& sheet, const std::set<int>& shown, const std::function<bool()>& store)
{
    if (!ApplyShownPages(sheet, shown)) {
        sheet.done(platform::ui::IDCANCEL);
        return Finished::ApplyFailed;
    }
    // An empty callback counts as success; a failing one returns before done(), which keeps the
    // frame open.
    if (store && !store()) return Finished::StoreFailed;
    sheet.done(platform::ui::IDOK);
    return Finished::Stored;
}

void PrintPages(COrvPropertySheetBase& sheet, S_APP_CONTEXT* context, CDlgPatientGenProp* general)
{
    COrvPropertyPage* active = sheet.GetActivePage();
    if (active && active->ValidatePage() < 0) {
        active->ShowValidationError();
        return;
    }
    HRESULT opened = S_OK;
    platform::com::ComPtr<IMetaPatient> scratch = COrvPropertySheetBase::NewPrintPatient(context->lcid, &opened);
    if (SUCCEEDED(opened))
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            sheet.GetPage(i)->CopyToPatient(platform::com::ComPtr<IUnknown>(scratch.Get()));
    CPatientInfoHolder record;
    // Without a general page the record is printed as its holder constructed it.
    if (general) general->CopyPatientInfo(&record.Get(), scratch.Get());
    sheet.PrintPatientProfile(scratch.Get(), &record.Get());
}

void OnPrintPanelNotify(COrvPropertySheetBase& sheet, unsigned code, S_APP_CONTEXT* context,
                        CDlgPatientGenProp* general, const char* printContext)
{
    switch (code) {
    case CDlgOrvContained::NOTIFY_SHIFT_TAB: sheet.FocusActivePage(false); break;
    case CDlgOrvContained::NOTIFY_TAB: sheet.FocusPanel(false, true); break;
    case CDlgOrvContained::NOTIFY_HELP: sheet.ShowPageHelp(); break;
    // A COM error from printing ends here in the log, so the notification returns normally and the
    // sheet stays usable.
    case kNotifyPrint: try { PrintPages(sheet, context, general);
        } catch (const platform::com::ComError& error) {
            LogError(error.Code(), printContext, context->hErrorModule);
        }
        break;
    default: break;
    }
}

} // namespace patient_dialogs
