#pragma once
// A button panel of the program's property sheets (the patient sheet, the
// new-patient wizard, the meter set-up sheet): a row of the control
// library's push buttons laid into the sheet as a contained dialog whose
// control id is its template id. Each button tells the sheet with its own
// notification code; Shift+Tab and Tab off the row's ends and F1 send the
// contained dialog's codes 1, 2 and 3. Captions from
// "dialogs/<template>.txt" of the program's satellite. UI thread only.
#include "app/shell/frame/AppContext.h"
#include "VelUtilities/CDlgOrvContained.h"

#include <vector>

class CSheetButtonPanel : public CDlgOrvContained {
public:
    struct Button {
        int id;
        unsigned code; // the notification a click sends
    };

    CSheetButtonPanel(S_APP_CONTEXT* context, unsigned templateId, std::vector<Button> buttons);

    // Makes the panel a child of `sheet` and builds its buttons; false when
    // a button cannot be made (logged with `logContext`).
    bool Create(QWidget* sheet, const char* logContext);

protected:
    S_APP_CONTEXT* m_pAppContext;

private:
    std::vector<Button> m_buttons;
};
