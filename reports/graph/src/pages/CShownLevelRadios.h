#pragma once
// The two radio buttons with which the user picks the shown measurement
// level of a graph: 1436 individual values, 1437 ranges (one group). A click
// on either sends its own notification code through the dialog that holds
// them; levels the code sets send nothing.
#include "VelGridReports/VelGridReports.h"
#include "VelUtilities/CPelRadio.h"
#include "platform/gdi/GdiTypes.h"

#include <functional>

class CDlgGraphContained;

class CShownLevelRadios {
public:
    enum { IDC_INDIVIDUAL = 1436, IDC_RANGES = 1437 };

    // `clicked` receives the code of the radio the user checked.
    CShownLevelRadios(unsigned individualCode, unsigned rangesCode, std::function<void(unsigned)> clicked);

    // Makes both radios in `dialog`; `place` lays a control out (id, dialog units).
    bool Create(const std::function<bool(CWndWrapperBase&, unsigned, const platform::gdi::RECT&)>& place,
                const platform::gdi::RECT& individual, const platform::gdi::RECT& ranges);

    // SDT_RANGE when the ranges radio is checked, else SDT_INDIVIDUAL.
    VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE GetLevel() const;
    // Checks the level's radio (a level other than SDT_RANGE checks individual values).
    void SetLevel(VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE level);
    void EnableRanges(bool enabled);

    CPelRadio& Individual() { return individual_; }
    CPelRadio& Ranges() { return ranges_; }

private:
    void OnChange(bool ranges, bool checked);

    unsigned individualCode_;
    unsigned rangesCode_;
    std::function<void(unsigned)> clicked_;
    CPelRadio individual_;
    CPelRadio ranges_;
    bool setting_ = false;
};
