/*
 * Lets the user pick one of eight choices, each explained by a text and one or two pictures, and
 * remembers the last one in the registry. Select is the one place that changes the selection:
 * clicks, arrow keys, Enter and the recall of the saved choice all lead there. OnInitDialog must
 * first have read the button colours and worked out the text rectangles, as Select uses both. OK
 * saves the choice and closes the dialog with IDOK; a failure to save is shown to the user but
 * does not hold it up.
 */
#include "app/meter/CDlgPrepareMeter.h"

#include "app/meter/DialogControls.h"
#include "app/shell/registry/CRegistryKeyGuard.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/PelControls.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Variant.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/oleobjects/OlePicture.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/GdiHandleNumbers.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRunner.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>

#include <charconv>
#include <string>

using platform::com::Variant;
using platform::ui::ControlSite;

namespace {

constexpr std::uint32_t MSG_REGISTRY_ERROR = 0x4F2F0028;
constexpr std::uint32_t kErrorContinue = CDlgOrvMessage::DLG_ICON_ERROR | CDlgOrvMessage::DLG_CONTINUE;
constexpr const char* kRecallContext = "ExRegistry in CDlgPrepareMeter::RecallSavedState";
constexpr const char* kSaveContext = "ExRegistry in CDlgPrepareMeter::SaveState";

// The layout of the template, in pixels: the choice buttons in a column on
// the left; beside them the first picture, the text, and the second picture
// at the text's right end, where the text gives way to it.
constexpr QSize kDialogSize(652, 340);
constexpr QRect kFirstButton(12, 12, 172, 28);
// A button is 28 high, which leaves a gap of 6. The eighth starts at 12 + 7 * 34 = 250 and ends at
// 278, above the command row at 300.
constexpr int kButtonPitch = 34;
constexpr QRect kFirstPicture(196, 12, 120, 120);
// Reaches to x = 640 and so covers the place of the second picture, which starts at 520. The two
// must not be shown together at this width.
constexpr QRect kText(330, 12, 310, 240);
constexpr QRect kSecondPicture(520, 12, 120, 120);
// Never shown; its left edge marks where the text has to end when there is a second picture.
constexpr QRect kSecondColumn(510, 12, 2, 120);
constexpr int kCommandTop = 300;

// The decimal text of a saved choice; 0 for anything but "1" to "8".
int ParseChoice(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be a number in range: "3" gives 3, while "12", "3 " and an empty text
    // give 0.
    if (error != std::errc() || stop != end || value < 1 || value > CDlgPrepareMeter::kChoices) return 0;
    return value;
}

// Only 32-bit integer variants are taken as a colour; any other type gives 0, which is black.
std::uint32_t ColorOf(const Variant& value)
{
    return value.vt == VT_I4 || value.vt == VT_UI4 ? static_cast<std::uint32_t>(value.lVal) : 0;
}

} // namespace

// A row's place in this table, counted from 1, is the choice number, and that number is what the
// registry keeps. Reordering rows would therefore give saved choices another meaning. A 0 at the
// end of a row means that there is no second picture.
const std::array<CDlgPrepareMeter::Choice, CDlgPrepareMeter::kChoices> CDlgPrepareMeter::s_choices = {{
    {213, 61398, 367, 368},
    {214, 61400, 369, 0},
    {215, 61401, 370, 0},
    {216, 61402, 371, 376},
    {209, 61403, 372, 0},
    {217, 61404, 373, 0},
    {218, 61405, 374, 0},
    {219, 61406, 375, 0},
}};

CDlgPrepareMeter::CDlgPrepareMeter(S_APP_CONTEXT* context, QWidget* parent) : CDlgAppBase(context, IDD, parent) {}

// IDCANCEL also stands for a dialog that could not be set up, including one whose saved choice
// could not be read because of a registry error.
int CDlgPrepareMeter::DoModal()
{
    if (!OnInitDialog()) return platform::ui::IDCANCEL;
    return platform::ui::RunModal(*this);
}

void CDlgPrepareMeter::reject() { done(platform::ui::IDCANCEL); }

ControlSite* CDlgPrepareMeter::Control(int id) const { return meter_dialogs::Find(*this, id); }

// The order matters: the recall at the end may call Select, which needs the colours and both text
// rectangles set before it.
bool CDlgPrepareMeter::OnInitDialog()
{
    // The OK button shows whether the controls exist already, so that they are built just once.
    if (!Control(IDC_OK) && !BuildLayout()) return false;
    const long palette = static_cast<long>(platform::ui::HandleNumber(COrvScheme::GetPalette()));
    for (const Choice& choice : s_choices)
        Control(choice.button)->Driver().Put(PelControlsLib::PelPushDisp::Palette, Variant(LONG(palette)));
    // The template's first button holds both colours.
    ControlSite* first = Control(s_choices[0].button);
    // Both colours are read before the recall below, because Select repaints the background of
    // this very button.
    m_normalColor = ColorOf(first->Driver().Get(PelControlsLib::PelStockDisp::BackColor));
    m_highlightColor = ColorOf(first->Driver().Get(PelControlsLib::PelPushDisp::MouseOverColor));
    m_onePictureText = Control(IDC_TEXT)->geometry();
    m_twoPictureText = m_onePictureText;
    // Moves the right edge by the distance from the picture's right edge to the column's left
    // edge. With the layout above that is 510 - 639 = -129, so the text ends at 639 - 129 = 510,
    // just short of the picture at 520.
    m_twoPictureText.setRight(m_onePictureText.right() +
                              (Control(IDC_SECOND_COLUMN)->geometry().left() - Control(IDC_SECOND_PICTURE)->geometry().right()));
    return RecallSavedState();
}

// Creates the controls at fixed places; false as soon as a needed control is missing. The button
// colours set here are the ones OnInitDialog reads back.
bool CDlgPrepareMeter::BuildLayout()
{
    using namespace meter_dialogs;
    setWindowTitle(QString::fromStdString(DialogText(IDD)));
    setFixedSize(kDialogSize);
    const auto normal = static_cast<LONG>(COrvScheme::GetRGBColor(COrvScheme::CLR_BUTTON_FACE));
    const auto highlight = static_cast<LONG>(COrvScheme::GetRGBColor(COrvScheme::CLR_LIGHT_BLUE));
    for (int n = 1; n <= kChoices; ++n) {
        // The number is captured by value, since the loop variable has moved on by the time the
        // button is clicked.
        ControlSite* button = Button(*this, s_choices[n - 1].button, [this, n] { Select(n); });
        if (!button) return false;
        button->Driver().Put(PelControlsLib::PelStockDisp::BackColor, Variant(normal));
        button->Driver().Put(PelControlsLib::PelPushDisp::MouseOverColor, Variant(highlight));
        button->setGeometry(kFirstButton.translated(0, (n - 1) * kButtonPitch));
    }
    ControlSite* firstPicture = Host(*this, IDC_FIRST_PICTURE, PelControlsLib::CLSID_PelFrame, kFirstPicture.size());
    ControlSite* secondPicture = Host(*this, IDC_SECOND_PICTURE, PelControlsLib::CLSID_PelFrame, kSecondPicture.size());
    ControlSite* column = Host(*this, IDC_SECOND_COLUMN, PelControlsLib::CLSID_PelFrame, kSecondColumn.size());
    ControlSite* text = Label(*this, IDC_TEXT, "", kText.size());
    if (!firstPicture || !secondPicture || !column || !text) return false;
    firstPicture->setGeometry(kFirstPicture);
    secondPicture->setGeometry(kSecondPicture);
    // Stays hidden until Select meets a choice that has a second bitmap.
    secondPicture->hide();
    column->setGeometry(kSecondColumn);
    column->hide();
    text->setGeometry(kText);
    text->setMinimumSize(0, 0); // it gives way to the second picture
    // Lets the text run over several lines, starting at the top left of its area.
    text->Driver().Put(PelControlsLib::PelTextDisp::SingleLine, Variant(false));
    text->Driver().Put(PelControlsLib::PelTextDisp::TextPosition, Variant(SHORT(PelControlsLib::posTopLeft)));
    // Made in reading order, left to right, so that Tab runs that way.
    int left = kDialogSize.width() - 12 - 3 * 88;
    // Each button takes 88 pixels, 8 of them as a gap. The start is 652 - 12 - 264 = 376, so the
    // buttons stand at 384, 472 and 560, and the last one ends 12 pixels from the dialog's edge.
    for (int id : {IDC_OK, IDC_CANCEL, IDC_HELP}) {
        ControlSite* command = Button(*this, id, [this, id] {
            if (id == IDC_OK)
                OnOK();
            else if (id == IDC_CANCEL)
                done(platform::ui::IDCANCEL);
            else
                DisplayHelp(0);
        });
        if (!command) return false;
        command->setGeometry(left + 8, kCommandTop, 80, 28);
        left += 88;
    }
    return true;
}

// Makes a choice current and brings buttons, text and pictures into line with it. Numbers outside
// 1 to kChoices are ignored, which also keeps the table accesses in range.
void CDlgPrepareMeter::Select(int choice)
{
    if (choice < 1 || choice > kChoices) return;
    m_selection = choice;
    // All buttons are repainted, so the previously chosen one loses its highlight without having
    // to be remembered.
    for (int n = 1; n <= kChoices; ++n)
        Control(s_choices[n - 1].button)
            ->Driver()
            .Put(PelControlsLib::PelStockDisp::BackColor, Variant(LONG(n == choice ? m_highlightColor : m_normalColor)));
    const Choice& chosen = s_choices[choice - 1];
    ControlSite* text = Control(IDC_TEXT);
    // Without a resource bundle, or without this text in it, the caption becomes empty and does
    // not keep the words of the previous choice.
    const auto words = m_pAppContext->hResources ? m_pAppContext->hResources->FindString(chosen.text) : std::nullopt;
    meter_dialogs::SetCaption(text, words.value_or(""));

    // Each picture is the bundle's bitmap, handed to its frame as a picture that owns it.
    auto showPicture = [this](int frame, std::uint32_t bitmap) {
        // Stays null if the bundle or the file is missing or the data cannot be decoded. A null
        // picture is then put into the frame, so that the previous choice's picture does not
        // remain.
        QImage image;
        if (m_pAppContext->hResources) {
            const auto bytes = m_pAppContext->hResources->ReadFile("bitmaps/" + std::to_string(bitmap) + ".png");
            if (bytes)
                image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()));
        }
        platform::com::ComPtr<IDispatch> picture;
        if (!image.isNull()) {
            // The TRUE in the call below passes ownership of the bitmap to the picture object,
            // which frees it when it is released.
            PICTDESC desc{sizeof(PICTDESC), UINT(platform::ole::PICTYPE_BITMAP),
                          platform::gdi::CreateBitmapFromImage(image), nullptr};
            if (FAILED(OleCreatePictureIndirect(&desc, IPictureDisp::Iid, TRUE, picture.ReleaseAndGetVoidAddress())))
                picture = nullptr;
        }
        Control(frame)->Driver().Put(PelControlsLib::PelFrameDisp::Picture,
                                     Variant(static_cast<IUnknown*>(picture.Get())));
    };
    showPicture(IDC_FIRST_PICTURE, chosen.firstBitmap);
    ControlSite* second = Control(IDC_SECOND_PICTURE);
    // Picture and text width are switched together, because the wide text area would lie across
    // the second picture.
    if (chosen.secondBitmap) {
        showPicture(IDC_SECOND_PICTURE, chosen.secondBitmap);
        second->show();
        text->setGeometry(m_twoPictureText);
    } else {
        second->hide();
        text->setGeometry(m_onePictureText);
    }
}

// Finds the choice whose button is the widget or contains it, as the focus may sit on a child
// inside the button's control. Gives 0 for anything else, null included.
int CDlgPrepareMeter::ChoiceAt(const QWidget* widget) const
{
    for (int n = 1; n <= kChoices; ++n) {
        const ControlSite* button = Control(s_choices[n - 1].button);
        if (widget && button && (widget == button || button->isAncestorOf(widget))) return n;
    }
    return 0;
}

// Makes the choice buttons act like one group of options: arrows move and select, Enter confirms.
// Returning true keeps the key from its receiver.
bool CDlgPrepareMeter::PreTranslateKey(QWidget* receiver, QKeyEvent* key)
{
    QWidget* focus = QApplication::focusWidget();
    // Only a key meant for the focused choice button is handled here. Combinations with Alt or
    // Ctrl, and keys for other controls, are left to the base class.
    const int at = receiver == focus && !(key->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
                       ? ChoiceAt(focus)
                       : 0;
    if (at == 0) return CDlgAppBase::PreTranslateKey(receiver, key);
    int step = 0;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left: step = -1; break;
    case Qt::Key_Down:
    case Qt::Key_Right: step = 1; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The press chooses and confirms; its release is kept from the
        // button, which would otherwise take it for a click of its own.
        if (key->type() == QEvent::KeyPress) {
            // The focused button is selected first, since Tab can move the focus to a choice
            // without selecting it.
            Select(at);
            OnOK();
        }
        return true;
    default: return CDlgAppBase::PreTranslateKey(receiver, key);
    }
    if (key->type() == QEvent::KeyPress) {
        // From the last choice on to the first, and back, as in a group of options.
        const int next = (at - 1 + step + kChoices) % kChoices + 1;
        // The focus moves along with the selection, so the next arrow key continues from the new
        // button.
        Control(s_choices[next - 1].button)->setFocus(Qt::OtherFocusReason);
        Select(next);
    }
    // The release of an arrow key is swallowed as well, so the button sees neither half of the
    // stroke.
    return true;
}

// Selects the choice saved last time. A missing key or a text that is no valid choice is normal
// and gives true with nothing selected; only a registry error is shown and gives false, which ends
// the dialog before it appears.
bool CDlgPrepareMeter::RecallSavedState()
{
    COrvRegistry& registry = m_pAppContext->registry;
    try {
        // A machine without the key has no saved choice yet: the installation
        // makes it, but a machine set up before that step lacks it, and OK
        // makes it then.
        CRegistryKeyGuard key(
            registry.OpenSubKeyIfPresent(registry.GetKey(0), COrvRegistry::s_names[REG_PREPARE_METER], true));
        if (!key.Get()) return true;
        std::string saved;
        registry.QueryValue(key, COrvRegistry::s_names[REG_LAST_PM_SELECTION], saved);
        if (const int choice = ParseChoice(saved)) {
            Select(choice);
            // The keyboard starts on the remembered choice: Enter there keeps it.
            Control(s_choices[choice - 1].button)->setFocus();
        }
        return true;
    } catch (const ExRegistry& error) {
        ShowRegistryError(error.GetCode(), kRecallContext);
        return false;
    }
}

// Opens the key, or creates it if it is absent, and stores the selection. Registry errors end here
// with a message, so the caller can go on.
void CDlgPrepareMeter::SaveState()
{
    COrvRegistry& registry = m_pAppContext->registry;
    try {
        HKEY machine = registry.GetKey(0);
        const char* name = COrvRegistry::s_names[REG_PREPARE_METER];
        HKEY present = registry.OpenSubKeyIfPresent(machine, name, false);
        // One guard takes over whichever handle was obtained, opened or newly created.
        CRegistryKeyGuard key(present ? present : registry.CreateSubKey(machine, name));
        // Written as decimal text, the form that ParseChoice accepts when the dialog is next
        // opened.
        registry.SetValue(key, COrvRegistry::s_names[REG_LAST_PM_SELECTION], std::to_string(m_selection));
    } catch (const ExRegistry& error) {
        ShowRegistryError(error.GetCode(), kSaveContext);
    }
}

void CDlgPrepareMeter::ShowRegistryError(HRESULT code, const char* context)
{
    // Logged before the message is attempted, so the error code is kept even if nothing can be
    // shown.
    LogError(code, context, m_pAppContext->hErrorModule);
    // A machine hive that cannot be read at all cannot name the message's
    // controls either: the log then says that the user was not told.
    if (CDlgOrvMessage(this).DoModal(MSG_REGISTRY_ERROR, kErrorContinue) == CDlgOrvMessage::kNotCreated)
        WriteErrorLog("MSG_REGISTRY_ERROR", (std::string("The message could not be shown in ") + context).c_str());
}

void CDlgPrepareMeter::OnOK()
{
    // A choice that cannot be kept does not stop the operation.
    SaveState();
    done(platform::ui::IDOK);
}
