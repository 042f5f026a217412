#pragma once
// Stand-in for the physician list until it is built: the real one lists,
// adds, edits and deletes the stored physicians.
#include "app/shell/frame/AppContext.h"

class QWidget;

class CDlgPhysicianList {
public:
    CDlgPhysicianList(S_APP_CONTEXT* context, QWidget* parent);

    // Shows that the function is not available yet over the parent; changes
    // nothing and answers IDCANCEL (2).
    int DoModal();

private:
    S_APP_CONTEXT* m_pAppContext;
    QWidget* m_pParent;
};
