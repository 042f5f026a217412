#pragma once
// What a step makes outside a folder of its own (a temporary beside a file
// the clinic named, a folder beside the machine hive), written down before
// it is made. The note lies in a folder of notes, names each file or folder
// the step will make, and is locked by the step while it runs; the step
// removes it once what it made is in place or gone. A cut (a power cut, a
// killed program, a failed sync) leaves the note unlocked, and ClearLeft,
// run by the next step of the kind or the next start, removes what it
// names, then the note. So only what a step wrote down goes: a file the
// clinic made is never named, and one whose name merely looks alike stays.
// A note is told by its own lock, never by a process or file number.
//
// A step that writes beside the clinic's files (a stick, a shared folder)
// names each file it makes by TemporaryBeside: the name carries the step's
// token sealed with this user's key (kept in the folder of notes), so what
// it made is known by its name alone, wherever the folder is found again
// (a stick back at another mount point), and never another user's file or
// a look-alike. Such a note is the step's lock and tells the next start
// where to look; the step's files are found without it.
#include "platform/sys/WinError.h"

#include <string>
#include <vector>

namespace platform::sys {

class StepNote {
public:
    StepNote() = default;
    // Lets the lock go; a note not ended stays for ClearLeft.
    ~StepNote();
    StepNote(StepNote&& other) noexcept;
    StepNote& operator=(StepNote&& other) noexcept;
    StepNote(const StepNote&) = delete;
    StepNote& operator=(const StepNote&) = delete;

    // Writes a note of a step of `kind` (lower-case letters and '-') into
    // `notes` (made when missing), naming `files` (plain files) and
    // `folders` (folders with what the step puts in them) by absolute path,
    // and takes its lock. The note is whole and its name synced before this
    // returns: nothing named may be made before. Should it fail, the step
    // may go on unnoted (a cut then leaves what it made, as without a note).
    //
    // Files all named by TemporaryBeside (tag `kind`, one token) need no
    // note to be known: unless `lasting` is PowerCut, their note is not
    // synced (a cut that loses it leaves files the next step of the kind in
    // that folder finds by name). Any other note is synced.
    enum class Lasting { PowerCut, Crash };
    DWORD Begin(const std::string& notes, const std::string& kind, const std::vector<std::string>& files,
                const std::vector<std::string>& folders = {}, Lasting lasting = Lasting::PowerCut);
    // What the note named is in place or gone: their folders are synced
    // (each once), so that a removal or rename there lasts, then the note
    // goes (its folder synced) and its lock with it. Should a sync fail, the
    // note stays for ClearLeft (the lock goes all the same). A note of files
    // named by TemporaryBeside just goes: nothing is synced. The note's
    // calls are not asked of the file seam: they are no part of what a step
    // is told.
    DWORD End();
    // End once nothing the note names is there any more, in a folder that
    // is there and holds something (the empty mount point of a stick taken
    // out is no sign of it); else the lock goes and the note stays for
    // ClearLeft.
    DWORD EndIfGone();
    bool Held() const { return fd_ >= 0; }

    // What ClearLeft found: each file or folder removed, and each left with why.
    struct Cleared {
        std::vector<std::string> removed;
        std::vector<std::string> left; // "<path>: why"
    };
    // Removes what the notes of ended steps of `kind` in `notes` name, then
    // each such note; a note locked by a step that still runs (here or in
    // another process) stays with what it names. Only a plain file goes
    // where a file was noted, and only a real folder where a folder was
    // (never what a link leads to, nor what lies behind a folder on the way
    // that a link replaced). A note that cannot be read whole (cut
    // while it was written, or damaged) names nothing for certain: it goes,
    // and every file stays; so does one whose sum does not match what it
    // says (a path altered). A noted file that cannot be removed yet, or
    // whose folder is not there (a stick taken out, its mount point empty),
    // keeps its note for the next time.
    //
    // Files named by TemporaryBeside go by their names alone: in each folder
    // an ended note names, and in `place` (the folder the asking step writes
    // to), every plain file whose name carries a token sealed with this
    // user's key for `kind` goes, unless the step of that token still runs.
    // Their note goes once they are found or its folders are there; of those
    // whose folders stay away the newest few are kept, the others let go.
    static Cleared ClearLeft(const std::string& notes, const std::string& kind, const std::string& place = {});

    // The folder of notes of the steps that write where the clinic chose:
    // "Steps" beside the user's settings (the folder BEACON_REGISTRY_DIR
    // names when set, else "<config folder>/beacon"); empty without one.
    static std::string UserNotesFolder();

    // A name no file is likely to have for a temporary of a step `tag`
    // beside `target`: ".<tag>-<16 random hex digits><their 16-digit
    // seal>.tmp" in its folder, short whatever the target's name; the step
    // may add to its end (".tmp-journal"). The seal is made with the user's
    // key in `notes` (made there the first time); without one, the name
    // has no seal and its note alone tells it.
    static std::string TemporaryBeside(const std::string& target, const std::string& tag,
                                       const std::string& notes = UserNotesFolder());

private:
    DWORD BeginSealed(const std::string& noted, const std::string& text, const std::vector<std::string>& files,
                      bool synced);

    std::string path_;
    std::vector<std::string> named_;
    int fd_ = -1;
    bool sealed_ = false; // names only files named by TemporaryBeside
};

} // namespace platform::sys
