#include "ReplacedFile.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include <unistd.h>
#include <utility>

namespace platform::print::detail {

namespace {

// The file a chain of symbolic links ends at (the path itself when it is no
// link), so that a printed file replaces what the link points to and the link
// stays. A chain that loops or cannot be read is left as named; the write
// then fails or replaces the path as it would without links.
QString LinkEnd(const QString& path)
{
    namespace fs = std::filesystem;
    fs::path at(QFile::encodeName(path).toStdString());
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(at, error)) return QFile::decodeName(at.c_str());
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
    written_ = LinkEnd(target_);
    const QFileInfo target(written_);
    if (target.isDir()) return false;
    // A short name of its own: the target's name with anything added could
    // pass the file system's limit on a name's length.
    beside_ = std::make_unique<QTemporaryFile>(target.absolutePath() + "/.print-XXXXXX.tmp");
    if (!beside_->open()) {
        beside_.reset();
        return false;
    }
    // The finished file keeps an old file's permissions; a new one may be read by others.
    beside_->setPermissions(target.exists() ? target.permissions()
                                            : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ReadOther);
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
    // rename() replaces an existing target in one step, so no reader ever
    // sees a partial file.
    if (std::rename(QFile::encodeName(beside_->fileName()).constData(), QFile::encodeName(written_).constData()) != 0) {
        why = "the file could not be put in place of " + target_.toStdString();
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
