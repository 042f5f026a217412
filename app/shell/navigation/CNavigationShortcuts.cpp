// The navigation's My Shortcuts list: kept in the system store in display
// order and rewritten whole after every change.
#include "app/shell/views/CDocPatient.h"
#include "app/shell/frame/CFrameOrvia.h"
#include "app/shell/navigation/CNavigation.h"
#include "app/shell/navigation/ExNavigation.h"
#include "app/shell/views/RecordHolder.h"
#include "platform/com/ComError.h"

#include <algorithm>

using namespace VELORVIADATALib;
using platform::com::ComError;
using platform::com::ComPtr;

namespace {

// Template argument for the record holder in LoadMyShortcuts; it leaves the item untouched.
void NoStrings(_S_MY_ORVIA_ITEM&) {}

// The system store's My Shortcuts interface in the context's locale.
ComPtr<IMyOrvia> OpenMyOrvia(const S_APP_CONTEXT* context)
{
    ComPtr<IMyOrvia> myOrvia;
    platform::com::CheckHr(myOrvia.CreateInstance(CLSID_CoOrviaData), "the system data could not be made");
    ComPtr<ILocale> locale;
    platform::com::CheckHr(myOrvia.As(locale), "the system data has no locale");
    // Detach gives up this pointer's reference, so the locale is not released here when the
    // function returns.
    context->ApplyLocale(locale.Detach());
    return myOrvia;
}

// Both fields are needed because nId holds a command id for static items and a stored sequence for
// dynamic ones, so equal numbers can mean different targets. nOrder is ignored, so repeated
// shortcuts to one target compare equal.
bool SameTarget(const _S_MY_ORVIA_ITEM& a, const _S_MY_ORVIA_ITEM& b) { return a.eType == b.eType && a.nId == b.nId; }

} // namespace

void CNavigation::LoadMyShortcuts()
{
    try {
        // Emptied before the store is opened, so a failed read leaves an empty list and not the
        // previous one.
        m_shortcuts.clear();
        ComPtr<IMyOrvia> myOrvia = OpenMyOrvia(m_pAppContext);
        CRecordArrayHolder<_S_MY_ORVIA_ITEM, NoStrings> items;
        platform::com::CheckHr(myOrvia->GetAllItems(items.Receive(), items.ReceiveCount()),
                               "My Shortcuts could not be read");
        m_shortcuts.assign(items.begin(), items.end());
    } catch (const ComError& error) {
        Log(error.Code(), "_com_error in CNavigation::LoadMyShortcuts");
        throw ExNavigation(error.Code());
    }
}

void CNavigation::SaveMyShortcuts()
{
    try {
        ComPtr<IMyOrvia> myOrvia = OpenMyOrvia(m_pAppContext);
        std::int32_t order = 0;
        // Renumbers by place: when the middle one of three items has been removed, orders 0 and 2
        // become 0 and 1. RemoveShortcut compares its position with these numbers.
        for (_S_MY_ORVIA_ITEM& item : m_shortcuts) item.nOrder = order++;
        // All in one act: a store refused part way leaves every item as it was.
        platform::com::CheckHr(myOrvia->ReplaceAllItems(m_shortcuts.data(), std::int16_t(m_shortcuts.size())),
                               "My Shortcuts could not be stored");
        LoadMyShortcuts();
    } catch (const ComError& error) {
        Log(error.Code(), "_com_error in CNavigation::SaveMyShortcuts");
        ShowStoredShortcuts();
        throw ExNavigation(error.Code());
    } catch (const ExNavigation& error) {
        // Reached when the store took the list but reading it back failed. ShowStoredShortcuts
        // then tries the read once more and shows an empty bar if that fails too.
        Log(error.GetCode(), "ExNavigation in CNavigation::SaveMyShortcuts");
        ShowStoredShortcuts();
        throw;
    }
}

void CNavigation::ShowStoredShortcuts()
{
    try {
        LoadMyShortcuts();
    } catch (const ExNavigation&) {
        // LoadMyShortcuts has logged it: the bar shows none rather than what was not stored.
        m_shortcuts.clear();
    }
    if (CFrameOrvia* frame = m_pAppContext->pMainFrame) frame->RefreshShortcuts();
}

// The command id 33792 of a custom screen with sequence 7 becomes a MOI_DYNAMIC item with nId 7,
// because custom command ids are handed out anew as screens are loaded. A standard screen keeps
// its command id, and the download command returns early, without a screen lookup.
_S_MY_ORVIA_ITEM CNavigation::BuildShortcut(std::uint32_t commandId)
{
    _S_MY_ORVIA_ITEM item{};
    item.eType = MOI_STATIC;
    item.nId = static_cast<std::int32_t>(commandId);
    if (commandId == ID_DOWNLOAD_METER) return item;
    CScreen* screen = m_screens.Find(commandId, RPTGRP_UNKNOWN);
    if (!screen) throw ExNavigation(E_NAV_SCREEN_NOT_FOUND);
    if (screen->eGroup == RPTGRP_CUSTOM) {
        item.eType = MOI_DYNAMIC;
        item.nId = screen->nSequence;
    }
    return item;
}

void CNavigation::AddShortcut(std::uint32_t commandId)
{
    try {
        m_shortcuts.push_back(BuildShortcut(commandId));
        SaveMyShortcuts();
        if (CFrameOrvia* frame = m_pAppContext->pMainFrame) frame->RefreshShortcuts();
    } catch (const ComError& error) {
        Log(error.Code(), "_com_error in CNavigation::AddShortcut");
        throw ExNavigation(error.Code());
    }
}

void CNavigation::RemoveShortcut(std::uint32_t commandId, std::int32_t position)
{
    try {
        _S_MY_ORVIA_ITEM target{};
        try {
            target = BuildShortcut(commandId);
        } catch (const ExNavigation& error) {
            // A command without a screen has no item to compare with, so the list and the store
            // stay as they are.
            if (error.GetCode() == E_NAV_SCREEN_NOT_FOUND) return;
            throw;
        }
        if (position == -1) {
            std::erase_if(m_shortcuts, [&](const _S_MY_ORVIA_ITEM& item) { return SameTarget(item, target); });
        } else {
            // The same target may be listed more than once, so the position picks the one to
            // remove. When none matches, the list is still saved and the bar refreshed.
            const auto found = std::find_if(m_shortcuts.begin(), m_shortcuts.end(), [&](const _S_MY_ORVIA_ITEM& item) {
                return SameTarget(item, target) && item.nOrder == position;
            });
            if (found != m_shortcuts.end()) m_shortcuts.erase(found);
        }
        SaveMyShortcuts();
        if (CFrameOrvia* frame = m_pAppContext->pMainFrame) frame->RefreshShortcuts();
    } catch (const ExNavigation& error) {
        Log(error.GetCode(), "ExNavigation in CNavigation::RemoveShortcut");
        throw;
    }
}

void CNavigation::ReorderShortcuts(const std::vector<std::uint32_t>& commandIds)
{
    try {
        std::vector<_S_MY_ORVIA_ITEM> reordered;
        // Built aside first: an unknown command id raises here, before m_shortcuts or the store
        // has changed. The new list holds exactly the commands given, so a shortcut left out of
        // commandIds is dropped.
        for (std::uint32_t commandId : commandIds) reordered.push_back(BuildShortcut(commandId));
        m_shortcuts = std::move(reordered);
        SaveMyShortcuts();
    } catch (const ExNavigation& error) {
        Log(error.GetCode(), "ExNavigation in CNavigation::ReorderShortcuts");
        throw;
    }
}
