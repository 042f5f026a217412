#pragma once
// What every dialog and report control of the system shares about the user
// interface: the application palette (not owned), the locale, the scheme's
// back colour and the help file. It answers the ambient properties hosted
// controls ask for (palette, locale, the dialog font), erases backgrounds in
// the back colour and opens help. UI thread only.
#include "platform/com/Variant.h"
#include "platform/gdi/GdiTypes.h"

#include <cstdint>
#include <string>

class QWidget;

// The help files of the system.
enum E_HELP_FILES {
    HF_NONE = 0,
    HF_APPLICATION = 1, // "VelBeacon<LLL>.hlp"
    HF_DIAGNOSTICS = 2, // "VelBeaconDiag<LLL>.hlp", the help of the message dialogs
};

class COrvUIHelper {
public:
    COrvUIHelper();
    COrvUIHelper(platform::gdi::HPALETTE palette, unsigned long locale, E_HELP_FILES helpFile);
    virtual ~COrvUIHelper() = default;

    // Fills `out` for the palette (its 32-bit number), the locale and the
    // dialog font (one font object shared by every helper); false for any
    // other id, or for the font when it cannot be made.
    virtual bool AmbientProperty(DISPID id, VARIANT* out);
    // Opens the help file's contents; nothing when there is no help file.
    virtual void DisplayContents(QWidget* window);
    // Opens topic `helpContext` of the help file; nothing for 0.
    virtual void DisplayHelp(QWidget* window, std::uint32_t helpContext);
    // Fills the window's client area with the back colour (palette-relative)
    // with the palette selected as background palette.
    virtual void EraseBkgnd(platform::gdi::HDC dc, QWidget* window);
    // Realizes the palette for the window and repaints it: the number of
    // palette entries, 0 without palette.
    virtual unsigned RealizePalette(QWidget* window, bool background);
    virtual void SetLocale(unsigned long locale) { locale_ = locale; }
    virtual void SetPalette(platform::gdi::HPALETTE palette) { palette_ = palette; }
    virtual void SetBackColor(COLORREF color) { backColor_ = color; }
    // Writes the help file's path into `buffer`: the program's folder, the
    // file's base name with the locale's language code, ".hlp". Returns its
    // length; 0 with an empty buffer when there is no help file, the
    // program's path is unknown or the buffer is too small.
    virtual int BuildHelpFileName(E_HELP_FILES helpFile, unsigned long locale, char* buffer, int size);

    unsigned long GetLocale() const { return locale_; }
    platform::gdi::HPALETTE GetPalette() const { return palette_; }
    COLORREF GetBackColor() const { return backColor_; }
    E_HELP_FILES GetHelpFile() const { return helpFile_; }

    static const char* const c_HelpFiles[3];
    static const char* const c_HelpFileExt;

private:
    // The help path, built on the first help call and kept from then on.
    const std::string& HelpPath();

    platform::gdi::HPALETTE palette_ = nullptr;
    unsigned long locale_ = 0;
    E_HELP_FILES helpFile_ = HF_APPLICATION;
    COLORREF backColor_ = 0;
    std::string helpPath_;
};
