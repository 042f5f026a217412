/*
 * Opens web addresses through a replaceable function, or on the desktop when none is set. Text
 * that IsWebAddress turns down never reaches either.
 */
#include "platform/ui/UrlOpener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace platform::ui {

namespace {

UrlOpenerFn& Opener()
{
    static UrlOpenerFn opener;
    return opener;
}

bool OpenOnDesktop(const std::string& url)
{
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

} // namespace

bool IsWebAddress(std::string_view text)
{
    const QUrl url(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QUrl::StrictMode);
    // Text without a scheme counts as relative and is refused, as is an http or https address
    // without a host.
    if (!url.isValid() || url.isRelative()) return false;
    const QString scheme = url.scheme().toLower(); // QUrl keeps schemes in lower case already
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool OpenWebAddress(const std::string& text)
{
    if (!IsWebAddress(text)) return false;
    const UrlOpenerFn& opener = Opener();
    return opener ? opener(text) : OpenOnDesktop(text);
}

// Returns the former opener so that a caller can put it back; an empty one restores the desktop.
UrlOpenerFn SetUrlOpener(UrlOpenerFn opener)
{
    UrlOpenerFn previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}

} // namespace platform::ui
