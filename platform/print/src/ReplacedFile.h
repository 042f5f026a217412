#pragma once
// A file written beside its target and put in the target's place only when
// complete: until Commit the target (new or old) is untouched, and an
// uncommitted file is removed when this object goes. A target that is a
// symbolic link keeps the link: the file it points to is the one replaced.
// The file beside is written down first (platform::sys::StepNote, kind
// "print") under a name sealed for this user, so that what a cut print
// leaves goes with the next print to its folder or that finds its note.
#include "platform/sys/StepNote.h"

#include <QString>

#include <string>

namespace platform::print::detail {

class ReplacedFile {
public:
    explicit ReplacedFile(QString target);
    ~ReplacedFile();
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

    // Reserves the file beside the target; false when the target is a
    // folder or its folder cannot take a new file.
    bool Open();
    // Where to write until Commit.
    QString WritePath() const;
    const QString& Target() const { return target_; }
    // Puts the written file in the target's place (replacing an old file in
    // one step); false with the reason when that fails.
    bool Commit(std::string& why);
    // Removes what was written; the target stays as it was.
    void Discard();
    // The system's error of the last call that failed (0: none told).
    DWORD Error() const { return error_; }

private:
    QString target_;
    std::string written_; // the file that takes the new content (the target, or the end of its links), as the file system names it
    std::string beside_;              // the file written beside it, empty when none
    platform::sys::StepNote note_;
    DWORD error_ = 0;
};

} // namespace platform::print::detail
