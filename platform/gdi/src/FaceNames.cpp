/*
 * Translates classic desktop face names into installed font families, by two routes over one
 * table. FamiliesForFace answers a single request with an ordered family list, while MapFaceNames
 * enters the same pairs as Qt font substitutions, so fonts named directly in widgets resolve
 * alike. The startup hook runs the second route when the application object is constructed.
 */
#include "platform/gdi/FaceNames.h"

#include "platform/gdi/GdiConstants.h"

#include <QCoreApplication>
#include <QFont>

#include <mutex>

namespace platform::gdi {

namespace {

// The fonts scripts/packages.txt installs.
constexpr char kSans[] = "Liberation Sans";
constexpr char kSerif[] = "Liberation Serif";
constexpr char kMono[] = "Liberation Mono";
constexpr char kCjk[] = "WenQuanYi Micro Hei";

struct FaceMapping {
    const char* face;
    const char* family;
};

// Arial, Times New Roman and Courier New have metric-compatible fonts; the
// other faces of the classic desktop go to the nearest of the three, the CJK
// faces to the CJK font.
constexpr FaceMapping kMappings[] = {
    {"Arial", kSans},
    {"Helvetica", kSans},
    {"MS Sans Serif", kSans},
    {"Microsoft Sans Serif", kSans},
    {"MS Shell Dlg", kSans},
    {"MS Shell Dlg 2", kSans},
    {"Tahoma", kSans},
    {"Verdana", kSans},
    {"Segoe UI", kSans},
    {"System", kSans},
    {"Small Fonts", kSans},
    {"Times New Roman", kSerif},
    {"Times", kSerif},
    {"MS Serif", kSerif},
    {"Courier New", kMono},
    {"Courier", kMono},
    {"Lucida Console", kMono},
    {"MS UI Gothic", kCjk},
    {"MS Gothic", kCjk},
    {"MS PGothic", kCjk},
    {"MS Mincho", kCjk},
    {"SimSun", kCjk},
    {"MingLiU", kCjk},
    {"Gulim", kCjk},
};

// Appends the CJK family as a fallback for glyphs the first family lacks. When the family already
// is the CJK one, the list stays at one entry.
QStringList WithCjk(const QString& family)
{
    QStringList families(family);
    if (family != QLatin1String(kCjk)) families.append(QLatin1String(kCjk));
    return families;
}

} // namespace

QStringList FamiliesForFace(const QString& face, std::uint8_t pitchAndFamily)
{
    if (face.isEmpty()) {
        const char* family = kSans;
        if ((pitchAndFamily & 0xF0) == FF_ROMAN) family = kSerif;
        // Tested after the roman family so that fixed pitch wins: FF_ROMAN with FIXED_PITCH gives
        // the monospaced family. The high four bits hold the family, the low two the pitch.
        if ((pitchAndFamily & 0xF0) == FF_MODERN || (pitchAndFamily & 0x3) == FIXED_PITCH) family = kMono;
        return WithCjk(QLatin1String(family));
    }
    for (const FaceMapping& mapping : kMappings)
        if (face.compare(QLatin1String(mapping.face), Qt::CaseInsensitive) == 0)
            return WithCjk(QLatin1String(mapping.family));
    // A face outside the table keeps its own name and gains only the CJK fallback.
    return WithCjk(face);
}

void MapFaceNames()
{
    static std::once_flag once;
    // Further calls, from the hook or elsewhere, return without entering the table again.
    std::call_once(once, [] {
        for (const FaceMapping& mapping : kMappings)
            QFont::insertSubstitutions(QLatin1String(mapping.face), WithCjk(QLatin1String(mapping.family)));
    });
}

} // namespace platform::gdi

namespace {

void MapFaceNamesAtStart() { platform::gdi::MapFaceNames(); }

} // namespace

// Before any widget picks a font.
Q_COREAPP_STARTUP_FUNCTION(MapFaceNamesAtStart)
