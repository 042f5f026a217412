#include "platform/ui/WindowPlacement.h"

#include "platform/gdi/Monitors.h"

#include <algorithm>

#include <QEvent>
#include <QVariant>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace platform::ui {

namespace {

void Put(PlacementBytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
void Put(PlacementBytes& bytes, std::size_t at, int value) { Put(bytes, at, static_cast<std::uint32_t>(value)); }

std::uint32_t Get(const std::uint8_t* bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= std::uint32_t{bytes[at + i]} << (8 * i);
    return value;
}
int GetInt(const std::uint8_t* bytes, std::size_t at) { return static_cast<std::int32_t>(Get(bytes, at)); }

// What the frame adds around the client area on each side, known once the
// native window exists.
QMargins FrameMargins(QWidget& window)
{
    window.winId();
    return FrameMarginsOf(window);
}

// Moves its window into the work area until the window manager has framed
// it, after each show (KeepReachable). While the window manager frames the
// window, the place and frame it tells may be passing ones (the client area
// at the screen's corner, a frame smaller than the client area): the window
// is looked at once its moves have paused, and only a framed window counts
// as placed.
class Reachable : public QObject {
public:
    explicit Reachable(QWidget& window) : QObject(&window), window_(window)
    {
        look_.setSingleShot(true);
        look_.setInterval(c_pause);
        connect(&look_, &QTimer::timeout, this, [this] { Fit(); });
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &window_) return false;
        switch (event->type()) {
        case QEvent::Show: settled_ = false; break;
        case QEvent::Hide: look_.stop(); break;
        case QEvent::Move:
        case QEvent::Resize:
            // A dialog put inside another window (a page) is no window of its own.
            if (!settled_ && window_.isVisible() && window_.isWindow()) look_.start();
            break;
        default: break;
        }
        return false;
    }

private:
    void Fit()
    {
        if (settled_ || !window_.isVisible() || !window_.isWindow()) return;
        const QRect area = WorkArea(window_);
        if (area.isEmpty()) return;
        const QMargins margins = FrameMarginsOf(window_);
        const QRect frame = window_.geometry().marginsAdded(margins);
        const QPoint to(ReachablePosition(frame.x(), frame.width(), area.left(), area.left() + area.width()),
                        ReachablePosition(frame.y(), frame.height(), area.top(), area.top() + area.height()));
        // Framed: the window manager has placed it, and the user moves it from here on.
        settled_ = !margins.isNull();
        if (to != frame.topLeft()) window_.move(to);
    }

    QWidget& window_;
    QTimer look_;
    bool settled_ = false;
    static constexpr int c_pause = 50; // ms
};

// Puts its window's frame where SetWindowPlacement placed it once the window
// manager has framed the window. A place applies the frame's margins known
// then: none before the window is first framed (its client area would stand
// where its frame should, as large as the frame), those of the maximised
// frame just after a restore. Once the margins differ from those applied,
// the place is applied again with them, once; the user moves the window from
// there on.
class Placed : public QObject {
public:
    static Placed& Of(QWidget& window)
    {
        for (QObject* child : window.children())
            if (auto* placed = dynamic_cast<Placed*>(child)) return *placed;
        return *new Placed(window);
    }
    // The frame at `outer`, placed with `margins`.
    void Applied(const QRect& outer, const QMargins& margins)
    {
        outer_ = outer;
        margins_ = margins;
        pending_ = true;
        looks_ = 0;
        Watch();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Expose: // the first comes once the window is framed; nothing moves then
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            Watch();
            // Looked at once the events of the step are done.
            Queue(0);
            break;
        default: break;
        }
        return false;
    }

private:
    explicit Placed(QWidget& window) : QObject(&window), window_(window) { window.installEventFilter(this); }
    // The native window, once there, is watched too.
    void Watch()
    {
        QWindow* handle = window_.windowHandle();
        if (!handle || handle == watched_) return;
        handle->installEventFilter(this);
        watched_ = handle;
    }
    void Queue(int after)
    {
        if (!pending_ || queued_) return;
        queued_ = true;
        QTimer::singleShot(after, this, [this] {
            queued_ = false;
            Look();
            // The margins may settle with no event of the window's: looked at
            // again a while, until the frame is placed.
            if (++looks_ < c_looks) Queue(c_lookPause);
        });
    }
    void Look()
    {
        if (!pending_ || !window_.isVisible() || !window_.windowHandle()) return;
        if (window_.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) return;
        const QMargins margins = FrameMarginsOf(window_);
        // Not framed yet (without a window manager never: the frame is the client area).
        if (margins.isNull() || margins == margins_) return;
        pending_ = false;
        // The client area inside the frame at its place: the window's own
        // idea of its frame may still be the one before. Moved first: the
        // window may set its limits anew as it moves (a smallest size that
        // counts the frame), before it takes its size.
        const QPoint client = outer_.topLeft() + QPoint(margins.left(), margins.top());
        window_.setGeometry(QRect(client, window_.size()));
        window_.setGeometry(QRect(client, outer_.size().shrunkBy(margins)));
    }

    QWidget& window_;
    QPointer<QWindow> watched_;
    QRect outer_;
    QMargins margins_;
    bool pending_ = false;
    bool queued_ = false;
    int looks_ = 0;
    static constexpr int c_looks = 40;
    static constexpr int c_lookPause = 50; // ms
};

} // namespace

QMargins FrameMarginsOf(const QWidget& window)
{
    const QMargins margins = window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
    // While the window manager reparents the window, its frame may still be smaller than the client area.
    if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0) return {};
    return margins;
}

int ReachablePosition(int at, int size, int first, int end)
{
    if (size > end - first) return end - size;
    return std::clamp(at, first, end - size);
}

QRect WorkArea(const QWidget& window)
{
    const auto monitor = gdi::MonitorAreaFor(OuterRect(window));
    if (!monitor) return {};
    const gdi::RECT& r = monitor->area;
    const QRect area(r.left, r.top, r.right - r.left, r.bottom - r.top);
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->geometry() == area) return screen->availableGeometry();
    return area;
}

void KeepReachable(QWidget& window)
{
    constexpr const char* kept = "platform.ui.reachable";
    if (window.property(kept).toBool()) return;
    window.setProperty(kept, true);
    new Reachable(window);
}

PlacementBytes SerializePlacement(const WINDOWPLACEMENT& placement)
{
    PlacementBytes bytes{};
    Put(bytes, 0, placement.length);
    Put(bytes, 4, placement.flags);
    Put(bytes, 8, placement.showCmd);
    Put(bytes, 12, placement.ptMinPosition.x);
    Put(bytes, 16, placement.ptMinPosition.y);
    Put(bytes, 20, placement.ptMaxPosition.x);
    Put(bytes, 24, placement.ptMaxPosition.y);
    Put(bytes, 28, placement.rcNormalPosition.left);
    Put(bytes, 32, placement.rcNormalPosition.top);
    Put(bytes, 36, placement.rcNormalPosition.right);
    Put(bytes, 40, placement.rcNormalPosition.bottom);
    return bytes;
}

bool ParsePlacement(const std::uint8_t* bytes, std::size_t size, WINDOWPLACEMENT& placement)
{
    if (!bytes || size != WINDOWPLACEMENT::c_bytes) return false;
    placement.length = Get(bytes, 0);
    placement.flags = Get(bytes, 4);
    placement.showCmd = Get(bytes, 8);
    placement.ptMinPosition = {GetInt(bytes, 12), GetInt(bytes, 16)};
    placement.ptMaxPosition = {GetInt(bytes, 20), GetInt(bytes, 24)};
    placement.rcNormalPosition = {GetInt(bytes, 28), GetInt(bytes, 32), GetInt(bytes, 36), GetInt(bytes, 40)};
    return true;
}

gdi::RECT OuterRect(const QWidget& window)
{
    const QRect outer = window.frameGeometry();
    return {outer.left(), outer.top(), outer.left() + outer.width(), outer.top() + outer.height()};
}

WINDOWPLACEMENT GetWindowPlacement(const QWidget& window, const gdi::RECT& normal)
{
    WINDOWPLACEMENT placement;
    if (window.isMinimized())
        placement.showCmd = SW_SHOWMINIMIZED;
    else if (window.isMaximized())
        placement.showCmd = SW_SHOWMAXIMIZED;
    else
        placement.showCmd = SW_SHOWNORMAL;
    placement.rcNormalPosition = normal;
    return placement;
}

gdi::RECT FitInside(const gdi::RECT& rect, const gdi::RECT& area)
{
    const int width = std::min(rect.right - rect.left, area.right - area.left);
    const int height = std::min(rect.bottom - rect.top, area.bottom - area.top);
    const int left = std::clamp(rect.left, area.left, area.right - width);
    const int top = std::clamp(rect.top, area.top, area.bottom - height);
    return {left, top, left + width, top + height};
}

void SetWindowPlacement(QWidget& window, const WINDOWPLACEMENT& placement)
{
    const gdi::RECT& rect = placement.rcNormalPosition;
    const QRect outer(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    const QMargins margins = FrameMargins(window);
    if (window.isMaximized() || window.isMinimized()) window.showNormal();
    // The client area inside the frame, by the margins its window tells now
    // (the widget's own idea of its frame may lag behind them).
    window.setGeometry(QRect(outer.topLeft() + QPoint(margins.left(), margins.top()), outer.size().shrunkBy(margins)));
    Placed::Of(window).Applied(outer, margins);
    switch (placement.showCmd) {
    case SW_HIDE: window.hide(); break;
    case SW_SHOWMINIMIZED: window.showMinimized(); break;
    case SW_SHOWMAXIMIZED: window.showMaximized(); break;
    default: window.showNormal(); break;
    }
}

} // namespace platform::ui
