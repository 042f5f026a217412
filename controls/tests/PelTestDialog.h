#pragma once
// A dialog as the controls' tests host them: it answers the ambient
// properties the controls ask for (palette, user mode, font, display name).
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"
#include "platform/oleobjects/OleFont.h"
#include "platform/ui/AmbientSource.h"

#include <QWidget>

#include <string>

class PelTestDialog : public QWidget, public platform::ui::AmbientSource {
public:
    LONG palette = 0;
    LONG locale = 0; // ambient locale; 0: not answered
    bool userMode = true;
    std::u16string displayName;
    platform::com::ComPtr<IUnknown> font;

    // An ambient font of `points` in the given weight.
    void SetFont(int points, bool bold)
    {
        FONTDESC desc{sizeof(FONTDESC), u"DejaVu Sans", CY{points * 10000LL},
                                SHORT(bold ? 700 : 400), 0, FALSE, FALSE, FALSE};
        font.Reset();
        OleCreateFontIndirect(&desc, IUnknown::Iid, font.ReleaseAndGetVoidAddress());
    }

    bool AmbientProperty(DISPID id, VARIANT* value) override
    {
        auto& v = static_cast<platform::com::Variant&>(*value);
        if (id == platform::ui::DISPID_AMBIENT_PALETTE && palette) {
            v = platform::com::Variant(palette);
            return true;
        }
        if (id == platform::ui::DISPID_AMBIENT_LOCALEID && locale) {
            v = platform::com::Variant(locale);
            return true;
        }
        if (id == platform::ui::DISPID_AMBIENT_USERMODE) {
            v = platform::com::Variant(userMode);
            return true;
        }
        if (id == platform::ui::DISPID_AMBIENT_FONT && font) {
            v = platform::com::Variant(font.Get());
            return true;
        }
        if (id == platform::ui::DISPID_AMBIENT_DISPLAYNAME && !displayName.empty()) {
            v = platform::com::Variant(platform::com::Bstr(displayName));
            return true;
        }
        return false;
    }
};
