/*
 * Carries window messages over Qt events and hands out numbers for named messages. Handles are
 * turned into widgets first, and a handle without a widget fails with 0 or false.
 */
#include "platform/ui/WindowMessages.h"

#include "platform/text/CaseFold.h"
#include "platform/ui/WindowHandles.h"

#include <QCoreApplication>
#include <QWidget>

#include <map>
#include <mutex>
#include <string>

namespace platform::ui {
namespace {

constexpr UINT kFirstRegistered = 0xC000;
constexpr UINT kLastRegistered = 0xFFFF;

// Makes names that differ only in case share one number.
struct FoldedLess {
    bool operator()(const std::string& a, const std::string& b) const
    {
        return text::CompareFolded(a, b) < 0;
    }
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, UINT, FoldedLess> numbers;
    UINT next = kFirstRegistered;
};

Registry& TheRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

} // namespace

UINT RegisterWindowMessage(std::string_view name)
{
    if (name.empty()) return 0;
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::string key(name);
    if (const auto it = r.numbers.find(key); it != r.numbers.end()) return it->second;
    // Once the range is used up, new names get 0, while known ones still find their number above.
    if (r.next > kLastRegistered) return 0;
    const UINT number = r.next++;
    r.numbers.emplace(std::move(key), number);
    return number;
}

QEvent::Type WindowMessageEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    QWidget* widget = WindowFromHandle(window);
    if (!widget) return 0;
    // Sending runs the handler before returning, so the event can live on the stack and its result
    // be read afterwards.
    WindowMessageEvent event(message, wParam, lParam);
    QCoreApplication::sendEvent(widget, &event);
    return event.Result();
}

bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    QWidget* widget = WindowFromHandle(window);
    if (!widget) return false;
    // Posting returns at once; Qt's queue owns the event and deletes it, so it must come from new.
    QCoreApplication::postEvent(widget, new WindowMessageEvent(message, wParam, lParam));
    return true;
}

} // namespace platform::ui
