/*
 * Routes command and update notifications to handlers kept in one list of id ranges. The mapping
 * methods append entries holding either a command or an update handler, Find picks the entry for
 * an id, and DispatchOwn runs it. HasCommandHandler asks through OnCmdMsg, the same way a real
 * command goes.
 */
#include "platform/ui/CCmdTarget.h"

#include "platform/ui/CCmdUI.h"

namespace platform::ui {

void CCmdTarget::MapCommand(UINT id, std::function<void()> handler)
{
    entries_.push_back({id, id, [h = std::move(handler)](UINT) { h(); }, {}});
}

void CCmdTarget::MapCommandRange(UINT first, UINT last, std::function<void(UINT)> handler)
{
    entries_.push_back({first, last, std::move(handler), {}});
}

void CCmdTarget::MapUpdate(UINT id, std::function<void(CCmdUI&)> handler)
{
    entries_.push_back({id, id, {}, std::move(handler)});
}

void CCmdTarget::MapUpdateRange(UINT first, UINT last, std::function<void(CCmdUI&)> handler)
{
    entries_.push_back({first, last, {}, std::move(handler)});
}

const CCmdTarget::Entry* CCmdTarget::Find(UINT id, bool update) const
{
    // Searching from the newest entry back lets a later mapping win: after the range 100-199,
    // mapping 150 alone takes over just 150. Entries of the other kind are passed over, so a
    // command and its update handler can share an id.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (id < it->first || id > it->last) continue;
        if (update ? static_cast<bool>(it->update) : static_cast<bool>(it->command)) return &*it;
    }
    return nullptr;
}

bool CCmdTarget::DispatchOwn(UINT id, int code, CCmdUI* ui, CmdHandlerInfo* handlerInfo)
{
    if (code == CN_UPDATE_COMMAND_UI) {
        const Entry* entry = Find(id, true);
        if (!entry || !ui) return false;
        // A copy runs, so a handler that destroys this target does not pull
        // its own code from under itself.
        auto handler = entry->update;
        handler(*ui);
        return true;
    }
    if (code != CN_COMMAND) return false;
    const Entry* entry = Find(id, false);
    if (!entry) return false;
    // With handlerInfo given this is only a question: the target is noted and the handler does not
    // run.
    if (handlerInfo) {
        handlerInfo->target = this;
        return true;
    }
    auto handler = entry->command;
    handler(id);
    return true;
}

bool CCmdTarget::OnCmdMsg(UINT id, int code, CCmdUI* ui, CmdHandlerInfo* handlerInfo)
{
    return DispatchOwn(id, code, ui, handlerInfo);
}

bool CCmdTarget::HasCommandHandler(UINT id)
{
    CmdHandlerInfo info;
    return OnCmdMsg(id, CN_COMMAND, nullptr, &info);
}

} // namespace platform::ui
