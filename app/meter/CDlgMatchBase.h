#pragma once
// The frame the settings match dialogs share: the meter's setting on the
// left, the patient's on the right (headed by the dialog's texts 1 and 2),
// and the buttons that end the dialog with 4 (write the patient's setting
// to the meter), 3 (keep the meter's setting for the patient), Cancel and
// Help. A dialog without one of them gives its id as 0.
#include "app/meter/DialogControls.h"
#include "app/shell/frame/CDlgAppBase.h"

#include <string>

class QGridLayout;
class QLabel;

class CDlgMatchBase : public CDlgAppBase {
public:
    static constexpr int KEEP_METER = 3;
    static constexpr int USE_PATIENT = 4;
    static constexpr int kMeterSide = 0;
    static constexpr int kPatientSide = 1;

    struct ButtonIds {
        int usePatient;
        int keepMeter;
        int cancel;
        int help;
    };

    CDlgMatchBase(S_APP_CONTEXT* context, unsigned templateId, QWidget* parent, ButtonIds buttons);

    // 3, 4 or IDCANCEL; IDCANCEL too when the dialog cannot be filled.
    int DoModal();
    // Closing the window is Cancel.
    void reject() override;
    // Every ending passes OnEnding first.
    void done(int code) override;

protected:
    // Makes the two sides' controls; a COM error it raises cancels the dialog.
    virtual void Fill() = 0;
    // A text cell on `side` in `row`.
    platform::ui::ControlSite* Cell(int side, int row, int id, const std::string& text);
    // A text cell not placed yet.
    platform::ui::ControlSite* MakeCell(int id, const std::string& text);
    // Any widget on `side` in `row`.
    void Place(int side, int row, QWidget* widget);
    // The words that name `row`, left of both sides (a column only rows with
    // words take room in).
    QLabel* RowLabel(int row, const std::string& text);
    // Called before the dialog ends, however it ends.
    virtual void OnEnding() {}
    platform::ui::ControlSite* ButtonSite(int id) const { return meter_dialogs::Find(*this, id); }

private:
    bool OnInitDialog();

    ButtonIds buttons_;
    QGridLayout* grid_ = nullptr;
};
