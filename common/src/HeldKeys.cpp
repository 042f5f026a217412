#include "VelUtilities/HeldKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>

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

std::uint64_t HeldKeys::Presses() { return watch ? watch->presses_ : 0; }

bool HeldKeys::HeldSince(const QKeyEvent& press, std::uint64_t presses)
{
    if (!Held(press)) return false;
    if (!watch) return true;
    const auto found = watch->keys_.find(Identity(press));
    return found == watch->keys_.end() || found->second.began <= presses;
}

bool HeldKeys::HeldAt(const Key& state, const QKeyEvent& press)
{
    if (press.isAutoRepeat()) return true;
    const std::uint64_t at = press.timestamp();
    if (at == 0) return false;
    if (state.down) return at >= state.last && at - state.last <= kRepeatGapMs;
    return state.released != 0 && at >= state.released && at - state.released <= kBounceMs;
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

bool HeldKeys::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* press = static_cast<const QKeyEvent*>(event);
        // Judged once, at the first widget it reaches.
        if (Of(*press) == seen_) break;
        Key& state = keys_[Identity(*press)];
        seen_ = Of(*press);
        seenHeld_ = HeldAt(state, *press);
        if (!seenHeld_) state.began = ++presses_;
        if (!press->isAutoRepeat()) state.down = true;
        if (press->timestamp() != 0) state.last = press->timestamp();
        break;
    }
    case QEvent::KeyRelease: {
        const auto* release = static_cast<const QKeyEvent*>(event);
        if (release->isAutoRepeat()) break;
        Key& state = keys_[Identity(*release)];
        state.down = false;
        if (release->timestamp() != 0) state.released = release->timestamp();
        break;
    }
    case QEvent::ApplicationDeactivate:
        // The releases of keys held now go to another program.
        for (auto& [key, state] : keys_) state.down = false;
        break;
    default: break;
    }
    return false;
}
