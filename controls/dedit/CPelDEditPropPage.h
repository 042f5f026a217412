#pragma once
// The date/time edit's page: format, the date and time fields (not Second
// or Value), ambient font, enabled and four-digit years.
#include "controls/common/PelPropPageClass.h"
#include "platform/ui/COlePropertyPage.h"

#include "PelControls/PelControlsIds.h"

class CPelDEditPropPage : public platform::ui::COlePropertyPage {
public:
    PEL_PROPPAGE_CLASS(CPelDEditPropPage, PelControlsLib::CLSID_PelDEditPropPage)
    CPelDEditPropPage();

protected:
    const std::vector<Field>& Fields() const override;
};
