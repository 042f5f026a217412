/*
 * Property page for a meter's general settings: language, date, time and decimal formats,
 * backlight, beeper and insulin increment. The members m_language and m_options are the centre:
 * loading fills them from the patient and replaces unknown values by defaults, LoadControls and
 * ReadControls carry them to and from the radio buttons, and Store and SendToMeter write them out.
 * Saving does not look at the controls, so ReadControls, which Validate calls, has to run first.
 * Static tables describe the radio groups and drive both the layout and the reading. SendToMeter
 * also needs the lists that PrepareSend has collected.
 */
#include "app/meter/CDlgMeterGenProps.h"

#include "app/shell/views/RecordUtilities.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/CPelRadio.h"
#include "VelUtilities/CPelText.h"
#include "common/errorlog/ErrorLog.h"
#include "data/common/MptErrors.h"
#include "platform/com/Activation.h"
#include "platform/com/ComError.h"
#include "platform/locale/Locale.h"
#include "platform/sys/Clock.h"

#include <cstring>

using namespace VELMETAPATIENTLib;
using G = CDlgMeterGenProps;

namespace {

// One radio group: its label and its radios in the order they are read (the
// first checked one gives the value), each with the value it stands for.
struct Radio {
    // Serves three purposes: the control's id, the key of its caption in the dialog texts, and,
    // written as a decimal number, the object name by which RadioOf finds it.
    int id;
    std::int32_t value;
};
struct RadioGroup {
    unsigned labelId;
    std::vector<Radio> radios;
};

const RadioGroup kLanguage{1201,
                           {{G::IDC_GERMAN, MTRLANG_GERMAN},
                            {G::IDC_ENGLISH, MTRLANG_ENGLISH},
                            {G::IDC_FRENCH, MTRLANG_FRENCH},
                            {G::IDC_SPANISH, MTRLANG_SPANISH},
                            {G::IDC_ITALIAN, MTRLANG_ITALIAN},
                            {G::IDC_DUTCH, MTRLANG_DUTCH},
                            {G::IDC_SWEDISH, MTRLANG_SWEDISH}}};
const RadioGroup kDateFormat{1202, {{G::IDC_DATE_EURO, DATFMT_EURO}, {G::IDC_DATE_US, DATFMT_US}}};
const RadioGroup kTimeFormat{1203, {{G::IDC_TIME_12, TIMFMT_12HR}, {G::IDC_TIME_24, TIMFMT_24HR}}};
const RadioGroup kDecimal{1204, {{G::IDC_DECIMAL_COMMA, DECFMT_COMMA}, {G::IDC_DECIMAL_PERIOD, DECFMT_PERIOD}}};
const RadioGroup kBacklight{1205, {{G::IDC_BACKLIGHT_ON, 1}, {G::IDC_BACKLIGHT_OFF, 0}}};
const RadioGroup kBeeper{1206, {{G::IDC_BEEPER_ON, 1}, {G::IDC_BEEPER_OFF, 0}}};
const RadioGroup kIncrement{1207,
                            {{G::IDC_INCREMENT_HALF, INSINC_HALF_UNIT},
                             {G::IDC_INCREMENT_TENTH, INSINC_TENTH_UNIT},
                             {G::IDC_INCREMENT_WHOLE, INSINC_WHOLE_UNIT}}};

// Where each group sits on the page (column, top) and whether the reduced
// page shows it too.
struct GroupPlace {
    // Points to one of the constant groups above, which are never copied.
    const RadioGroup* group;
    int column;
    int top;
    bool reduced;
};
// The groups of the reduced page must stay in columns 0 and 1, because BuildControls reserves just
// two columns of width for it. The order here also sets the group numbers.
const GroupPlace kPlaces[] = {
    {&kLanguage, 0, 10, true},   {&kDateFormat, 1, 10, true}, {&kTimeFormat, 1, 90, true},
    {&kDecimal, 2, 10, false},   {&kBacklight, 2, 90, false}, {&kBeeper, 3, 10, false},
    {&kIncrement, 3, 90, false},
};

// A radio is indented by 8 and 150 wide, so it ends 12 pixels before the next column at 170. Rows
// follow every 22 pixels: the seven languages start at 10 and end at 186 with their label, inside
// the page height of 200.
constexpr int kRadioWidth = 150, kRadioHeight = 20, kColumnWidth = 170, kLabelHeight = 20;

// The meter language for the program's language; none for the others.
_E_METER_LANGUAGE LanguageOfLocale(std::uint32_t lcid)
{
    // The whole locale id is compared, not just its language part: 1031, German for Germany, is
    // matched, while 3079, German for Austria, gives MTRLANG_NONE.
    switch (lcid) {
    case 1031: return MTRLANG_GERMAN;
    case 1033: return MTRLANG_ENGLISH;
    case 1034: return MTRLANG_SPANISH;
    case 1036: return MTRLANG_FRENCH;
    case 1040: return MTRLANG_ITALIAN;
    case 1043: return MTRLANG_DUTCH;
    case 1053: return MTRLANG_SWEDISH;
    default: return MTRLANG_NONE;
    }
}

// Asks the user's own locale. The language default, by contrast, comes from the program's lcid, so
// the two can differ.
std::string UserLocaleItem(platform::locale::LocaleItem item)
{
    return platform::locale::GetLocaleInfo(platform::locale::UserDefaultLocale(), item);
}

} // namespace

CDlgMeterGenProps::CDlgMeterGenProps(S_APP_CONTEXT* context, unsigned templateId)
    : CMeterSetupPage(context, templateId)
{
}

CDlgMeterGenProps::~CDlgMeterGenProps() = default;

// Keeps the setup interface, which Validate, PrepareSend and SaveToPatient later rely on. If the
// controls are not built yet, only the members are filled.
void CDlgMeterGenProps::LoadFromPatient(IUnknown* patient)
{
    m_pMeterSetup = Require<IMeterSetup>(patient);
    platform::com::CheckHr(m_pMeterSetup->GetMeterLanguage(&m_language));
    platform::com::CheckHr(m_pMeterSetup->GetMeterOptions(&m_options));
    // Defaults change the members alone; the patient gets them when the page is stored.
    ApplyDefaults();
    if (IsBuilt()) LoadControls();
}

// Replaces only values that are still unknown, so a stored setting wins over the locale.
void CDlgMeterGenProps::ApplyDefaults()
{
    using platform::locale::LocaleItem;
    if (m_language == MTRLANG_NONE) m_language = LanguageOfLocale(m_pAppContext->lcid);
    if (m_options.eDateFmt == DATFMT_UNKNOWN) {
        const std::string order = UserLocaleItem(LocaleItem::DateOrder);
        // The locale reports "0" for month-day-year, "1" for day-month-year and "2" for
        // year-month-day; the last is closer to the US form, with the month before the day. Any
        // other answer leaves the format unknown.
        if (order == "0" || order == "2") m_options.eDateFmt = DATFMT_US;
        if (order == "1") m_options.eDateFmt = DATFMT_EURO;
    }
    if (m_options.eTimeFmt == TIMFMT_UNKNOWN) {
        const std::string clock = UserLocaleItem(LocaleItem::Clock24);
        if (clock == "0") m_options.eTimeFmt = TIMFMT_12HR;
        if (clock == "1") m_options.eTimeFmt = TIMFMT_24HR;
    }
    // Unlike the two formats above, this one cannot stay unknown: whatever is not a comma counts
    // as a period.
    if (m_options.eDecimalFmt == DECFMT_UNKNOWN)
        m_options.eDecimalFmt = UserLocaleItem(LocaleItem::DecimalSeparator) == "," ? DECFMT_COMMA : DECFMT_PERIOD;
}

// Writes to the patient loaded last. There is no false result: a page that was never loaded and a
// failing call both throw.
bool CDlgMeterGenProps::SaveToPatient()
{
    if (!m_pMeterSetup) platform::com::ThrowComError(E_POINTER);
    Store(m_pMeterSetup.Get());
    return true;
}

// Writes the current values to a given patient while m_pMeterSetup keeps pointing to the loaded
// one.
void CDlgMeterGenProps::StoreInto(IUnknown* patient) { Store(Require<IMeterSetup>(patient).Get()); }

// The two writes are separate: if the second throws, the language has already been changed.
void CDlgMeterGenProps::Store(IMeterSetup* setup)
{
    platform::com::CheckHr(setup->PutMeterLanguage(m_language));
    platform::com::CheckHr(setup->PutMeterOptions(&m_options));
}

// Creates a label and its radios for each group in kPlaces that the template shows. It stops with
// false at the first control that cannot be made.
bool CDlgMeterGenProps::BuildControls()
{
    const bool full = GetTemplateId() == IDD;
    // Each group gets its own number, which keeps its radios apart from those of its neighbours.
    // Numbers are used up by shown groups only: 1 to 7 on the full page, 1 to 3 on the reduced
    // one.
    short groupId = 1;
    for (const GroupPlace& place : kPlaces) {
        if (!full && !place.reduced) continue;
        const RadioGroup& group = *place.group;
        // Column 2, for example, starts at 10 + 2 * 170 = 350, and its radios at 358.
        const int x = 10 + place.column * kColumnWidth;
        int y = place.top;
        auto* label = MakeControl<CPelText>(group.labelId, QRect(x, y, kRadioWidth, kLabelHeight),
                                            DialogText(group.labelId), false);
        if (!label) return false;
        label->SetBackColor(GetBackColor());
        y += kLabelHeight + 2;
        for (const Radio& radio : group.radios) {
            auto* button = MakeControl<CPelRadio>(unsigned(radio.id), QRect(x + 8, y, kRadioWidth, kRadioHeight),
                                                  DialogText(unsigned(radio.id)));
            if (!button) return false;
            button->SetGroupId(groupId);
            button->SetBackColor(GetBackColor());
            y += kRadioHeight + 2;
        }
        ++groupId;
    }
    // Four columns need 10 + 4 * 170 = 690 pixels, the two of the reduced page 350.
    setMinimumSize(10 + (full ? 4 : 2) * kColumnWidth, 200);
    return true;
}

namespace {

// Null if the page has no such radio, as for the groups left out of the reduced page; the callers
// test for it.
CPelRadio* RadioOf(const QWidget& page, int id) { return page.findChild<CPelRadio*>(QString::number(id)); }

// Gives the value of the first checked radio, or 0 when no radio of the group is found checked.
std::int32_t ReadGroup(const QWidget& page, const RadioGroup& group)
{
    for (const Radio& radio : group.radios)
        if (CPelRadio* button = RadioOf(page, radio.id); button && button->GetChecked()) return radio.value;
    return 0;
}

// Sets every radio of the group it finds, so the old choice is cleared along with setting the new
// one. A value that matches none leaves the group with nothing checked.
void WriteGroup(const QWidget& page, const RadioGroup& group, std::int32_t value)
{
    for (const Radio& radio : group.radios)
        if (CPelRadio* button = RadioOf(page, radio.id)) button->SetChecked(radio.value == value);
}

} // namespace

void CDlgMeterGenProps::LoadControls()
{
    WriteGroup(*this, kLanguage, m_language);
    WriteGroup(*this, kDateFormat, m_options.eDateFmt);
    WriteGroup(*this, kTimeFormat, m_options.eTimeFmt);
    WriteGroup(*this, kDecimal, m_options.eDecimalFmt);
    // The flags are reduced to 1 or 0 because WriteGroup compares for equality: any other nonzero
    // flag would check neither radio.
    WriteGroup(*this, kBacklight, m_options.bBacklightOn ? 1 : 0);
    WriteGroup(*this, kBeeper, m_options.bBeeperOn ? 1 : 0);
    WriteGroup(*this, kIncrement, m_options.eInsulinIncmnt);
}

// Overwrites the language and the option fields named here with what the controls show.
void CDlgMeterGenProps::ReadControls()
{
    m_language = static_cast<_E_METER_LANGUAGE>(ReadGroup(*this, kLanguage));
    m_options.eDateFmt = static_cast<_E_METER_DATE_FMT>(ReadGroup(*this, kDateFormat));
    m_options.eTimeFmt = static_cast<_E_METER_TIME_FMT>(ReadGroup(*this, kTimeFormat));
    m_options.eDecimalFmt = static_cast<_E_METER_DECIMAL_FMT>(ReadGroup(*this, kDecimal));
    // Backlight and beeper are the checked state of their "on" radio.
    const CPelRadio* backlight = RadioOf(*this, IDC_BACKLIGHT_ON);
    const CPelRadio* beeper = RadioOf(*this, IDC_BEEPER_ON);
    m_options.bBacklightOn = backlight && backlight->GetChecked() ? 1 : 0;
    m_options.bBeeperOn = beeper && beeper->GetChecked() ? 1 : 0;
    m_options.eInsulinIncmnt = static_cast<_E_METER_INSULIN_INCMNT>(ReadGroup(*this, kIncrement));
}

// Takes the controls over into the members before checking, so the members hold the new input even
// when it is refused. Refused data gives a message and E_FAIL; other failures are thrown.
HRESULT CDlgMeterGenProps::Validate()
{
    if (!m_pMeterSetup) platform::com::ThrowComError(E_POINTER);
    ReadControls();
    _E_VALIDATION language = DATA_VALID;
    _S_METER_OPTIONS_VALIDATION options{};
    HRESULT hr = m_pMeterSetup->ValidateMeterLanguage(m_language, &language);
    // E_MPT_INVALID_DATA is an answer and not a breakdown, so it bypasses CheckHr. The options are
    // checked only if the language was accepted, and hr then carries their result on to the shared
    // test below.
    if (hr != E_MPT_INVALID_DATA) {
        platform::com::CheckHr(hr);
        hr = m_pMeterSetup->ValidateMeterOptions(&m_options, &options);
    }
    if (hr == E_MPT_INVALID_DATA) {
        WriteErrorLogWithTime(kLogTitle, "An unexpected error was reported.  Please make sure all data is filled in.",
                              platform::sys::GetLocalTime());
        CDlgOrvMessage(this).DoModal(MSG_SETUP_UNEXPECTED_ERROR,
                                     CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_ICON_ERROR);
        return E_FAIL;
    }
    platform::com::CheckHr(hr);
    return S_OK;
}

// Copies the text languages and event ids out of the patient into plain vectors, so that
// SendToMeter needs no access to the patient.
void CDlgMeterGenProps::PrepareSend()
{
    if (!m_pMeterSetup) platform::com::ThrowComError(E_POINTER);
    _E_METER_LANGUAGE* languages = nullptr;
    std::int16_t count = 0;
    const HRESULT hr = m_pMeterSetup->GetMeterTextLanguages(&languages, &count);
    m_textLanguages.clear();
    for (std::int16_t i = 0; languages && i < count; ++i)
        m_textLanguages.push_back(static_cast<VELMETERLib::_E_METER_LANGUAGE>(languages[i]));
    // The array is freed before the result is checked, since CheckHr may throw and would then
    // leave it allocated. A null pointer is allowed here.
    CoTaskMemFree(languages);
    platform::com::CheckHr(hr);

    // The events come from the same patient object, reached through another of its interfaces.
    auto events = Require<IPatientEvents>(m_pMeterSetup.Get());
    VELORVIADATALib::_E_EVENT* ids = nullptr;
    count = 0;
    const HRESULT read = events->GetEvents(&ids, &count);
    m_events.clear();
    for (std::int16_t i = 0; ids && i < count; ++i) m_events.push_back(static_cast<VELMETERLib::_E_EVENT>(ids[i]));
    CoTaskMemFree(ids);
    platform::com::CheckHr(read);
}

// Sends text languages, language and options, in this order, and the events if needed; the first
// failure throws and leaves the rest unsent. Returns the language that was sent.
_E_METER_LANGUAGE CDlgMeterGenProps::SendToMeter(VELMETERLib::ISetup* setup)
{
    using platform::com::CheckHr;
    if (!setup) platform::com::ThrowComError(E_POINTER);
    std::int32_t changed = 0;
    CheckHr(setup->PutTextLanguages(m_textLanguages.data(), static_cast<std::int16_t>(m_textLanguages.size()),
                                    &changed));
    CheckHr(setup->PutLanguage(static_cast<VELMETERLib::_E_METER_LANGUAGE>(m_language)));
    VELMETERLib::_S_METER_OPTIONS options{};
    // Both type libraries declare this structure for themselves, and it is copied byte for byte.
    // The assertion stops the build if the sizes differ; it cannot notice fields in a different
    // order, so a change to one declaration must be made in the other.
    static_assert(sizeof options == sizeof m_options);
    std::memcpy(&options, &m_options, sizeof options);
    CheckHr(setup->PutMeterOptions(&options));
    if (changed) {
        // The meter's event texts follow its text languages: the events go
        // again with no texts of their own.
        std::vector<VELMETERLib::_S_EVENT_TEXTS> texts;
        for (VELMETERLib::_E_EVENT event : m_events) texts.push_back({event, nullptr, nullptr, nullptr, nullptr});
        CheckHr(setup->PutEvents(texts.data(), static_cast<std::int16_t>(texts.size())));
    }
    return m_language;
}
