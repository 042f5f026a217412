#include "platform/ui/WindowHandles.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <unordered_map>

namespace platform::ui {
namespace {

struct HandleTable {
    std::unordered_map<HWND, QPointer<QWidget>> widgets;
    std::unordered_map<const QObject*, HWND> handles;
    // Even numbers from well above zero, as window handles usually look.
    HWND next = 0x10000;

    HWND NextFree()
    {
        // After a wrap-around a number is skipped while its widget lives.
        for (;;) {
            const HWND candidate = next;
            next += 2;
            if (next < 0x10000) next = 0x10000;
            if (!widgets.count(candidate)) return candidate;
        }
    }
};

// Never destroyed: widgets may be deleted during static destruction.
HandleTable& Table()
{
    static HandleTable* table = new HandleTable;
    return *table;
}

} // namespace

HWND WindowHandle(QWidget* widget)
{
    if (!widget) return 0;
    HandleTable& t = Table();
    if (const auto it = t.handles.find(widget); it != t.handles.end()) return it->second;
    const HWND handle = t.NextFree();
    t.widgets.emplace(handle, QPointer<QWidget>(widget));
    t.handles.emplace(widget, handle);
    QObject::connect(widget, &QObject::destroyed, [handle](QObject* gone) {
        HandleTable& table = Table();
        table.widgets.erase(handle);
        table.handles.erase(gone);
    });
    return handle;
}

QWidget* WindowFromHandle(HWND window)
{
    if (!window) return nullptr;
    const HandleTable& t = Table();
    const auto it = t.widgets.find(window);
    return it == t.widgets.end() ? nullptr : it->second.data();
}

} // namespace platform::ui
