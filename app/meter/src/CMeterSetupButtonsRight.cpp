#include "app/meter/CMeterSetupButtonsRight.h"

#include <QKeyEvent>

CMeterSetupButtonsRight::CMeterSetupButtonsRight(S_APP_CONTEXT* context)
    : CSheetButtonPanel(context, IDD,
                         {{IDC_SAVE, NOTIFY_SAVE}, {IDC_CANCEL, NOTIFY_CANCEL}, {IDC_HELP, NOTIFY_HELP_BUTTON}})
{}

bool CMeterSetupButtonsRight::PreTranslateKey(QWidget* receiver, QKeyEvent* key)
{
    if (key->key() != Qt::Key_Escape) return CSheetButtonPanel::PreTranslateKey(receiver, key);
    if (key->type() == QEvent::KeyPress && !key->isAutoRepeat()) NotifyParent(NOTIFY_CANCEL);
    return true;
}
