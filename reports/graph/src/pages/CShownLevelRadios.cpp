/*
 * Keeps two radio buttons exclusive and turns a user's click into a notification code. Checks made
 * by code can raise the same ChangeValue event as clicks, so setting_ is up around each SetChecked
 * call here and OnChange ignores what arrives meanwhile. Create has to succeed before the level
 * can be set.
 */
#include "reports/graph/src/pages/CShownLevelRadios.h"

#include "VelUtilities/PelControls.h"

using namespace VELGRIDREPORTSLib;

namespace {
constexpr SHORT kLevelGroup = 1;
}

CShownLevelRadios::CShownLevelRadios(unsigned individualCode, unsigned rangesCode,
                                     std::function<void(unsigned)> clicked)
    : individualCode_(individualCode), rangesCode_(rangesCode), clicked_(std::move(clicked))
{
}

bool CShownLevelRadios::Create(const std::function<bool(CWndWrapperBase&, unsigned, const platform::gdi::RECT&)>& place,
                               const platform::gdi::RECT& individual, const platform::gdi::RECT& ranges)
{
    if (!place(individual_, IDC_INDIVIDUAL, individual) || !place(ranges_, IDC_RANGES, ranges)) return false;
    individual_.SetGroupId(kLevelGroup);
    ranges_.SetGroupId(kLevelGroup);
    // The first level is set before the handlers are attached, so creating the pair sends no code.
    SetLevel(SDT_INDIVIDUAL);
    individual_.Events().On(PelControlsLib::PelRadioDisp::ChangeValue,
                            [this](bool checked) { OnChange(false, checked); });
    ranges_.Events().On(PelControlsLib::PelRadioDisp::ChangeValue, [this](bool checked) { OnChange(true, checked); });
    return true;
}

_E_SETTINGS_DATA_TYPE CShownLevelRadios::GetLevel() const
{
    // The control is tested first, so a pair not yet created answers SDT_INDIVIDUAL.
    return ranges_.Control() && ranges_.GetChecked() ? SDT_RANGE : SDT_INDIVIDUAL;
}

void CShownLevelRadios::SetLevel(_E_SETTINGS_DATA_TYPE level)
{
    if (!individual_.Control()) return;
    setting_ = true;
    individual_.SetChecked(level != SDT_RANGE);
    ranges_.SetChecked(level == SDT_RANGE);
    setting_ = false;
}

void CShownLevelRadios::EnableRanges(bool enabled)
{
    if (ranges_.Control()) ranges_.SetEnabled(enabled);
}

void CShownLevelRadios::OnChange(bool ranges, bool checked)
{
    // A radio going out reports false and is dropped here, so switching from one to the other
    // sends one code, not two.
    if (setting_ || !checked) return;
    // The other radio of the pair goes out, whatever the group logic of the control does.
    setting_ = true;
    (ranges ? individual_ : ranges_).SetChecked(false);
    setting_ = false;
    // Called last, when the other radio is out and the flag is down again, so a handler finds the
    // pair settled.
    clicked_(ranges ? rangesCode_ : individualCode_);
}
