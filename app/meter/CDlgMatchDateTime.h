#pragma once
// The date and time match dialog (template 1012): the meter's clock (1285,
// or a notice when it holds no valid time) and the computer's (1287),
// refreshed every second. 1290 ends with 3 (set the meter's clock), 1291
// with Cancel; both stop the refresh first.
#include "app/meter/CDlgMatchBase.h"
#include "platform/sys/COleDateTime.h"

class CDlgMatchDateTime : public CDlgMatchBase {
public:
    enum { IDD = 1012, IDC_METER_TIME = 1285, IDC_COMPUTER_TIME = 1287, IDC_SET_CLOCK = 1290, IDC_CANCEL = 1291 };
    enum { IDS_NO_VALID_TIME = 61319 };
    static constexpr int kRefreshTimer = 1;
    static constexpr unsigned kRefreshMs = 1000;

    CDlgMatchDateTime(S_APP_CONTEXT* context, QWidget* parent);
    void SetMeterTime(const COleDateTime& time) { meterTime_ = time; }

protected:
    void Fill() override;
    void OnEnding() override;

private:
    std::string Shown(const COleDateTime& time) const;
    void ShowComputerTime();

    COleDateTime meterTime_;
};
