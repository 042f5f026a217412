// The navigation's custom screens: standard screens saved under a name of the
// user's with their settings, numbered from the first custom command id on.
#include "app/shell/screens/CDbScreen.h"
#include "app/shell/navigation/CDlgCreateCustomReport.h"
#include "app/shell/frame/CFrameOrvia.h"
#include "app/shell/navigation/CNavigation.h"
#include "app/shell/views/CViewOnScreen.h"
#include "app/shell/bars/CWndShortcutBar.h"
#include "app/shell/navigation/ExNavigation.h"
#include "VelUtilities/CEnumText.h"
#include "platform/com/ComError.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/MessageBox.h"

#include <cstring>

using namespace VELORVIADATALib;
using platform::com::ComError;

namespace {
// The longest class identifier text a redefined screen takes.
constexpr int c_maxClsidBytes = 78;
} // namespace

// Pairs each of the two commands with an update handler that decides whether it is enabled. The
// command handlers run under Guarded, while the update handlers only read the active screen and
// the next command id.
void CNavigation::MapCustomScreenHandlers()
{
    MapCommand(ID_SAVE_AS_CUSTOM_REPORT, [this] { OnSaveAsCustomReport(); });
    MapUpdate(ID_SAVE_AS_CUSTOM_REPORT, [this](platform::ui::CCmdUI& ui) { OnUpdateSaveAsCustomReport(ui); });
    MapCommand(ID_DELETE_CURRENT_REPORT, [this] { OnDeleteCurrentReport(); });
    MapUpdate(ID_DELETE_CURRENT_REPORT, [this](platform::ui::CCmdUI& ui) { OnUpdateDeleteCurrentReport(ui); });
}

// Loads the stored reports into a temporary list and puts each through AddCustomScreen. Command
// ids follow the loaded order: with the counter at its start, the first accepted report gets 33792
// and the next 33793. A skipped report uses up no id, because AddCustomScreen raises before it
// advances the counter.
void CNavigation::InitializeCustomScreens()
{
    try {
        CScreens loaded;
        CDbScreen(m_pAppContext).LoadCustomScreens(loaded);
        for (const CScreen& screen : loaded) {
            try {
                AddCustomScreen(screen);
            } catch (const ExNavigation& error) {
                // One bad row (a control that is no standard screen, or no
                // command id left) must not stop every later start; it stays
                // stored and AddCustomScreen has logged it.
                if (error.GetCode() != E_NAV_SCREEN_NOT_FOUND && error.GetCode() != E_NAV_NO_COMMAND_ID) throw;
            }
        }
    } catch (const ComError& error) {
        // Store failures leave as ExNavigation with the same code, so callers meet one exception
        // type. The ExNavigation handler below does not see this throw, so it is logged once.
        Log(error.Code(), "_com_error in CNavigation::InitializeCustomScreens");
        throw ExNavigation(error.Code());
    } catch (const ExNavigation& error) {
        Log(error.GetCode(), "ExNavigation in CNavigation::InitializeCustomScreens");
        throw;
    }
}

CScreen& CNavigation::AddCustomScreen(const CScreen& screen)
{
    try {
        const CScreen* standard = m_screens.FindByClsid(screen.szClsid, RPTGRP_STANDARD);
        if (!standard) throw ExNavigation(E_NAV_SCREEN_NOT_FOUND);
        // Counted from its start, the range 33792 to 34303 allows 512 additions: the last takes
        // 34303 and leaves the counter at 34304, and the next call is refused here before the list
        // changes. DeleteCustomScreen gives no id back.
        if (m_nextCustomCommandId > ID_CUSTOM_REPORT_LAST) throw ExNavigation(E_NAV_NO_COMMAND_ID);
        CScreen added = screen;
        added.nNameId = standard->nNameId;
        added.nBitmap0 = standard->nBitmap0;
        added.nBitmap1 = standard->nBitmap1;
        added.nBitmap2 = standard->nBitmap2;
        added.nCmdId = m_nextCustomCommandId++;
        return m_screens.AddTail(added);
    } catch (const ExNavigation& error) {
        Log(error.GetCode(), "ExNavigation in CNavigation::AddCustomScreen");
        throw;
    }
}

void CNavigation::DeleteCustomScreen(std::uint32_t commandId)
{
    try {
        // Only the custom group is searched, so the id of a standard screen ends as
        // E_NAV_SCREEN_NOT_FOUND and nothing is deleted.
        CScreen* screen = m_screens.Find(commandId, RPTGRP_CUSTOM);
        if (!screen) throw ExNavigation(E_NAV_SCREEN_NOT_FOUND);
        if (auto* view = dynamic_cast<CViewPrinted*>(screen->GetView())) {
            if (CFrameOrvia* frame = m_pAppContext->pMainFrame) frame->DestroyReportView(view, true);
            // Cleared at once: if the store refuses the deletion below, the screen stays listed
            // and must not point to a destroyed view.
            screen->SetView(nullptr);
        }
        CDbScreen(m_pAppContext).DeleteReport(*screen);
        // Position -1 takes out every shortcut to the screen. This has to come before the screen
        // leaves m_screens: BuildShortcut needs it to turn the command id into the stored
        // sequence, and without it RemoveShortcut would return quietly and leave the shortcuts
        // stored.
        RemoveShortcut(commandId, -1);
        m_screens.Remove(commandId, RPTGRP_CUSTOM);
        NotifyCustomScreensChanged("");
    } catch (const ComError& error) {
        Log(error.Code(), "_com_error in CNavigation::DeleteCustomScreen");
        throw ExNavigation(error.Code());
    } catch (const ExNavigation& error) {
        Log(error.GetCode(), "ExNavigation in CNavigation::DeleteCustomScreen");
        throw;
    }
}

void CNavigation::NotifyCustomScreensChanged(const std::string& name)
{
    if (CFrameOrvia* frame = m_pAppContext->pMainFrame) frame->OnCustomScreensChanged(name);
}

// ---- commands ---------------------------------------------------------------

void CNavigation::OnSaveAsCustomReport()
{
    Guarded("OnSaveAsCustomReport", [this] { SaveAsCustomReport(); });
}

// What fails reaches the command's guard, which tells it (a refused write with its cause).
void CNavigation::SaveAsCustomReport()
{
    {
        CScreen* active = GetActiveScreen();
        if (!active) return;
        CDlgCreateCustomReport dialog(m_pAppContext, MainWindow());
        platform::gdi::SIZE size{};
        if (platform::gdi::HBITMAP bitmap = active->LoadBitmap(1, size)) dialog.SetPicture(bitmap, size.cx, size.cy);
        if (dialog.DoModal() != platform::ui::IDOK) return;
        const std::string name = dialog.GetName();
        // Only custom screens are searched: a name already used there redefines that screen, and
        // any other name makes a new one.
        CScreen* target = m_screens.FindByName(name, RPTGRP_CUSTOM);
        if (target)
            RedefineCustomScreen(*target, name);
        else
            CreateCustomScreen(name);
        // Looked up again because target is still null after CreateCustomScreen, which returns
        // nothing.
        target = m_screens.FindByName(name, RPTGRP_CUSTOM);
        if (CFrameOrvia* frame = m_pAppContext->pMainFrame)
            if (CWndShortcutBar* bar = frame->GetShortcutBar()) bar->SelectGroup(2);
        NotifyCustomScreensChanged(name);
        DisplayScreen(target);
    }
}

void CNavigation::RedefineCustomScreen(CScreen& target, const std::string& name)
{
    // A copy, because target may be the active screen itself and is overwritten below. The caller
    // has already made sure that a screen is active.
    const CScreen active = *GetActiveScreen();
    CViewOnScreen* activeView = GetActiveView();
    // Stored first: a store that fails leaves the screen as it is stored.
    CScreen redefined = target;
    redefined.SetName(name);
    // Cleared over its full length, so that a shorter identifier is followed by zeros and the
    // whole-array copy into target carries nothing of the old one.
    std::memset(redefined.szClsid, 0, sizeof redefined.szClsid);
    CopyTextToBuffer(active.szClsid, redefined.szClsid, c_maxClsidBytes + 1);
    redefined.nNameId = active.nNameId;
    redefined.nBitmap0 = active.nBitmap0;
    redefined.nBitmap1 = active.nBitmap1;
    redefined.nBitmap2 = active.nBitmap2;
    // The settings are taken before the view goes: it may be the active one.
    CDbScreen(m_pAppContext).SaveSettings(redefined, activeView->GetReport().Get());
    // The sequence and command id of target are left alone, so its shortcuts, which are stored by
    // sequence, and its command still lead to it.
    target.SetName(name);
    std::memcpy(target.szClsid, redefined.szClsid, sizeof target.szClsid);
    target.nNameId = redefined.nNameId;
    target.nBitmap0 = redefined.nBitmap0;
    target.nBitmap1 = redefined.nBitmap1;
    target.nBitmap2 = redefined.nBitmap2;
    // The old view was made for the earlier definition. With the pointer cleared, DisplayScreen
    // creates a new one. activeView may be the view destroyed here and must not be used from this
    // point on.
    if (auto* view = dynamic_cast<CViewPrinted*>(target.GetView())) {
        if (CFrameOrvia* frame = m_pAppContext->pMainFrame) frame->DestroyReportView(view, true);
        target.SetView(nullptr);
    }
}

void CNavigation::CreateCustomScreen(const std::string& name)
{
    const CScreen* active = GetActiveScreen();
    // Name id, bitmaps and command id stay unset here; AddCustomScreen fills them in from the
    // standard screen with the same class identifier.
    S_SCREEN_INF info{};
    CopyTextToBuffer(active->szClsid, info.szClsid, int(sizeof info.szClsid));
    info.eGroup = RPTGRP_CUSTOM;
    info.nSequence = 0;
    info.bSavable = true;
    CScreen screen(m_pAppContext, &info);
    screen.SetName(name);
    // Stored before it is listed, so a store that fails leaves no screen in the list without a
    // report behind it.
    CDbScreen(m_pAppContext).AddReport(screen, GetActiveView()->GetReport().Get());
    AddCustomScreen(screen);
}

// The id check belongs here because CreateCustomScreen stores the report before AddCustomScreen
// looks at the counter.
void CNavigation::OnUpdateSaveAsCustomReport(platform::ui::CCmdUI& ui)
{
    const CScreen* active = GetActiveScreen();
    // No command id left: a new screen could not be shown.
    ui.Enable(active && active->bSavable && m_nextCustomCommandId <= ID_CUSTOM_REPORT_LAST);
}

void CNavigation::OnDeleteCurrentReport()
{
    Guarded("OnDeleteCurrentReport", [this] {
        if (const CScreen* active = GetActiveScreen()) DeleteCustomScreen(active->nCmdId);
    });
}

void CNavigation::OnUpdateDeleteCurrentReport(platform::ui::CCmdUI& ui)
{
    const CScreen* active = GetActiveScreen();
    ui.Enable(active && active->eGroup == RPTGRP_CUSTOM);
}
