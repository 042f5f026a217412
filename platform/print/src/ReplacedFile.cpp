#include "ReplacedFile.h"

#include "platform/sys/Files.h"

#include <QFile>
#include <QTemporaryFile>

#include <cstdio>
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
    // pass the file system's limit on a name's length.
    std::error_code error;
    const std::string folder = std::filesystem::absolute(written_, error).parent_path().native();
    beside_ = std::make_unique<QTemporaryFile>(QFile::decodeName(QByteArray::fromStdString(folder)) +
                                               "/.print-XXXXXX.tmp");
    if (!beside_->open()) {
        beside_.reset();
        return false;
    }
    // The finished file keeps an old file's permissions; a new one may be read by others.
    ::fchmod(beside_->handle(), exists ? (old.st_mode & 07777) : 0644);
    beside_->close();
    return true;
}

QString ReplacedFile::WritePath() const { return beside_ ? beside_->fileName() : QString(); }

bool ReplacedFile::Commit(std::string& why)
{
    if (!beside_) {
        why = "nothing was written for " + target_.toStdString();
        return false;
    }
    // What was written reaches the disk before it takes the target's place:
    // a disk that fails now fails here, with the old file still there.
    {
        QFile written(beside_->fileName());
        if (!written.open(QIODevice::ReadOnly) || ::fsync(written.handle()) != 0) {
            why = "the file written for " + target_.toStdString() + " could not be saved to the disk";
            Discard();
            return false;
        }
    }
    // Replaced in one step, so no reader ever sees a partial file, and in
    // place only once its folder's sync made the new name last: a sync that
    // fails puts the earlier file back. The rename is asked of the file
    // seam as a move.
    const std::string beside = QFile::encodeName(beside_->fileName()).toStdString();
    if (const DWORD error = platform::sys::MoveIntoPlace(beside, written_)) {
        why = "the file could not be put in place of " + target_.toStdString() + ": " +
              platform::sys::Win32ErrorText(error);
        Discard();
        return false;
    }
    beside_->setAutoRemove(false);
    beside_.reset();
    return true;
}

void ReplacedFile::Discard()
{
    // QTemporaryFile removes its file when it goes.
    beside_.reset();
}

} // namespace platform::print::detail
