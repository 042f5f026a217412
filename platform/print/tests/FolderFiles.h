#pragma once
// The files of a test's folder, hidden ones too: a print that failed may
// leave nothing beside its target.
#include <QDir>
#include <QStringList>

#include <string>

inline QStringList FilesIn(const std::string& dir)
{
    return QDir(QString::fromStdString(dir)).entryList(QDir::Files | QDir::Hidden);
}
