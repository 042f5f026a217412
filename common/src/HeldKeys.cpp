#include "VelUtilities/HeldKeys.h"

#include "VelUtilities/HeldKeyRule.h"

#include "platform/ui/DialogKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

namespace {

HeldKeys* watch = nullptr;

} // namespace

void HeldKeys::Watch()
{
    if (!watch) {
        watch = new HeldKeys;
        watch->setParent(qApp);
        QObject::connect(watch, &QObject::destroyed, [] { watch = nullptr; });
    }
    // Installed again, a filter moves ahead of the ones installed since.
    qApp->installEventFilter(watch);
}

bool HeldKeys::Held(const QKeyEvent& press) { return watch ? watch->Judge(press) : press.isAutoRepeat(); }

bool HeldKeys::HeldAt(const Key& state, const QKeyEvent& press) const
{
    if (press.isAutoRepeat()) return true;
    const std::uint64_t at = press.timestamp();
    if (at == 0) return false;
    if (state.down) return at >= state.last && at - state.last <= kRepeatGapMs;
    // A bounce is the key alone: another key pressed since its release makes this press a fresh one.
    return state.released != 0 && at >= state.released && at - state.released <= kBounceMs &&
           state.pressesAtRelease == presses_;
}

HeldKeys::Press HeldKeys::Of(const QKeyEvent& press)
{
    return {&press, Identity(press), press.timestamp(), press.isAutoRepeat()};
}

std::uint64_t HeldKeys::Identity(const QKeyEvent& event)
{
    if (event.nativeScanCode() != 0) return std::uint64_t{1} << 32 | event.nativeScanCode();
    return static_cast<std::uint32_t>(event.key());
}

bool HeldKeys::Judge(const QKeyEvent& press) const
{
    if (Of(press) == seen_) return seenHeld_;
    const auto found = keys_.find(Identity(press));
    return found == keys_.end() ? press.isAutoRepeat() : HeldAt(found->second, press);
}

bool HeldKeys::Refused(QWidget* receiver, const QKeyEvent& press, const Key& state) const
{
    if (!held_keys::TakesHeldKey(QApplication::focusWidget(), press)) return true;
    // A key that turns a window's pages acts on the whole window.
    const bool turnsPages = platform::ui::PageKeyStep(&press) != platform::ui::PageStep::None;
    return ShownSince(turnsPages ? receiver->window() : receiver, state.began);
}

bool HeldKeys::ShownSince(const QWidget* widget, std::uint64_t began) const
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto found = shown_.find(w); found != shown_.end() && found->second >= began) return true;
        if (w->isWindow()) break;
    }
    return false;
}

void HeldKeys::ForgetOldShows(std::uint64_t now)
{
    std::uint64_t oldest = presses_;
    for (const auto& [key, state] : keys_) {
        const bool holding = state.down ? now == 0 || now < state.last || now - state.last <= kRepeatGapMs
                                        : state.released != 0 && now >= state.released && now - state.released <= kBounceMs;
        if (holding) oldest = std::min(oldest, state.began);
    }
    std::erase_if(shown_, [oldest](const auto& shown) { return shown.second < oldest; });
}

bool HeldKeys::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* press = static_cast<const QKeyEvent*>(event);
        // Judged once, at the first object it reaches (the window first,
        // then the focused widget and those it passes the key on to).
        if (!(Of(*press) == seen_)) {
            Key& state = keys_[Identity(*press)];
            seen_ = Of(*press);
            seenHeld_ = HeldAt(state, *press);
            seenDecided_ = false;
            if (!seenHeld_) {
                state.began = ++presses_;
                ForgetOldShows(press->timestamp());
            }
            if (!press->isAutoRepeat()) state.down = true;
            if (press->timestamp() != 0) state.last = press->timestamp();
        }
        // Kept or let through at the first widget it reaches.
        auto* receiver = watched->isWidgetType() ? static_cast<QWidget*>(watched) : nullptr;
        if (!receiver || seenDecided_) break;
        seenDecided_ = true;
        return seenHeld_ && Refused(receiver, *press, keys_[Identity(*press)]);
    }
    case QEvent::KeyRelease: {
        const auto* release = static_cast<const QKeyEvent*>(event);
        if (release->isAutoRepeat()) break;
        Key& state = keys_[Identity(*release)];
        state.down = false;
        if (release->timestamp() != 0) state.released = release->timestamp();
        state.pressesAtRelease = presses_;
        break;
    }
    case QEvent::Show:
        if (watched->isWidgetType()) shown_[watched] = presses_;
        break;
    case QEvent::WindowActivate:
        // A window brought to the front counts as shown again.
        if (watched->isWidgetType()) shown_[watched] = presses_;
        break;
    case QEvent::ApplicationDeactivate:
        // The releases of keys held now go to another program.
        for (auto& [key, state] : keys_) state.down = false;
        break;
    default: break;
    }
    return false;
}
