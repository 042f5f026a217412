#include "app/patient/src/PhysicianEditing.h"

#include "app/patient/CDlgPhysicianInfo.h"
#include "app/shell/views/RecordHolder.h"
#include "VelUtilities/NotStored.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/db/DbError.h"
#include "platform/ui/MessageBox.h"

using namespace VELORVIADATALib;

namespace patient_dialogs {

namespace {

// Runs the record dialog on `record` until what the clinic entered is stored
// by `store` (true) or the dialog is cancelled (false). A store the database
// refuses is logged with `context` and told with its cause, and the dialog
// comes again with what was typed. A dialog that cannot be built raises
// E_FAIL (its reason is in the log).
template <class Store>
bool EnterAndStore(S_APP_CONTEXT* context, QWidget* parent, IPhysicians* catalogue, bool edit,
                   _S_PHYSICIAN_INFO& record, const char* logContext, Store store)
{
    for (bool again = false;; again = true) {
        CDlgPhysicianInfo dialog(context, parent, catalogue);
        dialog.SetEditMode(edit);
        if (again) dialog.ShowRecordTexts();
        dialog.SetPhysicianRecord(&record);
        const int answer = dialog.DoModal();
        if (answer == -1) CheckResult(E_FAIL);
        if (answer != platform::ui::IDOK) return false;
        const platform::db::FailureWatch watch;
        const HRESULT stored = store();
        if (SUCCEEDED(stored)) return true;
        LogError(stored, logContext, context->hErrorModule);
        not_stored::Tell(parent, not_stored::What::Change, watch.cause());
    }
}

} // namespace

std::uint32_t AddPhysician(S_APP_CONTEXT* context, QWidget* parent, IPhysicians* catalogue)
{
    CPhysicianInfoHolder record;
    if (!EnterAndStore(context, parent, catalogue, false, record.Get(), "_com_error in patient_dialogs::AddPhysician",
                       [&] { return catalogue->AddNewPhysician(&record.Get()); }))
        return 0;
    return record->orvyPhysicianID;
}

bool EditPhysician(S_APP_CONTEXT* context, QWidget* parent, IPhysicians* catalogue, std::uint32_t id)
{
    CPhysicianInfoHolder record;
    record->orvyPhysicianID = id;
    CheckResult(catalogue->GetPhysicianInfo(&record.Get()));
    return EnterAndStore(context, parent, catalogue, true, record.Get(), "_com_error in patient_dialogs::EditPhysician",
                         [&] { return catalogue->PutPhysicianInfo(&record.Get()); });
}

} // namespace patient_dialogs
