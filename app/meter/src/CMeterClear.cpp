/*
 * Erases the memory of a meter after a preparation dialog, a connection dialog and a confirmation.
 * Clear runs the two dialogs and reports errors as ExClearMeter; OnConnected asks for the
 * confirmation and hands the work to the connection, whose worker calls DoOperation.
 */
#include "app/meter/CMeterClear.h"

#include "app/meter/CDlgMeterConnection.h"
#include "app/meter/CDlgPrepareMeter.h"
#include "app/meter/CMeterConnection.h"
#include "app/meter/DialogControls.h"
#include "app/meter/ExClearMeter.h"
#include "VelMeter/MeterErrors.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr std::uint32_t MSG_CONFIRM_CLEAR_METER = 0x4F2F0004;
constexpr std::uint32_t MSG_METER_CLEAR_STATUS = 0x4F2F000F;
constexpr std::int32_t kClearStep = 0;

} // namespace

CMeterClear::CMeterClear(S_APP_CONTEXT* context) : CMeterOperation(context) {}

BOOL CMeterClear::Clear(VELMETAPATIENTLib::IMetaPatient* patient)
{
    try {
        QWidget* mainFrame = meter_dialogs::MainFrame(m_pAppContext);
        if (CDlgPrepareMeter(m_pAppContext, mainFrame).DoModal() != platform::ui::IDOK) return FALSE;
        // Offered as unassigned, not refused when it is the patient's, no question naming the patient.
        CDlgMeterConnection connection(m_pAppContext, mainFrame, patient, this, true, false, false);
        const int code = connection.DoModal();
        if (code == CDlgMeterConnection::METER_CONNECTION_ERROR) throw ExClearMeter(connection.GetResult());
        return code == CDlgMeterConnection::METER_CONNECTION_DONE;
    } catch (const platform::com::ComError& error) {
        // A ComError raised while the dialogs are built or run leaves with its code kept, so
        // callers see the same exception type as for a connection error.
        throw ExClearMeter(error.Code());
    }
}

bool CMeterClear::OnConnected(CMeterConnection* connection, IUnknown*)
{
    // No is the default button, so a quick Enter does not erase the meter. Any answer but yes
    // returns false before the meter is asked for anything.
    const int answer = CDlgOrvMessage(meter_dialogs::MainFrame(m_pAppContext))
                           .DoModal(MSG_CONFIRM_CLEAR_METER,
                                    CDlgOrvMessage::DLG_YES | CDlgOrvMessage::DLG_NO | CDlgOrvMessage::DLG_DEFAULT_NO);
    if (answer != CDlgOrvMessage::kYes) return false;
    // Done also when the connection was lost before the step could run.
    connection->RunOperation(this, kClearStep);
    return true;
}

HRESULT CMeterClear::DoOperation(VELMETERLib::IConnection* meter, std::int32_t)
{
    // The worker passes a null meter when none is connected.
    if (!meter) return E_POINTER;
    platform::com::ComPtr<VELMETERLib::IReset> reset;
    if (HRESULT hr = meter->QueryInterface(VELMETERLib::IReset::Iid, reset.ReleaseAndGetVoidAddress()); FAILED(hr))
        return hr;
    const HRESULT result = reset->ClearMemory();
    // Shown without an owner; the message itself is handed to the GUI thread.
    if (result == VELMETERLib::S_MTR_NOT_SUPPORTED)
        CDlgOrvMessage(nullptr).DoModal(MSG_METER_CLEAR_STATUS,
                                        CDlgOrvMessage::DLG_ICON_WARNING | CDlgOrvMessage::DLG_CONTINUE);
    return result;
}
