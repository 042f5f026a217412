#pragma once
// The masked edit's second page: the mask, alignment, focus and entry flags
// and blank trimming.
#include "controls/common/PelPropPageClass.h"
#include "platform/ui/COlePropertyPage.h"

#include "PelControls/PelControlsIds.h"

class CPelMEditPropPageMore : public platform::ui::COlePropertyPage {
public:
    PEL_PROPPAGE_CLASS(CPelMEditPropPageMore, PelControlsLib::CLSID_PelMEditPropPageMore)
    CPelMEditPropPageMore();

protected:
    const std::vector<Field>& Fields() const override;
};
