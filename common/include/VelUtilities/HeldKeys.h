#pragma once
// Tells a fresh press of a key from one that a held or bouncing key makes,
// and keeps a held key's presses from every window of the program where
// they would act again (HeldKeyRule), or where the key was held since
// before the window, or a screen or page in it, was shown.
// The X server repeats a held key as a release and a press of one time
// stamp, which Qt marks as repeats only when it happens to see both at once;
// so a press counts as held when it is marked a repeat, comes while its key
// is down, or comes within a bounce of the key's release with no other key
// pressed in between (a bar-code scanner or a text expander types a letter
// again that fast, but with other keys between: those are fresh). A key pressed
// before a window or screen was shown (or its window brought to the front)
// is thus still held there, however its repeats are marked. Events without
// a time stamp (sent by the program itself) are judged by their mark alone.
// A key is known by the physical key that made it where the event names
// one, since its release may carry another code than its press (Shift+Tab
// is pressed as Backtab and released as Tab). UI thread only.
#include <QObject>

#include <cstdint>
#include <map>
#include <unordered_map>

class QKeyEvent;
class QWidget;

class HeldKeys : public QObject {
public:
    // A press this soon (ms) after its key's release continues the hold.
    static constexpr std::uint64_t kBounceMs = 15;
    // A key down longer than this (ms) without a repeat lost its release elsewhere.
    static constexpr std::uint64_t kRepeatGapMs = 2000;

    // Makes the application's one watch and puts it ahead of the
    // application's other event filters: whoever installs a filter of the
    // application that acts on keys calls it afterwards.
    static void Watch();
    // Whether `press` is a held key's (by its mark alone before any watch).
    static bool Held(const QKeyEvent& press);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Key {
        bool down = false;
        std::uint64_t last = 0;     // the time of its last press
        std::uint64_t released = 0; // the time of its last release
        std::uint64_t began = 0;    // the number of the fresh press its hold began with
        std::uint64_t pressesAtRelease = 0; // the fresh presses seen at its last release
    };
    bool Judge(const QKeyEvent& press) const;
    // Judges a press against the key's state.
    bool HeldAt(const Key& state, const QKeyEvent& press) const;
    // Whether a held `press` that reached `receiver` is kept from it.
    bool Refused(QWidget* receiver, const QKeyEvent& press, const Key& state) const;
    // Whether `widget` or a widget it lies in was shown since fresh press `began`.
    bool ShownSince(const QWidget* widget, std::uint64_t began) const;
    // Forgets the shows no hold still going at `now` began before.
    void ForgetOldShows(std::uint64_t now);

    // A press as it is told from the next one: a press reaches each widget
    // on its way up to the window, and the next may lie at the same address.
    struct Press {
        const QKeyEvent* event = nullptr;
        std::uint64_t key = 0;
        std::uint64_t at = 0;
        bool repeat = false;
        bool operator==(const Press&) const = default;
    };
    static Press Of(const QKeyEvent& press);
    // The physical key of an event, or its code where it names none.
    static std::uint64_t Identity(const QKeyEvent& event);

    std::map<std::uint64_t, Key> keys_;
    std::uint64_t presses_ = 0;
    // The fresh presses seen when each widget was last shown, or its window
    // last brought to the front.
    std::unordered_map<const QObject*, std::uint64_t> shown_;
    // The press last seen, how it was judged and whether it reached a widget.
    Press seen_;
    bool seenHeld_ = false;
    bool seenDecided_ = false;
};
