#pragma once
// The comparison dialog of the target-range settings (template 7006): which
// two sets of readings the pies compare. Sends 30 when the user picks one.
#include "reports/graph/src/pages/CDlgGraphContained.h"

#include "VelGridReports/VelGridReports.h"
#include "VelUtilities/CPelCombo.h"

class CDlgGraphSettings : public CDlgGraphContained {
public:
    enum { IDD = 7006, IDC_COMPARE_LABEL = 1439, IDC_COMPARE = 1440 };
    enum { NOTIFY_COMPARE = 30 };

    CDlgGraphSettings();

    // The chosen comparison; 0 until set.
    VELGRIDREPORTSLib::_E_COMPARE_TYPE GetCompare() const;
    void SetCompare(VELGRIDREPORTSLib::_E_COMPARE_TYPE compare);

protected:
    bool BuildControls() override;

private:
    CPelCombo compare_;
    VELGRIDREPORTSLib::_E_COMPARE_TYPE stored_;
};
