/*
 * Edits the name, abbreviation and conversion factor of one carbohydrate unit in a modal dialog.
 * DoModal builds the controls on the first run and fills them from m_unit on each run; OnOK checks
 * the fields in turn and writes them back to m_unit. The factor's limits and step come from the
 * presentation object and serve the spin keys, the correction on leaving the field and the final
 * check alike. ComErrors caught along the way are logged, and the dialog stays usable.
 */
#include "app/patient/CDlgCarbConversion.h"

#include "app/patient/src/DialogControls.h"
#include "app/shell/views/RecordHolder.h"
#include "VelUtilities/CDlgOrvValidate.h"
#include "VelUtilities/COrvEditMask.h"
#include "VelUtilities/PelControls.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRunner.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

using namespace VELORVIADATALib;
using platform::ui::ControlSite;

namespace {

constexpr const char* kInitContext = "_com_error in CDlgCarbConversion::OnInitDialog";
constexpr int kMargin = 12;
constexpr int kEditHeight = 22;
constexpr int kButtonWidth = 88;

// Empty text counts as blank too. Only spaces are skipped, so a tab passes as content.
bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

} // namespace

CDlgCarbConversion::CDlgCarbConversion(S_APP_CONTEXT* context, QWidget* parent, E_MODE mode,
                                       IPresentation* presentation)
    : CDlgAppBase(context, IDD, parent), m_pPresentation(presentation), m_mode(mode)
{
    // The watch is on the whole application because the focus may sit in a child widget of the
    // factor control; OnFocusChanged sorts out the moves that matter.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget* old, QWidget* now) { OnFocusChanged(old, now); });
}

// Its controls give up the focus as they go: the watch ends before.
CDlgCarbConversion::~CDlgCarbConversion() { disconnect(m_focusWatch); }

int CDlgCarbConversion::DoModal()
{
    // -1 means the controls could not be made, as distinct from IDOK and IDCANCEL.
    if (!OnInitDialog()) return -1;
    return platform::ui::RunModal(*this);
}

std::string CDlgCarbConversion::String(std::uint32_t id) const
{
    return patient_dialogs::ResourceString(m_pAppContext->hResources, id);
}

bool CDlgCarbConversion::OnInitDialog()
{
    // An existing OK button shows that the layout was built by an earlier run. A second DoModal on
    // the same object then only reloads the values.
    if (!patient_dialogs::Site(this, IDC_OK) && !BuildLayout()) return false;
    setWindowTitle(QString::fromStdString(String(m_mode == kEditUnit ? IDS_EDIT_UNIT : IDS_NEW_UNIT)));
    try {
        LoadControls();
    } catch (const platform::com::ComError& error) {
        // The fields stay as far as they were filled.
        LogError(error.Code(), kInitContext, m_pAppContext->hErrorModule);
    }
    // At the size of its layout now, so that when shown it centres itself
    // over its owner's window by that size and stays wholly on the screen.
    adjustSize();
    patient_dialogs::FocusControl(this, IDC_NAME);
    return true;
}

bool CDlgCarbConversion::BuildLayout()
{
    using namespace patient_dialogs;
    const platform::locale::MessageTable* log = m_pAppContext->hErrorModule;
    auto* grid = new QGridLayout;
    const struct {
        int id;
        int chars;
        int width;
    } fields[] = {{IDC_NAME, kNameChars, 180}, {IDC_ABBREVIATION, kAbbreviationChars, 60}, {IDC_FACTOR, 0, 70}};
    int row = 0;
    for (const auto& field : fields) {
        // A length of 0 marks the factor, which gets a masked edit control in place of a plain
        // text field.
        ControlSite* edit = field.chars ? HostTextEdit(this, field.id, field.chars, kInitContext, log)
                                        : HostControl(this, field.id, PelControlsLib::CLSID_PelMEdit, kInitContext, log);
        if (!edit) {
            // The grid has no owner until addLayout takes it near the end, so each early exit has
            // to delete it.
            delete grid;
            return false;
        }
        edit->setFixedSize(field.width, kEditHeight);
        auto* label = new QLabel(QString::fromStdString(DialogText(unsigned(field.id))), this);
        label->setObjectName("label" + QString::number(field.id));
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1, Qt::AlignLeft);
        ++row;
    }
    ControlSite* factor = Site(this, IDC_FACTOR);
    factor->Driver().Put(PelControlsLib::PelMEditDisp::SpinButton, platform::com::Variant(true));
    // The control turns the up and down keys into spin events too: one step each.
    factor->Events().On(PelControlsLib::PelMEditDisp::ClickSpin, [this](SHORT button) { SpinFactor(button == 0); });
    QVBoxLayout* column = ButtonColumn(
        this,
        {{IDC_OK, [this] { OnOK(); }},
         {IDC_CANCEL, [this] { done(platform::ui::IDCANCEL); }},
         {IDC_HELP, [this] { DisplayHelp(0); }}},
        IDC_HELP, kButtonWidth, [this](int id) { return DialogText(unsigned(id)); }, kInitContext, log);
    if (!column) {
        delete grid;
        return false;
    }
    grid->setRowStretch(row, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addLayout(grid);
    layout->addSpacing(kMargin);
    layout->addLayout(column);
    return true;
}

// Throws a ComError when the presentation is absent or refuses the limits. OnInitDialog catches
// it, so the dialog still opens, with the fields unfilled.
void CDlgCarbConversion::LoadControls()
{
    using namespace patient_dialogs;
    _S_ITEM_DISPLAY_PARAM limits{};
    limits.eItem = ITEM_CARB_CONV_FACTOR;
    if (!m_pPresentation) platform::com::ThrowComError(E_POINTER, "no presentation");
    CheckResult(m_pPresentation->GetItemDisplayParameters(&limits));
    // The limits must be stored before the mask and SetFactor below use them.
    m_minFactor = limits.dMinLimit;
    m_maxFactor = limits.dMaxLimit;
    m_increment = limits.dIncrement;
    // The mask is made from the largest factor with no decimals, so the field takes whole numbers.
    Site(this, IDC_FACTOR)
        ->Driver()
        .Put(PelControlsLib::PelMEditDisp::EditMask,
             platform::com::Variant(COrvEditMask::CreateEditMask(m_maxFactor, 0, COrvEditMask::CHARSET_HASH)));
    // A new unit shows what was typed when it comes again after a refusal.
    if (m_mode == kEditUnit || !m_unit.name.empty()) {
        SetEditText(*Site(this, IDC_NAME), m_unit.name);
        SetEditText(*Site(this, IDC_ABBREVIATION), m_unit.abbr);
        SetFactor(m_unit.factor);
    } else {
        SetEditText(*Site(this, IDC_NAME), {});
        SetEditText(*Site(this, IDC_ABBREVIATION), {});
        // A blank new unit starts at the smallest allowed factor, so the field is valid from the
        // outset.
        SetFactor(m_minFactor);
    }
}

// A control that does not exist reads as empty text.
std::string CDlgCarbConversion::Text(int controlId) const
{
    const ControlSite* edit = patient_dialogs::Site(this, controlId);
    return edit ? patient_dialogs::EditText(*edit) : std::string();
}

void CDlgCarbConversion::SetFactor(double factor)
{
    patient_dialogs::SetEditText(*patient_dialogs::Site(this, IDC_FACTOR),
                                 WholeNumberText(m_pPresentation.Get(), factor));
}

void CDlgCarbConversion::SpinFactor(bool up)
{
    double value = 0;
    // Text that is not a number stays as typed; a spin has no value to start from.
    if (!ReadNumber(m_pPresentation.Get(), Text(IDC_FACTOR), value)) return;
    value += up ? m_increment : -m_increment;
    // With limits 5 to 20 and a step of 1, going up from 20 computes 21 and stays at 20.
    value = std::max(std::min(value, m_maxFactor), m_minFactor);
    // This runs inside a control event, so the error is logged here and does not pass out through
    // the event code.
    try {
        SetFactor(value);
    } catch (const platform::com::ComError& error) {
        LogError(error.Code(), "_com_error in CDlgCarbConversion::SpinFactor", m_pAppContext->hErrorModule);
    }
}

// Pulls a typed number into range as the user leaves the field: with limits 5 to 20, 50 becomes 20
// and 2 becomes 5. Text that cannot be read is left alone for ValidateFactor to refuse.
void CDlgCarbConversion::OnFactorLeft()
{
    double value = 0;
    if (!ReadNumber(m_pPresentation.Get(), Text(IDC_FACTOR), value)) return;
    // Zero goes to the minimum even if the limits themselves would admit it.
    if (value == 0) value = m_minFactor;
    value = std::max(std::min(value, m_maxFactor), m_minFactor);
    try {
        SetFactor(value);
    } catch (const platform::com::ComError& error) {
        LogError(error.Code(), "_com_error in CDlgCarbConversion::OnFactorLeft", m_pAppContext->hErrorModule);
    }
}

// The control and its descendants count as one, since the focus can rest on an inner widget. A
// null widget, as when the application loses the focus, is outside.
bool CDlgCarbConversion::InFactor(const QWidget* widget) const
{
    const ControlSite* factor = patient_dialogs::Site(this, IDC_FACTOR);
    return widget && factor && (widget == factor || factor->isAncestorOf(widget));
}

void CDlgCarbConversion::OnFocusChanged(QWidget* old, QWidget* now)
{
    // Moves between parts of the factor control are not a departure, so the text is not rewritten
    // while the user is still in it.
    if (InFactor(old) && !InFactor(now)) OnFactorLeft();
}

// The focus is set after the message closes, so the user lands in the field to be filled.
void CDlgCarbConversion::TellRequired(std::uint32_t fieldName, int controlId)
{
    CDlgOrvValidate(this).DoModal(MSG_FIELD_REQUIRED, true, {String(fieldName)});
    patient_dialogs::FocusControl(this, controlId);
}

bool CDlgCarbConversion::ValidateName()
{
    if (!Blank(Text(IDC_NAME))) return true;
    TellRequired(IDS_NAME, IDC_NAME);
    return false;
}

bool CDlgCarbConversion::ValidateAbbreviation()
{
    if (!Blank(Text(IDC_ABBREVIATION))) return true;
    TellRequired(IDS_ABBREVIATION, IDC_ABBREVIATION);
    return false;
}

// Writes factor only on success. Unlike OnFactorLeft it corrects nothing, so a number still out of
// range when OK is chosen is refused and not silently changed.
bool CDlgCarbConversion::ValidateFactor(double& factor)
{
    double value = 0;
    if (ReadNumber(m_pPresentation.Get(), Text(IDC_FACTOR), value) && value >= m_minFactor && value <= m_maxFactor) {
        factor = value;
        return true;
    }
    // If the limits cannot be turned into text the inserts stay empty, and the refusal is still
    // shown.
    std::vector<std::string> inserts;
    try {
        inserts = {WholeNumberText(m_pPresentation.Get(), m_minFactor),
                   WholeNumberText(m_pPresentation.Get(), m_maxFactor), String(IDS_FACTOR)};
    } catch (const platform::com::ComError& error) {
        LogError(error.Code(), "_com_error in CDlgCarbConversion::ValidateFactor", m_pAppContext->hErrorModule);
    }
    CDlgOrvValidate(this).DoModal(MSG_VALUE_OUT_OF_RANGE, true, inserts);
    patient_dialogs::FocusControl(this, IDC_FACTOR);
    return false;
}

// Each field is stored as soon as it passes. When a later one is refused, the earlier ones are
// already in m_unit, but the dialog stays open and the next OK writes them again.
void CDlgCarbConversion::OnOK()
{
    if (!ValidateName()) return;
    m_unit.name = Text(IDC_NAME);
    if (!ValidateAbbreviation()) return;
    m_unit.abbr = Text(IDC_ABBREVIATION);
    double factor = 0;
    if (!ValidateFactor(factor)) return;
    m_unit.factor = factor;
    // Only a new unit is marked as custom; an edited one keeps its unit and kind.
    if (m_mode == kNewUnit) {
        m_unit.unit = UNIT_NONE;
        m_unit.kind = CARB_CUSTOM;
    }
    done(platform::ui::IDOK);
}

// Qt sends Escape and the window's close button here, so they end the dialog with the same result
// as Cancel.
void CDlgCarbConversion::reject() { done(platform::ui::IDCANCEL); }
