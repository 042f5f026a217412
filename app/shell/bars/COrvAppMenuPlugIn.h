#pragma once
// The main window's menu drawing, which also keeps the custom-report menu:
// when a popup opens, the popup whose item 8 reads string 61393 (the
// custom-report popup) has that item greyed while the user has no custom
// screen, and the popup holding only "<<Blank>>" (the custom-screen list)
// is refilled with one item per custom screen, each with its picture.
// Both popups are found by their texts the first time they open. UI thread only.
#include "app/shell/frame/AppContext.h"
#include "app/shell/screens/CScreens.h"
#include "VelUtilities/COrvMenuPlugIn.h"

#include <QPointer>

#include <functional>

class COrvAppMenuPlugIn : public COrvMenuPlugIn {
public:
    // The custom-report item's position in its popup and the list popup's placeholder.
    static constexpr int c_customReportItem = 8;
    static constexpr const char* c_blankItem = "<<Blank>>";
    static constexpr unsigned IDS_CUSTOM_REPORT = 61393;

    // Appends the custom screens to the list given.
    using ScreenSource = std::function<void(CScreens&)>;

    // The screens come from the context's navigation.
    explicit COrvAppMenuPlugIn(S_APP_CONTEXT* context);
    ~COrvAppMenuPlugIn() override;

    // Where RefreshScreens takes the custom screens from.
    void SetScreenSource(ScreenSource source) { source_ = std::move(source); }

    // Forgets every listed screen.
    void ClearScreens() { screens_.RemoveAll(); }
    // The custom screens anew; ExNavigation from the navigation is passed on.
    void RefreshScreens();
    const CScreens& GetScreens() const { return screens_; }

    // Replaces the popup's items by one per listed screen (command id and
    // name), registers each screen's picture for its command and prepares
    // the popup for drawing. Without screens it keeps a grey "<<Blank>>".
    void FillScreenMenu(QMenu& popup);

    // Finds and updates the two popups, then draws the popup as the base does.
    void InitMenuPopup(QMenu& menu) override;

    const QMenu* CustomReportPopup() const { return customPopup_; }
    const QMenu* ScreenListPopup() const { return listPopup_; }

private:
    S_APP_CONTEXT* m_pAppContext;
    ScreenSource source_;
    CScreens screens_;
    // The remembered popups; null until found (or once destroyed).
    QPointer<QMenu> customPopup_;
    QPointer<QMenu> listPopup_;
};
