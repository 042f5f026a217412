// The identity check of a connected meter against the open patient.
#include "app/meter/CMeterConnection.h"

#include "app/meter/CDlgAddMeter.h"
#include "app/meter/CDlgUnassignedMeter.h"
#include "app/meter/DialogControls.h"
#include "app/shell/frame/CFrameOrvia.h"
#include "app/shell/views/RecordHolder.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/CDlgOrvValidate.h"
#include "VelUtilities/COrvMessageText.h"
#include "VelUtilities/NotStored.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/db/DbError.h"
#include "platform/ui/MessageBox.h"

using namespace VELMETAPATIENTLib;
using platform::com::BstrToUtf8;
using platform::com::CheckHr;
using platform::com::ComPtr;

namespace {

constexpr std::uint32_t MSG_METER_NOT_ADDED = 0x4F2F0017;
constexpr std::uint32_t MSG_METER_LIMIT_REACHED = 0x4F2F0019;
constexpr std::uint32_t MSG_ASSIGN_METER = 0x4F2F0042;
constexpr std::uint32_t MSG_UNIDENTIFIED_METER = 0x4F2F0043;
constexpr std::uint32_t IDS_NAME_FIRST_LAST = 61259;
constexpr std::uint32_t IDS_NAME_FIRST_MIDDLE_LAST = 61260;
// A patient holds at most this many meters.
constexpr int kMeterLimit = 3;

} // namespace

// Returns true when the meter may be used for this patient: it is already theirs, the user vouched
// for it, or it was added and saved here. False means a lost connection, a user who backed out, a
// meter refused as already the patient's, or a patient at the meter limit. Failed COM calls are
// thrown instead.
bool CMeterConnection::IdentifyMeter(IPatientMeters* meters, bool offerUnassigned, bool refuseOwnMeter,
                                     bool askPatient)
{
    if (!IsConnected()) return false;
    ComPtr<IPatient> personal;
    if (!meters || FAILED(meters->QueryInterface(IPatient::Iid, personal.ReleaseAndGetVoidAddress())))
        platform::com::ThrowComError(E_POINTER, "IdentifyMeter: the patient");
    CPatientInfoHolder info;
    CheckHr(personal->GetPatientInfo(&info.Get()), "IdentifyMeter: the patient's names");
    const std::string first = BstrToUtf8(info->pszFirstName), middle = BstrToUtf8(info->pszMiddleInitial),
                      last = BstrToUtf8(info->pszLastName);

    std::string model, serial;
    // Leaves both strings empty if the connection ended meanwhile, which then counts as a meter
    // without a usable serial number.
    ReadMeterIdent(model, serial);
    QWidget* mainWindow = meter_dialogs::MainFrame(m_pAppContext);
    // The messages need an owner even when there is no main frame, so the connection's dialog
    // stands in.
    if (!mainWindow) mainWindow = DialogParent();

    bool own = false;
    // An empty serial number and the text "0" both count as none; "00" would be taken as a real
    // one.
    if (!serial.empty() && serial != "0") {
        platform::com::Bstr bModel(model), bSerial(serial);
        std::int32_t mine = 0;
        CheckHr(meters->IsThisYourMeter(bModel.Get(), bSerial.Get(), &mine), "IdentifyMeter: IsThisYourMeter");
        own = mine != 0;
    } else {
        // Without a usable serial number the meter cannot be told apart: the
        // user vouches for it, and it is never added.
        offerUnassigned = refuseOwnMeter = false;
        CDlgOrvMessage question(mainWindow);
        // Both questions lead to the same result; the first names the patient and asks yes or no,
        // the second names nobody and asks whether to continue.
        if (askPatient) {
            if (question.DoModal(MSG_ASSIGN_METER,
                                 CDlgOrvMessage::DLG_YES | CDlgOrvMessage::DLG_NO | CDlgOrvMessage::DLG_HELP,
                                 {first, last}) != CDlgOrvMessage::kYes)
                return false;
        } else if (question.DoModal(MSG_UNIDENTIFIED_METER,
                                    CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_CANCEL |
                                        CDlgOrvMessage::DLG_HELP) != CDlgOrvMessage::kContinue) {
            return false;
        }
        // Together with refuseOwnMeter cleared above, this makes the next block return true at
        // once, so such a meter never reaches AddMeter.
        own = true;
    }

    if (own) {
        if (!refuseOwnMeter) return true;
        CRecordArrayHolder<_S_METER_INFO, ClearMeterInfo> assigned;
        CheckHr(meters->GetAssignedMeters(assigned.Receive(), assigned.ReceiveCount()),
                "IdentifyMeter: GetAssignedMeters");
        // Model and serial number must both match, as IsThisYourMeter was also given both. The
        // name stays empty in the message if no record matches.
        std::string meterName;
        for (const _S_METER_INFO& meter : assigned)
            if (BstrToUtf8(meter.pszModel) == model && BstrToUtf8(meter.pszSerialNo) == serial)
                meterName = BstrToUtf8(meter.pszMeterName);
        const std::string patientName =
            middle.empty()
                ? COrvMessageText::ExpandInserts(meter_dialogs::ProgramString(m_pAppContext, IDS_NAME_FIRST_LAST),
                                                 {first, last})
                : COrvMessageText::ExpandInserts(
                      meter_dialogs::ProgramString(m_pAppContext, IDS_NAME_FIRST_MIDDLE_LAST), {first, middle, last});
        CDlgOrvValidate(mainWindow).DoModal(MSG_METER_NOT_ADDED, false, {patientName, meterName});
        return false;
    }

    // From here on the meter is not the patient's, and the connection goes on only if it is added.
    if (offerUnassigned) {
        CDlgUnassignedMeter notice(m_pAppContext, DialogParent());
        notice.SetPatient(meters);
        if (notice.DoModal() != platform::ui::IDOK) return false;
    }
    {
        CRecordArrayHolder<_S_METER_INFO, ClearMeterInfo> assigned;
        CheckHr(meters->GetAssignedMeters(assigned.Receive(), assigned.ReceiveCount()),
                "IdentifyMeter: GetAssignedMeters");
        // Checked before the name is asked for: a patient with two meters goes on to the dialog,
        // one with three gets the message and the meter is turned away.
        if (assigned.Count() >= kMeterLimit) {
            CDlgOrvMessage(mainWindow).DoModal(MSG_METER_LIMIT_REACHED,
                                               CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_HELP);
            return false;
        }
    }
    ComPtr<IMetaPatient> patient;
    CheckHr(meters->QueryInterface(IMetaPatient::Iid, patient.ReleaseAndGetVoidAddress()), "IdentifyMeter: IMetaPatient");
    std::string typed;
    // Repeats only when the database refused the save; success, a cancelled dialog and other
    // errors leave the loop.
    for (;;) {
        CDlgAddMeter add(m_pAppContext, DialogParent());
        add.SetPatient(meters);
        // Empty in the first round, afterwards the name typed before, so the user need not enter
        // it again.
        add.SetMeterName(typed);
        if (add.DoModal() != platform::ui::IDOK) return false;
        typed = add.GetMeterName();

        // The old name is freed before it is replaced. Detach passes ownership to meterInfo_,
        // which frees it in the next round or in the destructor, and GetMeterName reads it from
        // there.
        SysFreeString(meterInfo_.pszMeterName);
        meterInfo_.pszMeterName = platform::com::Bstr(typed).Detach();
        platform::com::Bstr bModel(model), bSerial(serial);
        // The record only borrows its three strings; they stay alive until the end of this round.
        _S_METER_INFO added{meterInfo_.pszMeterName, bModel.Get(), bSerial.Get()};
        CheckHr(meters->AddMeter(&added), "IdentifyMeter: AddMeter");
        // Created before Save, because its cause is read after that call has failed.
        const platform::db::FailureWatch watch;
        const HRESULT saved = patient->Save();
        if (SUCCEEDED(saved)) return true;
        const DWORD cause = watch.cause();
        // Without a database cause the failure is thrown, as saved is a failure code here; the
        // lines below therefore run only with a cause to tell.
        if (!cause) CheckHr(saved, "IdentifyMeter: Save");
        // The database refused it: the patient holds its meters as stored,
        // the cause is told, and the dialog comes again with what was typed.
        LogError(saved, "IdentifyMeter: Save", m_pAppContext->hErrorModule);
        // AddMeter has already changed the patient in memory. Without this removal the next round
        // would add the meter a second time, and the unsaved one would remain if the user
        // cancelled.
        CheckHr(meters->RemoveMeterByName(meterInfo_.pszMeterName), "IdentifyMeter: RemoveMeterByName");
        not_stored::Tell(mainWindow, not_stored::What::Change, cause);
    }
}
