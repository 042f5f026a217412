#include "app/shell/screens/CScreen.h"

#include "app/shell/frame/AppContext.h"
#include "VelUtilities/CEnumText.h"
#include "platform/gdi/GdiObjects.h"

#include <QImage>

// Names are read into a buffer of 50 characters.
constexpr int c_maxNameChars = 49;

CScreen::CScreen(const S_APP_CONTEXT* context, const S_SCREEN_INF* info) : S_SCREEN_INF(*info), m_pContext(context) {}

CScreen::~CScreen() = default;

std::string CScreen::GetName() const
{
    if (!m_strName.empty()) return m_strName;
    if (!m_pContext || !m_pContext->hResources) return {};
    const auto text = m_pContext->hResources->FindString(nNameId);
    return text ? CutToChars(*text, c_maxNameChars) : std::string();
}

platform::gdi::HBITMAP CScreen::LoadBitmap(int kind, platform::gdi::SIZE& size) const
{
    const std::uint32_t ids[] = {nBitmap0, nBitmap1, nBitmap2};
    const platform::gdi::SIZE asked = size;
    size = {};
    if (kind < 0 || kind > 2 || !m_pContext || !m_pContext->hResources) return nullptr;
    const auto bytes = m_pContext->hResources->ReadFile("bitmaps/" + std::to_string(ids[kind]) + ".png");
    QImage image;
    if (!bytes || !image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size())))
        return nullptr;
    const int width = asked.cx > 0 ? asked.cx : image.width();
    const int height = asked.cy > 0 ? asked.cy : image.height();
    if (width != image.width() || height != image.height())
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    platform::gdi::HBITMAP bitmap = platform::gdi::CreateBitmapFromImage(image);
    if (bitmap) size = {image.width(), image.height()};
    return bitmap;
}
