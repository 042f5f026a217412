#include "controls/text/CPelTextCtrl.h"

#include "controls/common/ControlDefaults.h"
#include "controls/module/PelControlsModule.h"

using namespace platform;
using namespace PelControlsLib;

CPelTextCtrl::CPelTextCtrl() : CPelInputControl(DIID__DPelTextEvents)
{
    SetInitialBackColor(0xA4A0A0);
    SetForeColor(0);
    SetModifiedFlag(false);
}

HRESULT CPelTextCtrl::UpdateRegistry(bool registering) { return PelUpdateRegistry(kPelTextScript, registering); }

const com::DispatchTable& CPelTextCtrl::DispatchMap() const
{
    static const com::DispatchTable table = [] {
        using F = CPelTextCtrl;
        com::DispatchTableBuilder<F> b("PelText");
        b.Property(PelTextDisp::BorderType, "BorderType", &F::GetBorderType, &F::SetBorderType)
            .Property(PelTextDisp::TextPosition, "TextPosition", &F::GetTextPosition, &F::SetTextPosition)
            .Property(PelTextDisp::PicPosition, "PicPosition", &F::GetPicPosition, &F::SetPicPosition)
            .Property(PelTextDisp::SingleLine, "SingleLine", &F::GetSingleLine, &F::SetSingleLine)
            .Property(PelTextDisp::BorderColor, "BorderColor", &F::GetBorderColor, &F::SetBorderColor)
            .Property(PelTextDisp::TextYOffset, "TextYOffset", &F::GetTextYOffset, &F::SetTextYOffset)
            .Property(PelTextDisp::TextXOffset, "TextXOffset", &F::GetTextXOffset, &F::SetTextXOffset)
            .Property(PelTextDisp::PicXOffset, "PicXOffset", &F::GetPicXOffset, &F::SetPicXOffset)
            .Property(PelTextDisp::PicYOffset, "PicYOffset", &F::GetPicYOffset, &F::SetPicYOffset)
            .Property(PelTextDisp::TransparentColor, "TransparentColor", &F::GetTransparentColor,
                      &F::SetTransparentColor)
            .Property(PelTextDisp::UseAmbientFont, "UseAmbientFont", &F::GetUseAmbientFont, &F::SetUseAmbientFont)
            .Property(PelTextDisp::Picture, "Picture", &F::GetPicture, &F::SetPicture)
            .Property(PelTextDisp::BoldAmbient, "BoldAmbient", &F::GetBoldAmbient, &F::SetBoldAmbient)
            .Property(PelTextDisp::ResizeAmbient, "ResizeAmbient", &F::GetResizeAmbient, &F::SetResizeAmbient)
            .Property(PelTextDisp::AmbientSize, "AmbientSize", &F::GetAmbientSize, &F::SetAmbientSize)
            .Property(PelTextDisp::ItalicizeAmbient, "ItalicizeAmbient", &F::GetItalicizeAmbient,
                      &F::SetItalicizeAmbient)
            .Property(PelTextDisp::UnderlineAmbient, "UnderlineAmbient", &F::GetUnderlineAmbient,
                      &F::SetUnderlineAmbient)
            .Method(PelStockDisp::AboutBox, "AboutBox", &F::AboutBox)
            .Alias(PelTextDisp::_Caption, "_Caption", PelStockDisp::Caption);
        StockMembers(b, ui::STOCK_BACKCOLOR | ui::STOCK_FORECOLOR | ui::STOCK_ENABLED | ui::STOCK_HWND |
                            ui::STOCK_CAPTION);
        FontMember(b);
        return b.Build();
    }();
    return table;
}

void CPelTextCtrl::SetBorderType(SHORT type) { Change(PelTextDisp::BorderType, borderType_, ClampOr(type, 0, 5, 0)); }
void CPelTextCtrl::SetTextPosition(SHORT position)
{
    Change(PelTextDisp::TextPosition, textPosition_, ClampOr(position, 0, 8, 4));
}
void CPelTextCtrl::SetPicPosition(SHORT position)
{
    Change(PelTextDisp::PicPosition, picPosition_, ClampOr(position, 0, 8, 4));
}
void CPelTextCtrl::SetSingleLine(bool single) { Change(PelTextDisp::SingleLine, singleLine_, single); }
void CPelTextCtrl::SetBorderColor(OLE_COLOR color) { Change(PelTextDisp::BorderColor, borderColor_, color); }
void CPelTextCtrl::SetTextYOffset(SHORT offset) { Change(PelTextDisp::TextYOffset, textYOffset_, offset); }
void CPelTextCtrl::SetTextXOffset(SHORT offset) { Change(PelTextDisp::TextXOffset, textXOffset_, offset); }
void CPelTextCtrl::SetPicXOffset(SHORT offset) { Change(PelTextDisp::PicXOffset, picXOffset_, offset); }
void CPelTextCtrl::SetPicYOffset(SHORT offset) { Change(PelTextDisp::PicYOffset, picYOffset_, offset); }
void CPelTextCtrl::SetTransparentColor(OLE_COLOR color)
{
    Change(PelTextDisp::TransparentColor, transparentColor_, color);
}
void CPelTextCtrl::SetUseAmbientFont(bool use) { Change(PelTextDisp::UseAmbientFont, useAmbientFont_, use); }
void CPelTextCtrl::SetBoldAmbient(bool bold) { Change(PelTextDisp::BoldAmbient, boldAmbient_, bold); }
void CPelTextCtrl::SetResizeAmbient(bool resize) { Change(PelTextDisp::ResizeAmbient, resizeAmbient_, resize); }
void CPelTextCtrl::SetAmbientSize(SHORT points) { Change(PelTextDisp::AmbientSize, ambientSize_, points); }
void CPelTextCtrl::SetItalicizeAmbient(bool italic)
{
    Change(PelTextDisp::ItalicizeAmbient, italicizeAmbient_, italic);
}
void CPelTextCtrl::SetUnderlineAmbient(bool underline)
{
    Change(PelTextDisp::UnderlineAmbient, underlineAmbient_, underline);
}

void CPelTextCtrl::SetPicture(com::ComPtr<IDispatch> picture)
{
    if (!BoundPropertyRequestEdit(PelTextDisp::Picture)) return;
    picture_.Set(std::move(picture));
    BoundPropertyChanged(PelTextDisp::Picture);
}

void CPelTextCtrl::AboutBox() { ShowPelAboutBox(Widget()); }

void CPelTextCtrl::OnCreate()
{
    CPelInputControl::OnCreate();
    if (!loaded_ && GetCaption().empty()) {
        SetCaption(DefaultCaption(*this, "PelText"));
        SetModifiedFlag(false);
    }
}

void CPelTextCtrl::DoPropExchange(com::PropExchange& px)
{
    loaded_ = loaded_ || px.IsLoading();
    picture_.Exchange(px, "Picture");
    px.Exchange("BorderColor", borderColor_, OLE_COLOR(0));
    px.Exchange("TransparentColor", transparentColor_, OLE_COLOR(0xFF00FF));
    px.Exchange("BorderType", borderType_, SHORT(0));
    px.Exchange("TextPosition", textPosition_, SHORT(4));
    px.Exchange("PicPosition", picPosition_, SHORT(4));
    px.Exchange("TextXOffset", textXOffset_, SHORT(0));
    px.Exchange("TextYOffset", textYOffset_, SHORT(0));
    px.Exchange("PicXOffset", picXOffset_, SHORT(0));
    px.Exchange("PicYOffset", picYOffset_, SHORT(0));
    bool* flags[] = {&singleLine_, &useAmbientFont_, &boldAmbient_, &resizeAmbient_};
    const char* names[] = {"SingleLine", "UseAmbientFont", "BoldAmbient", "ResizeAmbient"};
    const BOOL defaults[] = {TRUE, TRUE, FALSE, FALSE};
    for (int i = 0; i < 4; ++i) {
        BOOL value = *flags[i];
        px.ExchangeBool(names[i], value, defaults[i]);
        *flags[i] = value != FALSE;
    }
    px.Exchange("AmbientSize", ambientSize_, SHORT(10));
    BOOL italic = italicizeAmbient_, underline = underlineAmbient_;
    px.ExchangeBool("ItalicizeAmbient", italic, FALSE);
    px.ExchangeBool("UnderlineAmbient", underline, FALSE);
    italicizeAmbient_ = italic != FALSE;
    underlineAmbient_ = underline != FALSE;
}

void CPelTextCtrl::Draw(gdi::CDC& dc, const gdi::CRect& bounds, const gdi::CRect&)
{
    gdi::CRect rect = bounds;
    DrawBorder(dc, rect, borderType_, ui::TranslateColor(borderColor_), 15, true);
    const COLORREF back = ui::TranslateColor(GetBackColor());
    dc.FillSolidRect(rect, back | 0x02000000);
    if (picture_.IsSet()) {
        gdi::CRect pictureRect = rect;
        pictureRect.DeflateRect(picXOffset_, picYOffset_);
        const int saved = dc.SaveDC();
        DrawPicture(dc, pictureRect, picture_.Holder(), picPosition_, nullptr,
                    transparentColor_ == 0xFFFFFFFF ? NO_COLOR : ui::TranslateColor(transparentColor_), GetEnabled(),
                    back);
        dc.RestoreDC(saved);
    }
    rect.DeflateRect(textXOffset_, textYOffset_);
    CFontHolder copy;
    CFontHolder* font = &GetFont(useAmbientFont_);
    const FontOverride how{boldAmbient_, italicizeAmbient_, underlineAmbient_, resizeAmbient_ ? ambientSize_ : 0};
    if (useAmbientFont_ && MakeFontCopy(font->GetFontHandle(), how, copy)) font = &copy;
    const COLORREF color = GetEnabled() ? ui::TranslateColor(GetForeColor()) : COLORREF(0x808080);
    DrawText(dc, rect, GetCaption(), textPosition_, singleLine_, color, font);
}
