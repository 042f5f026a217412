/*
 * Reads the patient's record once into m_read, shows five of its values for editing and, on OK,
 * builds a new record from m_read and the fields and hands it to the patient. A date that fails
 * the check or a record the patient refuses ends in ShowRefusal, and the dialog stays open for
 * another try. The fields are looked up by control id in m_fields, so the constructor has to add
 * all five before OK can be handled.
 */
#include "app/standin/CDlgPatientIdentity.h"

#include "VelUtilities/COrvMessageText.h"
#include "platform/com/Bstr.h"
#include "platform/locale/SatelliteBundle.h"
#include "platform/sys/Clock.h"
#include "platform/sys/OleDate.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

using VELMETAPATIENTLib::_S_PATIENT_INFO_VALIDATION;

namespace {

constexpr std::uint32_t MSG_DATE_INVALID = 0x4F2F002E; // "Date\nPlease enter a valid date."
// These numbers serve three ways: as dialog results, as keys of the buttons' texts and as the
// buttons' object names.
constexpr int IDOK = 1, IDCANCEL = 2;

QString ToQString(BSTR text)
{
    const std::u16string_view view = platform::com::BstrView(text);
    return QString::fromUtf16(view.data(), static_cast<qsizetype>(view.size()));
}

// Detach gives up ownership, so the caller must free the result with SysFreeString or store it in
// a record that does.
BSTR ToBstr(const QString& text)
{
    return platform::com::Bstr(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                   static_cast<std::size_t>(text.size())))
        .Detach();
}

// YYYY-MM-DD; empty for 0, the store's "no date of birth".
QString DateText(DATE date)
{
    SYSTEMTIME time{};
    if (date == 0.0 || !platform::sys::DateToSystemTime(std::floor(date), time)) return {};
    const QChar zero(u'0');
    // Zero padding keeps the text in the shape ParseDate demands: 5 March 1987 becomes 1987-03-05,
    // not 1987-3-5.
    return QStringLiteral("%1-%2-%3")
        .arg(time.wYear, 4, 10, zero)
        .arg(time.wMonth, 2, 10, zero)
        .arg(time.wDay, 2, 10, zero);
}

// The day `text` names (YYYY-MM-DD, years 100 to 9999), 0 for an empty text;
// false for anything else.
bool ParseDate(const QString& text, DATE& date)
{
    if (text.isEmpty()) {
        date = 0.0;
        return true;
    }
    // The anchors and fixed digit counts refuse 1987-3-5 and any trailing text. Each captured part
    // is therefore plain digits, and toUInt below cannot fail.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) return false;
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(match.captured(1).toUInt());
    time.wMonth = static_cast<WORD>(match.captured(2).toUInt());
    time.wDay = static_cast<WORD>(match.captured(3).toUInt());
    // The pattern checks the shape alone; whether the month and day exist is left to this
    // conversion. The time fields are still zero, so the result is a whole day number.
    return SystemTimeToVariantTime(&time, &date) != FALSE;
}

} // namespace

CDlgPatientIdentity::CDlgPatientIdentity(S_APP_CONTEXT* context, VELMETAPATIENTLib::IPatient* patient,
                                         const std::string& caption, QWidget* parent)
    : CDlgAppBase(context, kTemplateId, parent), m_pPatient(patient)
{
    // Must come first: the fields below are filled from m_read. On a failure no control has been
    // made yet.
    CheckResult(m_pPatient->GetPatientInfo(&m_read.Get()));
    setWindowTitle(QString::fromStdString(caption.empty() ? DialogText(kTemplateId) : caption));

    auto* form = new QFormLayout;
    // The order of these calls is the order of the rows on screen.
    AddField(form, IDC_LAST_NAME, m_read->pszLastName);
    AddField(form, IDC_FIRST_NAME, m_read->pszFirstName);
    AddField(form, IDC_MIDDLE_INITIAL, m_read->pszMiddleInitial);
    const bool isNew = m_read->orvyPatientID == 0;
    // A date is no BSTR, so the field is made empty and its text set through the returned pointer.
    AddField(form, IDC_DATE_OF_BIRTH, nullptr)
        ->setText(DateText(isNew ? std::floor(platform::sys::Now()) : m_read->dtDateOfBirth));
    AddField(form, IDC_PATIENT_ID, m_read->pszPatientID);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #c00000"));
    // Room for a refusal and its fields from the start, so showing one moves nothing.
    m_error->setMinimumHeight(2 * m_error->fontMetrics().lineSpacing());

    auto* ok = new QPushButton(QString::fromStdString(DialogText(IDOK)), this);
    ok->setObjectName(QString::number(IDOK));
    auto* cancel = new QPushButton(QString::fromStdString(DialogText(IDCANCEL)), this);
    cancel->setObjectName(QString::number(IDCANCEL));
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    // The form and button layouts were made without a parent; adding them here hands them to the
    // dialog's layout, which then owns them.
    layout->addLayout(form);
    layout->addWidget(m_error);
    layout->addLayout(buttons);
}

QLineEdit* CDlgPatientIdentity::AddField(QFormLayout* form, ControlId id, BSTR value)
{
    auto* field = new QLineEdit(ToQString(value), this);
    field->setObjectName(QString::number(id));
    form->addRow(QString::fromStdString(DialogText(id)), field);
    // BuildRecord and ShowRefusal fetch fields with at(), which throws for an id not entered here.
    m_fields[id] = field;
    return field;
}

void CDlgPatientIdentity::OnOK()
{
    // Each press of OK starts from a new record, so a refused attempt leaves m_read as it was
    // read.
    CPatientInfoHolder record;
    if (!BuildRecord(record.Get())) return;
    const HRESULT hr = m_pPatient->PutPatientInfo(&record.Get());
    if (FAILED(hr)) {
        // Passes the record just refused, so that the validation there judges the same values.
        ShowRefusal(hr, record.Get());
        return;
    }
    done(IDOK);
}

bool CDlgPatientIdentity::BuildRecord(_S_PATIENT_INFO& record)
{
    // Blanks around a text are never part of a name.
    auto text = [this](ControlId id) { return m_fields.at(id)->text().trimmed(); };
    DATE born = 0.0;
    // Both sides are whole days, so today is accepted: at 46000.4 the limit is 46000, and 46001 is
    // refused. An empty field gives 0 and passes.
    if (!ParseDate(text(IDC_DATE_OF_BIRTH), born) || born > std::floor(platform::sys::Now())) {
        // The record is still unfilled here, but MSG_DATE_INVALID has its top bit clear, so FAILED
        // is false and ShowRefusal does not look at it. That is also why the focus is set here.
        ShowRefusal(MSG_DATE_INVALID, record);
        m_fields.at(IDC_DATE_OF_BIRTH)->setFocus();
        return false;
    }
    // Copies everything first, so that values without a field survive; done after the puts, it
    // would overwrite what was typed.
    AssignPatientInfo(record, m_read.Get());
    auto put = [&](BSTR& member, ControlId id) {
        // Frees the copied string before its pointer is replaced, which would otherwise leak it.
        // This relies on the record having its own copies, not m_read's pointers.
        SysFreeString(member);
        member = ToBstr(text(id));
    };
    put(record.pszLastName, IDC_LAST_NAME);
    put(record.pszFirstName, IDC_FIRST_NAME);
    put(record.pszMiddleInitial, IDC_MIDDLE_INITIAL);
    put(record.pszPatientID, IDC_PATIENT_ID);
    record.dtDateOfBirth = born;
    return true;
}

void CDlgPatientIdentity::ShowRefusal(HRESULT code, const _S_PATIENT_INFO& record)
{
    const auto code32 = static_cast<std::uint32_t>(code);
    const platform::locale::SatelliteBundle* module = m_pAppContext->hErrorModule;
    std::string text;
    std::string title;
    // The upper 16 bits tell a message from a result code: 0x4F2F002E matches and yields a title
    // and a body, of which the body is shown; 0x80070005 does not and is looked up as a single
    // line.
    if ((code32 & 0xFFFF0000u) == 0x4F2F0000u) {
        COrvMessageText::GetDialogText(module, code32, {}, title, text);
    } else if (module) {
        text = module->FindMessage(code32).value_or(std::string());
    }
    // Reached with no text when the code is unknown or, for a result code, when there is no
    // module. The hex form takes 10 characters and the terminator, within the 16.
    if (text.empty()) {
        char number[16];
        std::snprintf(number, sizeof number, "0x%08X", code32);
        text = number;
    }
    if (FAILED(code)) {
        // The store marks the fields it refuses; name them by their labels.
        _S_PATIENT_INFO_VALIDATION valid{};
        // Only the marks are wanted: the refusal itself is already known.
        (void)m_pPatient->Validate(const_cast<_S_PATIENT_INFO*>(&record), &valid);
        // Pairs each mark with its field, in the order of the rows on screen, so that the first
        // hit is the topmost refused field.
        const std::pair<VELMETAPATIENTLib::_E_VALIDATION _S_PATIENT_INFO_VALIDATION::*, ControlId> marks[] = {
            {&_S_PATIENT_INFO_VALIDATION::pszLastName, IDC_LAST_NAME},
            {&_S_PATIENT_INFO_VALIDATION::pszFirstName, IDC_FIRST_NAME},
            {&_S_PATIENT_INFO_VALIDATION::pszMiddleInitial, IDC_MIDDLE_INITIAL},
            {&_S_PATIENT_INFO_VALIDATION::dtDateOfBirth, IDC_DATE_OF_BIRTH},
            {&_S_PATIENT_INFO_VALIDATION::pszPatientID, IDC_PATIENT_ID},
        };
        std::string fields;
        for (const auto& [member, id] : marks) {
            if (valid.*member == VELMETAPATIENTLib::DATA_VALID) continue;
            // The list is empty just until the first refused field is added, so that one gets the
            // focus and later ones get a comma before them.
            if (fields.empty()) m_fields.at(id)->setFocus();
            fields += (fields.empty() ? "" : ", ") + DialogText(id);
        }
        // When the store marks nothing, the refusal's text stands alone.
        if (!fields.empty()) text += "\n" + fields;
    }
    m_error->setText(QString::fromStdString(text));
    adjustSize(); // a longer text wraps onto more lines
}
