#include "app/patient/DefaultExportFileName.h"

#include <QList>
#include <QString>

namespace {

constexpr qsizetype kMaxCharacters = 8;

bool Unsafe(char32_t c)
{
    return c == U'\0' || c == U'/' || c == U'\\' || c == U':' || c == U'*' || c == U'?' || c == U'"' || c == U'<' ||
           c == U'>' || c == U'|';
}

} // namespace

std::string DefaultExportFileName(const std::string& firstName, const std::string& lastName)
{
    std::u32string name;
    const QList<uint> first = QString::fromStdString(firstName).toUcs4();
    if (!first.isEmpty()) name += static_cast<char32_t>(first.front());
    for (uint c : QString::fromStdString(lastName).toUcs4()) name += static_cast<char32_t>(c);
    if (name.size() > kMaxCharacters) name.resize(kMaxCharacters);
    for (char32_t& c : name)
        if (Unsafe(c)) c = U'_';
    if (!name.empty() && name.front() == U'.') name.front() = U'_';
    return QString::fromUcs4(name.data(), static_cast<qsizetype>(name.size())).toStdString();
}
