/*
 * Connects to a meter behind a looping animation, then identifies it, runs the settings matches
 * and carries out the given operation. OnInitDialog starts the connection, and its outcome arrives
 * as a window message that event passes to OnMeterConnected or OnMeterConnectFailed. A failure
 * offers another try; after a success the meter is disconnected and the dialog ends with a code
 * for done, not done or error. For an error, m_hResult holds the cause.
 */
#include "app/meter/CDlgMeterConnection.h"

#include "app/meter/CMeterOperation.h"
#include "app/meter/DialogControls.h"
#include "app/meter/MeterNotify.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/ExOrvia.h"
#include "VelUtilities/NotStored.h"
#include "VelUtilities/PelControls.h"
#include "platform/com/ComError.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/WindowMessages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr std::uint32_t MSG_METER_ERROR_RETRY = 0x4F2F001E;
constexpr int kFrameMs = 100;

} // namespace

CDlgMeterConnection::CDlgMeterConnection(S_APP_CONTEXT* context, QWidget* parent, IUnknown* patient,
                                         CMeterOperation* operation, bool offerUnassigned, bool refuseOwnMeter,
                                         bool askPatient)
    : CDlgAppBase(context, IDD, parent), m_connection(context, this), m_pOperation(operation), m_patient(patient),
      m_offerUnassigned(offerUnassigned), m_refuseOwnMeter(refuseOwnMeter), m_askPatient(askPatient)
{
    m_clock.setInterval(kFrameMs);
    QObject::connect(&m_clock, &QTimer::timeout, this, [this] { NextFrame(); });
}

// The connection goes with the dialog: its worker disconnects the meter first.
CDlgMeterConnection::~CDlgMeterConnection() = default;

int CDlgMeterConnection::DoModal()
{
    // Returns -1 if a control could not be made, in which case no connection is started.
    if (!OnInitDialog()) return -1;
    const int code = platform::ui::RunModal(*this);
    m_clock.stop();
    return code;
}

bool CDlgMeterConnection::OnInitDialog()
{
    if (!BuildLayout()) return false;
    // Cancel stays off while connecting; OnMeterConnected turns it on once the meter is
    // identified.
    EnableCancel(false);
    SetStatus(IDS_CONNECTING);
    // The clip's frames, played in a loop.
    m_frames.clear();
    // The frames are numbered from 0, and the first one missing or unreadable ends the clip: with
    // 0, 1 and 3 present, two frames are played. Without resources the list stays empty.
    for (int i = 0;; ++i) {
        const auto bytes = m_pAppContext->hResources
                               ? m_pAppContext->hResources->ReadFile("clips/" + std::to_string(IDR_CLIP) + "/" +
                                                                     std::to_string(i) + ".png")
                               : std::nullopt;
        QImage frame;
        if (!bytes || !frame.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), int(bytes->size()))) break;
        m_frames.push_back(frame);
    }
    m_frame = 0;
    NextFrame();
    m_clock.start();
    // Comes last, so the status label and the Cancel button exist before the connection can report
    // back.
    m_connection.Connect(this);
    return true;
}

bool CDlgMeterConnection::BuildLayout()
{
    // The Cancel button marks that the layout exists, so a later showing uses the same controls
    // again.
    if (meter_dialogs::Find(*this, IDC_CANCEL)) return true;
    setWindowTitle(QString::fromStdString(DialogText(IDD)));
    m_animation = new QLabel(this);
    m_animation->setObjectName(QString::number(IDC_ANIMATION));
    m_animation->setFixedSize(272, 60);
    m_animation->setAlignment(Qt::AlignCenter);
    platform::ui::ControlSite* status = meter_dialogs::Label(*this, IDC_STATUS, "", QSize(272, 20));
    // The button goes through reject, so that it and Escape obey the same test of m_cancelEnabled.
    platform::ui::ControlSite* cancel = status ? meter_dialogs::Button(*this, IDC_CANCEL, [this] { reject(); }) : nullptr;
    if (!cancel) return false;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->addWidget(m_animation);
    column->addWidget(status);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addStretch();
    column->addLayout(buttons);
    return true;
}

void CDlgMeterConnection::NextFrame()
{
    // Without frames the label stays empty; the return also prevents a remainder by zero below.
    if (m_frames.empty()) return;
    // The counter only grows, and the remainder makes the loop: with 5 frames, a count of 7 shows
    // index 2.
    m_animation->setPixmap(QPixmap::fromImage(m_frames[m_frame % m_frames.size()]));
    ++m_frame;
}

void CDlgMeterConnection::SetStatus(unsigned stringId)
{
    meter_dialogs::SetCaption(meter_dialogs::Find(*this, IDC_STATUS),
                              meter_dialogs::ProgramString(m_pAppContext, stringId));
}

void CDlgMeterConnection::EnableCancel(bool enable)
{
    // Kept apart from the button's state because Escape calls reject without going through the
    // button.
    m_cancelEnabled = enable;
    platform::ui::ControlSite* cancel = meter_dialogs::Find(*this, IDC_CANCEL);
    meter_dialogs::Enable(cancel, enable);
    if (cancel) cancel->setFocus();
}

bool CDlgMeterConnection::event(QEvent* e)
{
    if (e->type() == platform::ui::WindowMessageEvent::EventType()) {
        auto* message = static_cast<platform::ui::WindowMessageEvent*>(e);
        if (message->Message() == MeterNotifyMessage()) {
            // With a WParam of 0, an LParam of 1 means connected and 0 means failed. Other values
            // are ignored, but the message still counts as handled and does not reach the base.
            if (message->WParam() == 0) {
                if (message->LParam() == 1)
                    OnMeterConnected();
                else if (message->LParam() == 0)
                    OnMeterConnectFailed();
            }
            return true;
        }
    }
    return CDlgAppBase::event(e);
}

void CDlgMeterConnection::OnMeterConnectFailed()
{
    const int answer = CDlgOrvMessage(this).DoModal(MSG_METER_ERROR_RETRY, CDlgOrvMessage::DLG_YES |
                                                                               CDlgOrvMessage::DLG_NO |
                                                                               CDlgOrvMessage::DLG_HELP);
    // Only Yes tries again, with the dialog still open. Any other answer ends it as not done.
    if (answer == CDlgOrvMessage::kYes)
        m_connection.Connect(this);
    else
        done(METER_CONNECTION_NOT_DONE);
}

void CDlgMeterConnection::OnMeterConnected()
{
    // The meter answered on another port than the stored one, which could
    // not be stored: told, and the step goes on.
    if (DWORD cause = 0; m_connection.TakePortNotStored(cause))
        not_stored::Tell(this, not_stored::What::Change, cause);
    // Stays at not done unless each step below succeeds, so a refused meter, a match that returns
    // false or an operation that returns false all end this way.
    int code = METER_CONNECTION_NOT_DONE;
    try {
        // A missing patient is reported as E_POINTER, which throws and ends the run as an error.
        platform::com::ComPtr<VELMETAPATIENTLib::IPatientMeters> meters;
        platform::com::CheckHr(m_patient ? m_patient->QueryInterface(VELMETAPATIENTLib::IPatientMeters::Iid,
                                                                     meters.ReleaseAndGetVoidAddress())
                                         : E_POINTER,
                               "the patient's meters");
        if (m_connection.IdentifyMeter(meters.Get(), m_offerUnassigned, m_refuseOwnMeter, m_askPatient)) {
            m_meterName = m_connection.GetMeterName();
            SetStatus(IDS_COMMUNICATING);
            // From here on the user may cancel, so reject can be called while the matches or the
            // operation are at work, if these let events through.
            EnableCancel(true);
            // The operation runs only after the matches succeed. With no operation given,
            // successful matches alone make the run done.
            if (m_connection.RunMatches(m_patient.Get()) &&
                (!m_pOperation || m_pOperation->OnConnected(&m_connection, m_patient.Get())))
                code = METER_CONNECTION_DONE;
        }
    } catch (const platform::com::ComError& e) {
        m_hResult = e.Code();
        code = METER_CONNECTION_ERROR;
    } catch (const ExOrvia& e) {
        m_hResult = e.GetCode();
        code = METER_CONNECTION_ERROR;
    }
    // A user's Cancel ends the run as not done, whatever the operation answered after it.
    if (m_cancelled && code == METER_CONNECTION_DONE) code = METER_CONNECTION_NOT_DONE;
    // Reached after success, refusal and the errors caught above alike, so the meter is let go
    // before the dialog ends.
    m_connection.Disconnect();
    done(code);
}

void CDlgMeterConnection::reject()
{
    // Escape arrives here even when the button is disabled, so without this test it could end the
    // dialog in the middle of connecting.
    if (!m_cancelEnabled) return;
    // Set before the worker is stopped, so that OnMeterConnected, if still running, turns a late
    // success into not done.
    m_cancelled = true;
    // Disabled at once, so a second Cancel has no effect while the worker is stopping.
    EnableCancel(false);
    m_connection.StopWorker();
    done(METER_CONNECTION_NOT_DONE);
}
