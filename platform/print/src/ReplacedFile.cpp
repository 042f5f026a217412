#include "ReplacedFile.h"

#include "platform/sys/Files.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform::print::detail {

namespace {

// The file a chain of symbolic links ends at (the path itself when it is no
// link), so that a printed file replaces what the link points to and the link
// stays. Names are followed by their bytes: a link may point at a name that
// is not UTF-8 and would come back from a QString as a look-alike. A chain
// that loops or cannot be read is left as named; the write then fails or
// replaces the path as it would without links.
std::string LinkEnd(const std::string& path)
{
    namespace fs = std::filesystem;
    fs::path at(path);
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(at, error)) return at.native();
        const fs::path next = fs::read_symlink(at, error);
        if (error) break;
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return path;
}

constexpr const char* kKind = "print";

} // namespace

ReplacedFile::ReplacedFile(QString target) : target_(std::move(target)) {}

ReplacedFile::~ReplacedFile() { Discard(); }

bool ReplacedFile::Open()
{
    written_ = LinkEnd(QFile::encodeName(target_).toStdString());
    struct stat old {};
    const bool exists = ::stat(written_.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) return false;
    // A short name of its own: the target's name with anything added could
    // pass the file system's limit on a name's length. What earlier prints
    // that were cut left in its folder, or where their notes say, goes first;
    // this one's file is noted before it is made.
    const std::string notes = platform::sys::StepNote::UserNotesFolder();
    platform::sys::StepNote::ClearLeft(notes, kKind, platform::sys::DirectoryOf(written_));
    const std::string beside = platform::sys::StepNote::TemporaryBeside(written_, kKind, notes);
    note_.Begin(notes, kKind, {beside}, {}, platform::sys::StepNote::Lasting::Crash);
    // The finished file keeps an old file's permissions; a new one may be read by others.
    const int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error_ = platform::sys::Win32ErrorFromErrno(errno);
        note_.EndIfGone();
        return false;
    }
    ::fchmod(fd, exists ? (old.st_mode & 07777) : 0644);
    ::close(fd);
    beside_ = beside;
    return true;
}

QString ReplacedFile::WritePath() const
{
    return beside_.empty() ? QString() : QFile::decodeName(QByteArray::fromStdString(beside_));
}

bool ReplacedFile::Commit(std::string& why)
{
    if (beside_.empty()) {
        why = "nothing was written for " + target_.toStdString();
        return false;
    }
    // What was written reaches the disk before it takes the target's place:
    // a disk that fails now fails here, with the old file still there.
    {
        QFile written(WritePath());
        if (!written.open(QIODevice::ReadOnly) || ::fsync(written.handle()) != 0) {
            error_ = platform::sys::Win32ErrorFromErrno(errno);
            why = "the file written for " + target_.toStdString() + " could not be saved to the disk";
            Discard();
            return false;
        }
    }
    // Replaced in one step, so no reader ever sees a partial file, and in
    // place only once its folder's sync made the new name last: a sync that
    // fails puts the earlier file back. The rename is asked of the file
    // seam as a move.
    if (const DWORD error = platform::sys::MoveIntoPlace(beside_, written_)) {
        error_ = error;
        why = "the file could not be put in place of " + target_.toStdString() + ": " +
              platform::sys::Win32ErrorText(error);
        Discard();
        return false;
    }
    beside_.clear();
    note_.End(); // the file beside is the target now
    return true;
}

void ReplacedFile::Discard()
{
    if (!beside_.empty()) ::unlink(beside_.c_str());
    beside_.clear();
    note_.EndIfGone();
}

} // namespace platform::print::detail
