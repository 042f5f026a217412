#include "app/patient/src/PhysicianEditing.h"

#include "app/patient/CDlgPhysicianInfo.h"
#include "app/shell/views/RecordHolder.h"
#include "platform/ui/MessageBox.h"

using namespace VELORVIADATALib;

namespace patient_dialogs {

namespace {

// Runs the record dialog on `record`; whether the user ended it with OK. A
// dialog that cannot be built raises E_FAIL (its reason is in the log).
bool Entered(S_APP_CONTEXT* context, QWidget* parent, IPhysicians* catalogue, bool edit, _S_PHYSICIAN_INFO& record)
{
    CDlgPhysicianInfo dialog(context, parent, catalogue);
    dialog.SetEditMode(edit);
    dialog.SetPhysicianRecord(&record);
    const int answer = dialog.DoModal();
    if (answer == -1) CheckResult(E_FAIL);
    return answer == platform::ui::IDOK;
}

} // namespace

std::uint32_t AddPhysician(S_APP_CONTEXT* context, QWidget* parent, IPhysicians* catalogue)
{
    CPhysicianInfoHolder record;
    if (!Entered(context, parent, catalogue, false, record.Get())) return 0;
    CheckResult(catalogue->AddNewPhysician(&record.Get()));
    return record->orvyPhysicianID;
}

bool EditPhysician(S_APP_CONTEXT* context, QWidget* parent, IPhysicians* catalogue, std::uint32_t id)
{
    CPhysicianInfoHolder record;
    record->orvyPhysicianID = id;
    CheckResult(catalogue->GetPhysicianInfo(&record.Get()));
    if (!Entered(context, parent, catalogue, true, record.Get())) return false;
    CheckResult(catalogue->PutPhysicianInfo(&record.Get()));
    return true;
}

} // namespace patient_dialogs
