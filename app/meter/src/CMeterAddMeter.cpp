/*
 * Adds a meter to the patient by running two dialogs in turn, the preparation and then the
 * connection; leaving the first one ends the operation with FALSE.
 */
#include "app/meter/CMeterAddMeter.h"

#include "app/meter/CDlgMeterConnection.h"
#include "app/meter/CDlgPrepareMeter.h"
#include "app/meter/DialogControls.h"
#include "platform/com/ComError.h"
#include "platform/ui/MessageBox.h"

CMeterAddMeter::CMeterAddMeter(S_APP_CONTEXT* context) : CMeterOperation(context) {}

BOOL CMeterAddMeter::AddMeter(VELMETAPATIENTLib::IMetaPatient* patient)
{
    QWidget* mainFrame = meter_dialogs::MainFrame(m_pAppContext);
    if (CDlgPrepareMeter(m_pAppContext, mainFrame).DoModal() != platform::ui::IDOK) return FALSE;
    // Not offered as unassigned, refused when it is the patient's, no question naming the patient.
    CDlgMeterConnection connection(m_pAppContext, mainFrame, patient, this, false, true, false);
    const int code = connection.DoModal();
    // Taken before the result is examined, so the name is set even when the error below is thrown
    // or the dialog was cancelled.
    m_meterName = connection.GetMeterName();
    if (code == CDlgMeterConnection::METER_CONNECTION_ERROR)
        platform::com::ThrowComError(connection.GetResult(), "CMeterAddMeter::AddMeter");
    return code == CDlgMeterConnection::METER_CONNECTION_DONE;
}
