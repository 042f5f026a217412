#pragma once
// Tells a fresh press of a key from one that a held or bouncing key makes.
// The X server repeats a held key as a release and a press of one time
// stamp, which Qt marks as repeats only when it happens to see both at once;
// so a press counts as held when it is marked a repeat, comes while its key
// is down, or comes within a bounce of the key's release. A key pressed
// before a dialog or page was shown is thus still held there, however its
// repeats are marked. Events without a time stamp (sent by the program
// itself) are judged by their mark alone. A key is known by the physical key
// that made it where the event names one, since its release may carry
// another code than its press (Shift+Tab is pressed as Backtab and released
// as Tab). UI thread only.
#include <QObject>

#include <cstdint>
#include <map>

class QKeyEvent;

class HeldKeys : public QObject {
public:
    // A press this soon (ms) after its key's release continues the hold.
    static constexpr std::uint64_t kBounceMs = 15;
    // A key down longer than this (ms) without a repeat lost its release elsewhere.
    static constexpr std::uint64_t kRepeatGapMs = 2000;

    // Makes the application's one watch and puts it ahead of the
    // application's other event filters: each dialog calls it after
    // installing its own.
    static void Watch();
    // Whether `press` is a held key's (by its mark alone before any watch).
    static bool Held(const QKeyEvent& press);
    // The fresh presses seen so far: a dialog notes it when it is shown.
    static std::uint64_t Presses();
    // Whether `press` is a held key's whose hold began with a fresh press
    // numbered at most `presses` (Presses() then), or unseen.
    static bool HeldSince(const QKeyEvent& press, std::uint64_t presses);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Key {
        bool down = false;
        std::uint64_t last = 0;     // the time of its last press
        std::uint64_t released = 0; // the time of its last release
        std::uint64_t began = 0;    // the number of the fresh press its hold began with
    };
    bool Judge(const QKeyEvent& press) const;
    // Judges a press against the key's state.
    static bool HeldAt(const Key& state, const QKeyEvent& press);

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
    // The press last seen and how it was judged.
    Press seen_;
    bool seenHeld_ = false;
};
