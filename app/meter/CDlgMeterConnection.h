#pragma once
// The modal connection dialog (template 1005) every meter operation runs:
// it owns the meter connection, connects, checks the meter's identity
// against the open patient, runs the settings match chain and then the
// operation's own work, and ends with one of the codes below. An animation
// (1156) and a status line (1155) show that it works; Cancel (1154, or
// closing the window) is live only once the meter is identified, and stops
// the worker after its running command.
#include "app/meter/CMeterConnection.h"
#include "app/shell/frame/CDlgAppBase.h"
#include "platform/com/ComPtr.h"

#include <QImage>
#include <QTimer>

#include <string>
#include <vector>

class CMeterOperation;
class QLabel;

namespace platform::ui {
class ControlSite;
}

class CDlgMeterConnection : public CDlgAppBase {
public:
    enum {
        IDD = 1005,
        IDC_CANCEL = 1154,
        IDC_STATUS = 1155,
        IDC_ANIMATION = 1156,
        IDS_CONNECTING = 61326,
        IDS_COMMUNICATING = 61327,
        IDR_CLIP = 299
    };
    // End codes.
    static constexpr int METER_CONNECTION_NOT_DONE = 2; // also Cancel
    static constexpr int METER_CONNECTION_DONE = 3;
    static constexpr int METER_CONNECTION_ERROR = 4;    // GetResult holds the code

    // `patient`: the open patient (a reference is held); `operation` is not
    // owned. The three flags steer the identity check.
    CDlgMeterConnection(S_APP_CONTEXT* context, QWidget* parent, IUnknown* patient, CMeterOperation* operation,
                        bool offerUnassigned, bool refuseOwnMeter, bool askPatient);
    ~CDlgMeterConnection() override;

    // Runs the dialog; one of the end codes. -1 when its controls cannot be made.
    int DoModal();
    HRESULT GetResult() const { return m_hResult; }
    std::string GetMeterName() const { return m_meterName; }

    // Closing the window and Cancel: only while Cancel is enabled.
    void reject() override;
    bool IsCancelEnabled() const { return m_cancelEnabled; }
    CMeterConnection& Connection() { return m_connection; }

protected:
    bool event(QEvent* event) override;

private:
    bool OnInitDialog();
    bool BuildLayout();
    void OnMeterConnected();
    void OnMeterConnectFailed();
    void EnableCancel(bool enable);
    void SetStatus(unsigned stringId);
    void NextFrame();

    CMeterConnection m_connection;
    CMeterOperation* m_pOperation;
    platform::com::ComPtr<IUnknown> m_patient;
    HRESULT m_hResult = S_OK;
    bool m_cancelEnabled = false;
    bool m_cancelled = false;
    bool m_offerUnassigned, m_refuseOwnMeter, m_askPatient;
    std::string m_meterName;
    QLabel* m_animation = nullptr;
    std::vector<QImage> m_frames;
    std::size_t m_frame = 0;
    QTimer m_clock;
};
