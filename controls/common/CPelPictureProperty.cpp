#include "controls/common/CPelPictureProperty.h"

#include "platform/com/ComError.h"
#include "platform/oleobjects/OlePicture.h"

using namespace platform;

void CPelPictureProperty::Set(com::ComPtr<IDispatch> picture)
{
    com::ComPtr<IPicture> pic;
    if (picture && FAILED(picture->QueryInterface(IPicture::Iid, pic.ReleaseAndGetVoidAddress())))
        throw com::ComError(DISP_E_TYPEMISMATCH, "The value is not a picture.");
    SHORT type = ole::PICTYPE_NONE;
    gdi::HBITMAP bitmap = nullptr;
    gdi::HPALETTE palette = nullptr;
    if (pic) {
        pic->get_Type(&type);
        pic->get_Handle(&bitmap);
        pic->get_hPal(&palette);
    }
    picture_ = type > ole::PICTYPE_NONE ? std::move(picture) : com::ComPtr<IDispatch>();
    if (type == ole::PICTYPE_BITMAP && bitmap)
        holder_.CreateFromBitmap(bitmap, palette, false);
    else
        holder_.CreateEmpty();
}

void CPelPictureProperty::Exchange(com::PropExchange& px, std::string_view name)
{
    if (!px.IsLoading()) {
        if (picture_) px.ExchangeObject(name, picture_.Get());
        return;
    }
    com::ComPtr<IDispatch> loaded;
    com::CheckHr(OleCreatePictureIndirect(nullptr, IPictureDisp::Iid, TRUE, loaded.ReleaseAndGetVoidAddress()));
    px.ExchangeObject(name, loaded.Get());
    Set(loaded);
}

int CPelPictureProperty::Width() const
{
    gdi::BITMAP info{};
    return IsBitmap() && gdi::GetObject(holder_.GetBitmap(), info) ? info.bmWidth : 0;
}

int CPelPictureProperty::Height() const
{
    gdi::BITMAP info{};
    return IsBitmap() && gdi::GetObject(holder_.GetBitmap(), info) ? info.bmHeight : 0;
}
