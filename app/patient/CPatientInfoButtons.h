#pragma once
// A button panel of the patient sheet and the new-patient wizard: a row of
// push buttons (the control library's) laid into the sheet as a contained
// dialog. Each button tells the sheet with a fixed notification code, sent
// as a notification from the panel's template id; Tab and Shift+Tab off the
// row's ends and F1 send the contained dialog's codes 2, 1 and 3. Captions
// from "dialogs/<template>.txt" of the program's satellite; the wizard
// turns buttons on and off and changes a caption. UI thread only.
#include "app/shell/frame/AppContext.h"
#include "VelUtilities/CDlgOrvContained.h"

#include <string>
#include <vector>

class CPatientInfoButtons : public CDlgOrvContained {
public:
    struct Button {
        int id;
        unsigned code; // the notification a click sends
    };

    CPatientInfoButtons(S_APP_CONTEXT* context, unsigned templateId, std::vector<Button> buttons);

    // Makes the panel a child of `sheet` and builds its buttons; false when
    // a button cannot be made (the failure is in the error log).
    bool Create(QWidget* sheet);
    // Turns button `id` on or off (greyed, no clicks).
    void EnableButton(int id, bool enabled);
    bool IsButtonEnabled(int id) const;
    void SetButtonCaption(int id, const std::string& caption);

private:
    S_APP_CONTEXT* m_pAppContext;
    std::vector<Button> m_buttons;
};
