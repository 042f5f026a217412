/*
 * Runs a report screen as a composite control: a column of picture buttons with their words beside
 * them, over a filled background with a picture in its lower left corner. The layout handed to the
 * constructor drives it all: it gives the hosted controls their places, and SetUpButtons then
 * fills those controls with pictures and makes the labels. Labels, anchors and button drivers are
 * matched to the layout's buttons by position, so their order must agree. SetUpButtons hands out
 * the palette number that ReadAmbientPalette stored, and resizing relies on the anchors
 * SetUpButtons measured.
 */
#include "reports/screens/src/CReportScreen.h"

#include "reports/common/COrvControlModuleExt.h"

#include "PelControls/PelControlsIds.h"
#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/GenErrors.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/DispatchBinding.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/oleobjects/OlePicture.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/GdiHandleNumbers.h"

#include <QString>

#include <algorithm>
#include <QWidget>

using namespace VELGRIDREPORTSLib;
namespace com = platform::com;
namespace gdi = platform::gdi;
namespace ui = platform::ui;

namespace {

// The screens' own dispatch event interface: the stock mouse and key events
// of their windows go there, to the sinks of the site that hosts them.
constexpr IID DIID_ReportScreenEvents = "{8E4C2B17-53A9-4D6E-B0F2-7A91C3E5D864}"_guid;

// The push buttons' members the screens set.
constexpr DISPID kButtonPalette = PelControlsLib::PelPushDisp::Palette;
constexpr DISPID kButtonPicture = PelControlsLib::PelPushDisp::Picture;
constexpr DISPID kButtonMouseOverPicture = PelControlsLib::PelPushDisp::MouseOverPicture;
constexpr DISPID kButtonTransparentColor = PelControlsLib::PelPushDisp::TransparentColor;
constexpr DISPID kButtonShowMouseOverPicture = PelControlsLib::PelPushDisp::ShowMouseOverPicture;
constexpr DISPID kButtonCaption = PelControlsLib::PelStockDisp::Caption;
constexpr COrvScheme::E_COLOR kButtonKeyColour = static_cast<COrvScheme::E_COLOR>(52);
constexpr COrvScheme::E_COLOR kScreenColour = static_cast<COrvScheme::E_COLOR>(1);

// Texts are read as into a buffer of 100 characters, terminator included.
constexpr int kTextCharacters = 99;

// The buttons' place in dialog units: picture buttons of 48 x 48 pixels
// and more, one under the other, from 30 units below the top.
constexpr int kButtonLeftDlu = 250;
constexpr int kButtonTopDlu = 30;
constexpr int kButtonWidthDlu = 40;
constexpr int kButtonHeightDlu = 34;
// Eight units more than a button's height, so neighbours keep a gap: the tops fall at 30, 72, 114
// and so on.
constexpr int kButtonStepDlu = 42;

} // namespace

// The base reads templateId before layout is moved from, because bases are initialised before
// members.
CReportScreen::CReportScreen(Layout layout)
    : COrvCompositeControl(DIID_ReportScreenEvents, layout.templateId, ThisControlModule()),
      layout_(std::move(layout)), ui_(nullptr, 0, HF_APPLICATION),
      reportEvents_(static_cast<IConnectionPointContainer*>(this), IOrvReportEvents::Iid)
{
}

void CReportScreen::FinalRelease()
{
    reportEvents_.UnadviseAll();
    COleControl::FinalRelease();
}

// Rectangles are left, top, right, bottom in dialog units; the second button, for example, gets
// 250, 72, 290, 106.
std::vector<COrvDialogImpl::HostedControl> CReportScreen::HostedControls() const
{
    std::vector<HostedControl> hosted;
    int top = kButtonTopDlu;
    for (const Button& button : layout_.buttons) {
        hosted.push_back({button.id, PelControlsLib::CLSID_PelPush,
                          {kButtonLeftDlu, top, kButtonLeftDlu + kButtonWidthDlu, top + kButtonHeightDlu}});
        top += kButtonStepDlu;
    }
    return hosted;
}

// A missing satellite and an unknown id both give an empty string. The cut is made on the QString,
// so it counts UTF-16 units and not UTF-8 bytes.
std::string CReportScreen::ModuleString(std::uint32_t id) const
{
    const platform::locale::SatelliteBundle* satellite = Module().GetResourceInstance();
    if (!satellite) return {};
    const QString text = QString::fromStdString(satellite->FindString(id).value_or(std::string()));
    return text.left(kTextCharacters).toStdString();
}

// On false, whether the container gave no answer or one that is no number, the stored palette
// number stays as it was; the caller decides on a fallback.
bool CReportScreen::ReadAmbientPalette()
{
    com::Variant ambient, number;
    if (!GetAmbientProperty(ui::DISPID_AMBIENT_PALETTE, ambient) || FAILED(com::CoerceTo(VT_I4, ambient, number)))
        return false;
    paletteNumber_ = number.lVal;
    ui_.SetPalette(ui::PaletteFromNumber(static_cast<std::uint32_t>(paletteNumber_)));
    return true;
}

// Throws ComError instead of returning null, so a caller can use the result unchecked.
com::ComPtr<IDispatch> CReportScreen::LoadPicture(std::uint32_t id) const
{
    const platform::locale::SatelliteBundle* satellite = Module().GetResourceInstance();
    if (!satellite) throw com::ComError(E_GEN_RESOURCE_LOAD_FAILED, "the module's satellite is not loaded");
    const QImage image(QString::fromStdString(satellite->ResourcePath("bitmaps/" + std::to_string(id) + ".png")));
    if (image.isNull()) throw com::ComError(E_GEN_RESOURCE_LOAD_FAILED, "a button picture is missing");
    PICTDESC desc{sizeof(PICTDESC), static_cast<UINT>(platform::ole::PICTYPE_BITMAP), gdi::CreateBitmapFromImage(image),
                  nullptr};
    com::ComPtr<IDispatch> picture;
    // TRUE hands the bitmap over to the picture object, which deletes it when it goes; it must not
    // be deleted here as well.
    com::CheckHr(OleCreatePictureIndirect(&desc, IPictureDisp::Iid, TRUE, picture.ReleaseAndGetVoidAddress()),
                 "the picture could not be made");
    return picture;
}

// Can run again on a live window, since it first drops what an earlier run made. Every button is
// found and given its palette before the first picture is loaded, so a missing control throws
// before any label exists.
void CReportScreen::SetUpButtons()
{
    buttons_.clear();
    anchors_.clear();
    for (QLabel* label : labels_) delete label;
    labels_.clear();
    // Gathered in a local list and moved to the member at the end: if a step throws, buttons_
    // stays empty and a palette change reaches no half-prepared button.
    std::vector<com::DispatchDriver> buttons;
    for (const Button& button : layout_.buttons) {
        ui::ControlSite* site = Site(button.id);
        if (!site || !site->Control()) throw com::ComError(E_POINTER, "a screen button is missing");
        buttons.emplace_back(site->Control());
        buttons.back().Put(kButtonPalette, com::Variant(paletteNumber_));
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const Button& button = layout_.buttons[i];
        // The pointer LoadPicture returns is a temporary that lives to the end of the statement,
        // so the picture stays alive throughout the Put.
        buttons[i].Put(kButtonPicture, com::Variant(static_cast<IUnknown*>(LoadPicture(button.picture).Get())));
        buttons[i].Put(kButtonMouseOverPicture,
                       com::Variant(static_cast<IUnknown*>(LoadPicture(button.mouseOverPicture).Get())));
        buttons[i].Put(kButtonTransparentColor, com::Variant(static_cast<LONG>(COrvScheme::GetPalRGBColor(kButtonKeyColour))));
        buttons[i].Put(kButtonShowMouseOverPicture, com::Variant(true));
        // The picture fills the button; its words stand beside it and are its tooltip.
        buttons[i].Put(kButtonCaption, com::Variant(""));
        // Without a template the words are empty, yet the label is still made, which keeps labels_
        // in step with the layout's buttons.
        const QString words = QString::fromStdString(Template() ? Template()->Text(button.id) : std::string());
        ui::ControlSite* site = Site(button.id);
        site->setToolTip(words);
        site->setAccessibleName(words);
        // Qt does not pass accessible names down to child widgets, so the control's own window
        // gets them too, if it has one.
        if (QWidget* widget = site->ControlWidget()) {
            widget->setToolTip(words);
            widget->setAccessibleName(words);
        }
        auto* label = new QLabel(words, Widget());
        label->setObjectName(QStringLiteral("label%1").arg(button.id));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setWordWrap(true);
        // A child widget added to a window that is already visible stays hidden until it is shown.
        label->show();
        labels_.push_back(label);
    }
    // The template read again for its width: each button keeps its distance to the right edge.
    const auto found = CDialogTemplate::Find(Module().GetResourceInstance(), GetDialogId());
    if (!found) throw com::ComError(E_GEN_RESOURCE_LOAD_FAILED, "the screen's template is missing");
    const int width = found->SizeInPixels().cx;
    for (const Button& button : layout_.buttons) {
        const QRect place = Site(button.id)->geometry();
        // Measured from the button's left edge, while the sites still stand where the template put
        // them. With a template 700 pixels wide and a button at 600, the offset is 100, and OnSize
        // at a width of 800 moves the button to 700.
        anchors_.push_back({width - place.left(), place.top()});
    }
    buttons_ = std::move(buttons);
    PlaceLabels();
}

// Each label ends 8 pixels left of its button and is centred on it vertically. With a button at x
// 400 the room is 384; words 120 wide go from 272 to 392. Longer words wrap, and a label 60 high
// beside a button 50 high starts 5 pixels above it. Call it after the sites have moved.
void CReportScreen::PlaceLabels()
{
    constexpr int kGap = 8;
    for (std::size_t i = 0; i < labels_.size() && i < layout_.buttons.size(); ++i) {
        QLabel* label = labels_[i];
        ui::ControlSite* site = Site(layout_.buttons[i].id);
        if (!label || !site) continue;
        // As wide as its words, up to the room left of the button.
        const int room = std::max(0, site->x() - 2 * kGap);
        const int width = std::min(room, label->sizeHint().width());
        const int height = std::max(site->height(), label->heightForWidth(width));
        label->setGeometry(site->x() - kGap - width, site->y() + (site->height() - height) / 2, width, height);
    }
}

// Unlike a button picture, the background may be missing: the image is then null and OnDraw only
// fills the colour.
void CReportScreen::LoadBackground()
{
    const platform::locale::SatelliteBundle* satellite = Module().GetResourceInstance();
    if (!satellite) return;
    background_ = QImage(QString::fromStdString(satellite->ResourcePath("bitmaps/" + std::to_string(layout_.background) + ".png")));
}

// The handler gets the button's position in the layout, not its control id.
void CReportScreen::ConnectButtonSinks()
{
    for (std::size_t i = 0; i < layout_.buttons.size(); ++i)
        ConnectSink(layout_.buttons[i].id, ui::DISPID_CLICK, [this, i] { OnButtonClick(i); });
}

void CReportScreen::OnDraw(gdi::CDC& dc, const gdi::CRect& bounds, const gdi::CRect&)
{
    // Palette-relative colours draw as plain RGB: no palette needs selecting.
    dc.FillSolidRect(bounds, COrvScheme::GetPalRGBColor(kScreenColour));
    if (!background_.isNull()) {
        // Drawn at its own size, never scaled: an image 200 high in bounds ending at 460 starts at
        // 260.
        const gdi::RECT place{bounds.left, bounds.bottom - background_.height(), bounds.left + background_.width(),
                              bounds.bottom};
        dc.DrawImage(place, background_);
    }
}

void CReportScreen::OnSize(int cx, int)
{
    // Until SetUpButtons has measured the anchors the counts differ, and the buttons stay where
    // the template put them.
    if (!Widget() || anchors_.size() != layout_.buttons.size()) return;
    QWidget* previous = nullptr;
    for (std::size_t i = 0; i < layout_.buttons.size(); ++i) {
        ui::ControlSite* site = Site(layout_.buttons[i].id);
        if (!site) return;
        site->move(cx - anchors_[i].rightOffset, anchors_[i].top);
        // The first button is raised to the top and each next one goes right beneath the one
        // before, so where buttons overlap the earlier covers the later, and all lie above the
        // labels.
        if (previous)
            site->stackUnder(previous);
        else
            site->raise();
        previous = site;
    }
    PlaceLabels();
}

// An unreadable palette counts as number 0. The screen is repainted, and the new number is passed
// on to each prepared button.
void CReportScreen::OnAmbientChanged(DISPID id)
{
    if (id != ui::DISPID_AMBIENT_PALETTE) return;
    if (!ReadAmbientPalette()) paletteNumber_ = 0;
    InvalidateControl();
    for (const com::DispatchDriver& button : buttons_) button.Put(kButtonPalette, com::Variant(paletteNumber_));
}

void CReportScreen::OnDestroy()
{
    background_ = QImage();
    buttons_.clear();
    // The labels are children of the window; deleting one takes it off its parent's list, so the
    // window does not delete it a second time.
    for (QLabel* label : labels_) delete label;
    labels_.clear();
}

HRESULT CReportScreen::EnumConnectionPoints(IEnumConnectionPoints** points)
{
    return EnumConnectionPointsWith(DIID_ReportScreenEvents, reportEvents_, points);
}

HRESULT CReportScreen::FindConnectionPoint(REFIID iid, IConnectionPoint** point)
{
    // The report events have a connection point of their own, answered here; other ids go to the
    // base.
    if (iid == IOrvReportEvents::Iid) return com::FindConnectionPointIn({&reportEvents_}, iid, point);
    return COleControl::FindConnectionPoint(iid, point);
}

// The answer is 0 whatever the command; a null result pointer gives E_POINTER.
HRESULT CReportScreen::CommandEnabled(_E_REPORT_COMMAND, std::int32_t* enabled)
{
    if (!enabled) return E_POINTER;
    *enabled = 0;
    return S_OK;
}

HRESULT CReportScreen::CommandSupported(_E_REPORT_COMMAND, std::int32_t* supported)
{
    if (!supported) return E_POINTER;
    *supported = 0;
    return S_OK;
}

HRESULT CReportScreen::GetLegendElements(_S_LEGEND_OBJECT**, std::int16_t*) { return E_NOTIMPL; }

HRESULT CReportScreen::GetReportLegendPages(tagCAUUID* pages) { return NoPages(pages); }

HRESULT CReportScreen::GetReportSettingsPages(tagCAUUID* pages) { return NoPages(pages); }

// Help is the one command carried out; others are turned away before the window is touched.
HRESULT CReportScreen::SendCommand(_E_REPORT_COMMAND command)
{
    if (command != RC_HELP) return E_NOTIMPL;
    return Guarded([&] {
        ui_.DisplayHelp(Widget(), layout_.helpContext);
        return S_OK;
    });
}

HRESULT CReportScreen::Update(_S_REPORT_HINT*) { return S_OK; }

// The module changes language first; if that fails, the texts on screen are not refreshed.
HRESULT CReportScreen::SetLocale(std::uint32_t locale)
{
    if (!Module().Init(locale)) return E_GEN_RESOURCE_LOAD_FAILED;
    return Guarded([&] {
        RefreshLocaleTexts();
        return S_OK;
    });
}

const com::DispatchTable& CReportScreen::DispatchMap() const { return ReportDispatchTable("VelOtherReports"); }
