#include "CDlgOrvMessageWindow.h"

#include "VelUtilities/AccessKeys.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/CVelUtilitiesApp.h"
#include "VelUtilities/Locale.h"
#include "VelUtilities/PelControls.h"

#include "platform/oleobjects/OlePicture.h"
#include "platform/ui/ControlSite.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScreen>

#include <algorithm>
#include <map>
#include <vector>

using namespace PelControlsLib;
using platform::com::Variant;
using platform::ui::ControlSite;

namespace {

// The layout of template 4000, in pixels.
constexpr int kWidth = 380;
constexpr int kMargin = 12;
constexpr QRect kFrame{kMargin, kMargin, 40, 40};
constexpr int kTextLeft = 64;
constexpr int kTextWidth = kWidth - kMargin - kTextLeft;
constexpr int kTextMinHeight = 40;
constexpr int kTextMaxHeight = 360; // a longer text is clipped by its control
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 8;
constexpr int kIconWarning = 204;
constexpr int kIconError = 205;
constexpr const char* kTemplateTexts = "dialogs/4000.txt";

enum ControlId { kIdFrame = 208, kIdText = 206, kIdNo = 204 };
// The places in the order they are filled, right to left.
constexpr int kPlaces[] = {213, 212, 211, 210};

struct ButtonRole {
    int id;
    std::uint32_t bit;
    int answer; // 0: Help, which answers nothing
};
// The order buttons are placed in.
constexpr ButtonRole kButtons[] = {
    {201, CDlgOrvMessage::DLG_HELP, 0},
    {209, CDlgOrvMessage::DLG_CANCEL, CDlgOrvMessage::kCancel},
    {203, CDlgOrvMessage::DLG_CONTINUE, CDlgOrvMessage::kContinue},
    {kIdNo, CDlgOrvMessage::DLG_NO, CDlgOrvMessage::kNo},
    {202, CDlgOrvMessage::DLG_YES, CDlgOrvMessage::kYes},
};

// The calls this dialog makes on its controls, by DISPID. They stay in this
// one place so that the typed control wrappers can take them over.
struct PelCalls {
    static void Put(const ControlSite& site, DISPID id, const VARIANT& value) { site.Driver().Put(id, value); }
    static void SetCaption(const ControlSite& site, const std::string& text)
    {
        Put(site, PelStockDisp::Caption, Variant(text));
    }
};

// Texts of the template's controls by id, from the satellite bundle.
std::map<std::uint32_t, std::string> TemplateTexts()
{
    const platform::locale::SatelliteBundle* bundle = VelUtilities::GetErrorModule();
    const auto source = bundle ? bundle->ReadFile(kTemplateTexts) : std::nullopt;
    if (!source) return {};
    return platform::locale::ParseResourceTable(*source).value_or(std::map<std::uint32_t, std::string>{});
}

QString ShownText(const std::string& text)
{
    QString shown = QString::fromStdString(text);
    if (shown.size() <= CDlgOrvMessageWindow::kMaxTextChars) return shown;
    qsizetype cut = CDlgOrvMessageWindow::kMaxTextChars;
    if (shown.at(cut - 1).isHighSurrogate()) --cut; // never half a character
    return shown.left(cut) + QChar(0x2026);
}

// The lines the text control shows `text` in at `width`: it breaks a line
// at spaces only (a word wider than the line stands on a line of its own)
// and at each line break, as the device context's word break does.
int WrappedLines(const QString& text, const QFontMetrics& metrics, int width)
{
    int lines = 0;
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(u'\r', u'\n');
    for (const QString& paragraph : unified.split(u'\n')) {
        ++lines;
        QString line;
        for (const QString& word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const QString longer = line.isEmpty() ? word : line + u' ' + word;
            if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
                ++lines;
                line = word;
            } else {
                line = longer;
            }
        }
    }
    return lines;
}

// The height the text needs at the text control's width in the dialog font.
int FittedTextHeight(const QString& text)
{
    std::uint8_t charSet = 0;
    double points = 0;
    char face[64] = {};
    COrvScheme::GetFontInf(charSet, points, face, sizeof face, COrvScheme::FNT_DIALOG);
    QFont font(QString::fromUtf8(face));
    if (points > 0) font.setPointSizeF(points);
    const QFontMetrics metrics(font);
    return std::clamp(WrappedLines(text, metrics, kTextWidth) * metrics.height() + 4, kTextMinHeight, kTextMaxHeight);
}

// What Escape answers: Cancel where the message offers it, else the one
// answer a message with a single button gives; none for a question.
int EscapeAnswer(std::uint32_t type)
{
    if (type & CDlgOrvMessage::DLG_CANCEL) return CDlgOrvMessage::kCancel;
    int answers = 0, answer = 0;
    for (const ButtonRole& role : kButtons)
        if ((type & role.bit) && role.answer != 0) {
            ++answers;
            answer = role.answer;
        }
    return answers == 1 ? answer : 0;
}

} // namespace

CDlgOrvMessageWindow::CDlgOrvMessageWindow(QWidget* parent, std::uint32_t type, std::uint32_t messageId,
                                           const std::string& title, const std::string& text)
    : CDlgOrvBase(COrvScheme::GetPalette(), CVelUtilitiesApp::TheApp().GetLocale(), 4000, parent, 0, HF_DIAGNOSTICS),
      escapeAnswer_(EscapeAnswer(type))
{
    if (type & CDlgOrvMessage::DLG_HELP) SetDefaultHelpContext(messageId);
    setWindowTitle(QString::fromStdString(title));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    const QString shown = ShownText(text);
    const int buttonTop = kMargin + std::max(kFrame.height(), FittedTextHeight(shown)) + 2 * kMargin;
    setFixedSize(kWidth, buttonTop + kButtonHeight + kMargin);
    for (int i = 0; i < 4; ++i) {
        auto* place = new QWidget(this);
        place->setObjectName(QString::number(kPlaces[i]));
        place->setGeometry(kWidth - kMargin - kButtonWidth - i * (kButtonWidth + kButtonGap), buttonTop, kButtonWidth,
                           kButtonHeight);
        place->hide();
    }
    ControlSite* frame = AddControl(kIdFrame, kFrame);
    frame->hide();
    ControlSite* textSite = AddControl(kIdText, QRect(kTextLeft, kMargin, kTextWidth, buttonTop - 3 * kMargin));
    if (created_) {
        // The icon and the text sit on the dialog's own background.
        for (ControlSite* site : {frame, textSite})
            PelCalls::Put(*site, PelStockDisp::BackColor, Variant(LONG(GetBackColor())));
    }
    const auto texts = TemplateTexts();
    for (const ButtonRole& role : kButtons) {
        ControlSite* button = AddControl(role.id, QRect(0, 0, kButtonWidth, kButtonHeight));
        button->hide();
        if (!created_) continue;
        const auto caption = texts.find(role.id);
        PelCalls::SetCaption(*button, caption != texts.end() ? caption->second : std::string());
        button->Events().On(PelStockDisp::Click, [this, answer = role.answer] {
            if (answer != 0)
                done(answer);
            else
                DisplayHelp(0);
        });
    }
    if (!created_) return;

    ShowIcon(type);
    PlaceText(type, shown.toStdString());
    PlaceButtons(type);
    CentreOnParent();
}

void CDlgOrvMessageWindow::reject() { done(CDlgOrvMessage::kCancel); }

bool CDlgOrvMessageWindow::PreTranslateKey(QWidget* receiver, QKeyEvent* key)
{
    // Y answers Yes and N No, as Alt+Y and Alt+N do.
    if (key->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape && escapeAnswer_ != 0) {
        done(escapeAnswer_);
        return true;
    }
    const Qt::KeyboardModifiers held = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const int letter = key->key();
    if (key->type() == QEvent::KeyPress && held == Qt::NoModifier && letter >= Qt::Key_A && letter <= Qt::Key_Z &&
        access_keys::PressMarked(*this, static_cast<char>(letter)))
        return true;
    return CDlgOrvBase::PreTranslateKey(receiver, key);
}

ControlSite* CDlgOrvMessageWindow::AddControl(int id, const QRect& place)
{
    static const std::map<int, CLSID> kinds = {{kIdFrame, CLSID_PelFrame}, {kIdText, CLSID_PelText}};
    const auto kind = kinds.find(id);
    auto* site = new ControlSite(this, id);
    site->setObjectName(QString::number(id));
    site->setGeometry(place);
    if (created_ && FAILED(site->Create(kind != kinds.end() ? kind->second : CLSID_PelPush))) created_ = false;
    return site;
}

void CDlgOrvMessageWindow::ShowIcon(std::uint32_t type)
{
    int icon = 0;
    if (type & CDlgOrvMessage::DLG_ICON_WARNING)
        icon = kIconWarning;
    else if (type & CDlgOrvMessage::DLG_ICON_ERROR)
        icon = kIconError;
    if (icon == 0) return;

    auto* frame = findChild<ControlSite*>(QString::number(kIdFrame));
    frame->show();
    // An icon that cannot be loaded leaves the frame without a picture.
    const platform::locale::SatelliteBundle* bundle = VelUtilities::GetErrorModule();
    if (!bundle) return;
    const QImage image(QString::fromStdString(bundle->ResourcePath("icons/" + std::to_string(icon) + ".png")));
    if (image.isNull()) return;
    PICTDESC desc{sizeof(PICTDESC), UINT(platform::ole::PICTYPE_ICON), platform::gdi::CreateBitmapFromImage(image),
                  nullptr};
    platform::com::ComPtr<IDispatch> picture;
    if (FAILED(OleCreatePictureIndirect(&desc, IPictureDisp::Iid, TRUE, picture.ReleaseAndGetVoidAddress()))) return;
    PelCalls::Put(*frame, PelFrameDisp::Picture, Variant(static_cast<IUnknown*>(picture.Get())));
}

void CDlgOrvMessageWindow::PlaceText(std::uint32_t type, const std::string& text)
{
    auto* site = findChild<ControlSite*>(QString::number(kIdText));
    if (!(type & (CDlgOrvMessage::DLG_ICON_WARNING | CDlgOrvMessage::DLG_ICON_ERROR))) {
        // Without an icon the text takes the icon's place.
        QRect place = site->geometry();
        place.setLeft(kFrame.left());
        site->setGeometry(place);
    }
    PelCalls::Put(*site, PelTextDisp::SingleLine, Variant(false));
    PelCalls::Put(*site, PelTextDisp::TextPosition, Variant(SHORT(posTopLeft)));
    PelCalls::SetCaption(*site, text);
}

void CDlgOrvMessageWindow::PlaceButtons(std::uint32_t type)
{
    std::size_t placed = 0;
    std::vector<QWidget*> rightToLeft;
    for (const ButtonRole& role : kButtons) {
        if (!(type & role.bit) || placed == std::size(kPlaces)) continue;
        auto* button = findChild<ControlSite*>(QString::number(role.id));
        button->setGeometry(findChild<QWidget*>(QString::number(kPlaces[placed++]))->geometry());
        button->raise();
        button->show();
        // Each placed button takes the focus; the last one keeps it.
        if (QWidget* control = button->ControlWidget()) {
            control->setFocus();
            rightToLeft.push_back(control);
        }
    }
    // The buttons are made in the order of their roles, not of their places:
    // Tab follows the reading order, left to right.
    for (std::size_t i = rightToLeft.size(); i > 1; --i) QWidget::setTabOrder(rightToLeft[i - 1], rightToLeft[i - 2]);
    // A question whose Yes cannot be undone answers No to a hasty Enter.
    if ((type & CDlgOrvMessage::DLG_DEFAULT_NO) && (type & CDlgOrvMessage::DLG_NO)) {
        auto* no = findChild<ControlSite*>(QString::number(kIdNo));
        if (QWidget* control = no && no->isVisibleTo(this) ? no->ControlWidget() : nullptr) control->setFocus();
    }
}

void CDlgOrvMessageWindow::CentreOnParent()
{
    QRect area;
    if (QWidget* owner = parentWidget())
        area = owner->window()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (!area.isEmpty()) move(area.center() - rect().center());
}
