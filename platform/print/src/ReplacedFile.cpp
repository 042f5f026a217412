#include "ReplacedFile.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

#include <unistd.h>
#include <utility>

namespace platform::print::detail {

ReplacedFile::ReplacedFile(QString target) : target_(std::move(target)) {}

ReplacedFile::~ReplacedFile() { Discard(); }

bool ReplacedFile::Open()
{
    const QFileInfo target(target_);
    if (target.isDir()) return false;
    beside_ = std::make_unique<QTemporaryFile>(target.absolutePath() + "/." + target.fileName() + ".XXXXXX");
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
    if (std::rename(QFile::encodeName(beside_->fileName()).constData(), QFile::encodeName(target_).constData()) != 0) {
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
