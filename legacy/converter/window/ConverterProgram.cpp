/*
 * Starts the converter: it loads the text library, checks the date format, then builds and shows
 * the windows. The library comes first because the date message and both windows take their texts
 * from it; without it the start ends with a fixed English message.
 */
#include "ConverterProgram.h"

#include <QApplication>
#include <QMessageBox>

#include "MessageBoxLocal.h"
#include "MessageLanguage.h"
#include "ShortDateFormat.h"
#include "StartFolders.h"
#include "TForm1.h"
#include "TForm2.h"
#include "TextLibrary.h"
#include "platform/locale/Locale.h"
#include "platform/ui/MessageBox.h"

namespace VelKjfConv {

std::string ProgramShortDateFormat(const TextLibrary& texts) {
    const std::string format =
        platform::locale::GetLocaleInfo(platform::locale::LOCALE_USER_DEFAULT, platform::locale::LocaleItem::ShortDate);
    // Empty when the format has no year to widen; the user is then told, and the locale's format
    // is returned unchanged.
    if (std::optional<std::string> widened = WidenedShortDateFormat(format)) return *widened;
    MessageBoxLocal(nullptr, QString::fromStdString(texts.LoadText(44032).value_or("")), MessageKind::Information,
                    MessageButtons::OkCancel, texts, LanguageFromText(ReadLanguageText()));
    return format;
}

int RunConverterProgram(const std::string& binFolder, bool loop) {
    QApplication::setApplicationName("VelKjfConv");
    TextLibrary texts;
    if (!texts.Load(binFolder + "/" + TextLibrary::kFileName)) {
        platform::ui::MessageBox(nullptr, "VelTXConv.DLL not available", "VelKjfConv", platform::ui::MB_OK);
        return 1;
    }
    ProgramShortDateFormat(texts);
    // Declared before the window that uses it, so it is destroyed after that window.
    TForm2 factorDialog(texts);
    TForm1 window(texts, LanguageFromText(ReadLanguageText()), factorDialog);
    window.show();
    window.FillFolders();
    return loop ? QApplication::exec() : 0;
}

} // namespace VelKjfConv
