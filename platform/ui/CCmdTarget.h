#pragma once
// Something that handles commands: a table of command ids with their handlers
// and update handlers, and OnCmdMsg, through which a command is offered to it.
// Classes that pass commands on (a view to its document, a frame to its
// active view and the application) override OnCmdMsg and ask the others in
// their order. UI thread only.
#include "platform/ui/UiTypes.h"

#include <functional>
#include <vector>

namespace platform::ui {

class CCmdUI;

// What OnCmdMsg is asked to do.
inline constexpr int CN_COMMAND = 0;            // run the command's handler
inline constexpr int CN_UPDATE_COMMAND_UI = -1; // run its update handler with a CCmdUI

// Given with CN_COMMAND to ask only whether a handler exists (it is not run);
// the target that has it is filled in.
struct CmdHandlerInfo {
    class CCmdTarget* target = nullptr;
};

class CCmdTarget {
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Offers the command to this target. CN_COMMAND runs the handler, or with
    // `handlerInfo` only reports it; CN_UPDATE_COMMAND_UI runs the update
    // handler with `ui`. True when this target (or one it passed the command
    // to) has a handler of that kind.
    virtual bool OnCmdMsg(UINT id, int code, CCmdUI* ui, CmdHandlerInfo* handlerInfo);

    // Runs the command through OnCmdMsg; true when a handler ran.
    bool RunCommand(UINT id) { return OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }
    // True when OnCmdMsg finds a command handler for the id.
    bool HasCommandHandler(UINT id);

protected:
    // Handlers of this target. A later entry for the same id takes precedence.
    void MapCommand(UINT id, std::function<void()> handler);
    void MapCommandRange(UINT first, UINT last, std::function<void(UINT id)> handler);
    void MapUpdate(UINT id, std::function<void(CCmdUI&)> handler);
    void MapUpdateRange(UINT first, UINT last, std::function<void(CCmdUI&)> handler);

    // This target's own table only (what OnCmdMsg of the base does).
    bool DispatchOwn(UINT id, int code, CCmdUI* ui, CmdHandlerInfo* handlerInfo);

private:
    struct Entry {
        UINT first;
        UINT last;
        std::function<void(UINT)> command;
        std::function<void(CCmdUI&)> update;
    };
    const Entry* Find(UINT id, bool update) const;

    std::vector<Entry> entries_;
};

} // namespace platform::ui
