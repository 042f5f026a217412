/*
 * Edits the start times of a patient's time blocks and marks each weekday as a workday or a day
 * off. The blocks form a circle around the day, so only starts are typed and stored; each end is
 * derived as one minute before the next start and refreshed through the edit's Change event.
 * LoadControls fills the controls from the patient object, and BlocksFromControls and
 * WorkdaysFromControls read them back for applying, copying and validating. ValidatePage has to
 * come before ApplyToPatient, because an unreadable start is turned into midnight when the
 * controls are read.
 */
#include "app/patient/CDlgPatientTimeBlocks.h"

#include "app/patient/src/CDlgFieldValidate.h"
#include "app/patient/src/DialogControls.h"
#include "app/patient/src/QueryIfAny.h"
#include "VelUtilities/CDlgOrvValidate.h"
#include "VelUtilities/CLocaleDateTime.h"
#include "VelUtilities/CStrTimeBlock.h"
#include "VelUtilities/PelControls.h"
#include "common/errorlog/ErrorLog.h"
#include "data/common/MptErrors.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/locale/Locale.h"
#include "platform/locale/TimeText.h"
#include "platform/ui/ControlSite.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

using VELMETAPATIENTLib::_S_TIME_BLOCK;
using VELMETAPATIENTLib::_S_TIME_BLOCK_VALIDATION;
using VELMETAPATIENTLib::_S_WORKDAYS;
using VELMETAPATIENTLib::ITimeBlocks;
using VELMETAPATIENTLib::IWorkdays;
using platform::com::Variant;
using platform::ui::ControlSite;

namespace {

constexpr const char* kInitContext = "_com_error in CDlgPatientTimeBlocks::OnInitDialog";
constexpr const char* kApplyContext = "_com_error in CDlgPatientTimeBlocks::ApplyToPatient";
constexpr const char* kCopyContext = "_com_error in CDlgPatientTimeBlocks::CopyToPatient";
constexpr const char* kValidateContext = "_com_error in CDlgPatientTimeBlocks::ValidatePage";
constexpr int kTimeLength = 22; // the longest time text a picture gives
constexpr int kMinutesPerDay = 24 * 60;
constexpr int kControlHeight = 22;

// The workday flags of _S_WORKDAYS, Monday to Sunday as the page shows them.
constexpr std::int32_t _S_WORKDAYS::*kDayFields[CDlgPatientTimeBlocks::kDays] = {
    &_S_WORKDAYS::bMonday, &_S_WORKDAYS::bTuesday,  &_S_WORKDAYS::bWednesday, &_S_WORKDAYS::bThursday,
    &_S_WORKDAYS::bFriday, &_S_WORKDAYS::bSaturday, &_S_WORKDAYS::bSunday};

// A time of day as the whole minutes after midnight it shows, within the
// day: seconds are dropped as the time texts drop them.
int MinuteOfDay(double time)
{
    // Times are fractions of a day, so 07:30:45 is 450.75 minutes and gives 450. The small
    // addition keeps a whole minute whose fraction came out slightly low, such as 419.9999999, at
    // 420 and not 419.
    const long minutes = long(std::floor(time * kMinutesPerDay + 1e-6));
    // The remainder is taken twice because % keeps the sign in C++: -1 becomes 1439, and 1500
    // becomes 60.
    return int(((minutes % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay);
}

// The inverse of MinuteOfDay for whole minutes: 450 gives 0.3125, which is 07:30.
double TimeOfMinute(int minute) { return double(minute) / kMinutesPerDay; }

// The blocks of a patient object in block order; a failing read raises its COM error.
std::vector<_S_TIME_BLOCK> ReadBlocks(ITimeBlocks* store)
{
    if (!store) platform::com::ThrowComError(E_NOINTERFACE);
    _S_TIME_BLOCK* records = nullptr;
    std::int16_t count = 0;
    const HRESULT hr = store->GetTimeBlocks(&records, &count);
    std::vector<_S_TIME_BLOCK> blocks;
    if (records) {
        // A negative count is treated as no records, since it would make an invalid range.
        blocks.assign(records, records + std::max<std::int16_t>(count, 0));
        // The array belongs to this function once the call returns, so it is freed before the
        // result is checked; an exception from CheckResult would otherwise leak it.
        CoTaskMemFree(records);
    }
    CheckResult(hr);
    return blocks;
}

_S_WORKDAYS ReadWorkdays(IWorkdays* store)
{
    _S_WORKDAYS days{};
    CheckResult(store ? store->GetWorkdays(&days) : E_NOINTERFACE);
    return days;
}

// Stores the blocks, then the workdays; the first failure raises its COM error.
void Put(ITimeBlocks* blocks, IWorkdays* workdays, std::vector<_S_TIME_BLOCK> records, _S_WORKDAYS days)
{
    // The stores receive pointers into this function's own copies, so the caller's records are not
    // exposed to them. A missing interface counts as a failure, like a failing call.
    CheckResult(blocks ? blocks->PutTimeBlocks(records.data(), std::int16_t(records.size())) : E_NOINTERFACE);
    CheckResult(workdays ? workdays->PutWorkdays(&days) : E_NOINTERFACE);
}

bool Checked(const ControlSite& radio)
{
    const Variant checked = radio.Driver().Get(PelControlsLib::PelRadioDisp::Checked);
    // A VT_BOOL holds -1 for true, so it is compared with VARIANT_FALSE and not with 1; other
    // types are read as an integer.
    return checked.vt == VT_BOOL ? checked.boolVal != VARIANT_FALSE : checked.lVal != 0;
}

} // namespace

CDlgPatientTimeBlocks::CDlgPatientTimeBlocks(S_APP_CONTEXT* context, IUnknown* patient)
    : COrvPropertyPage(IDD, context ? context->hPalette : nullptr, context ? context->lcid : 0), m_pAppContext(context)
{
    // The base class is built before this test, so its arguments have to cope with a null context
    // themselves.
    if (!context) platform::com::ThrowComError(E_POINTER);
    m_pTimeBlocks = patient_dialogs::QueryIfAny<ITimeBlocks>(patient);
    m_pWorkdays = patient_dialogs::QueryIfAny<IWorkdays>(patient);
    patient_dialogs::SetPageCaption(this, context->hResources, IDD);
}

CDlgPatientTimeBlocks::~CDlgPatientTimeBlocks() = default;

bool CDlgPatientTimeBlocks::OnInitDialog()
{
    // Looking for one start edit tells whether the layout exists, so a second call only reloads
    // the values.
    if (!patient_dialogs::Site(this, IDC_NIGHT_START) && !BuildLayout()) return false;
    try {
        LoadControls();
    } catch (const platform::com::ComError& error) {
        LogError(error.Code(), kInitContext, m_pAppContext->hErrorModule);
    }
    // Reached after a failed load as well, because that error is caught and logged above. From
    // here on the controls, not the patient object, are the source for applying and copying.
    m_bInitialized = true;
    return true;
}

bool CDlgPatientTimeBlocks::BuildLayout()
{
    using namespace patient_dialogs;
    const platform::locale::MessageTable* log = m_pAppContext->hErrorModule;
    const std::map<std::uint32_t, std::string> texts = DialogTexts(m_pAppContext->hResources, IDD);
    auto text = [&texts](int id) {
        const auto it = texts.find(unsigned(id));
        return it == texts.end() ? std::string() : it->second;
    };
    auto label = [this](const std::string& caption) { return new QLabel(QString::fromStdString(caption), this); };
    auto* blocks = new QGridLayout;
    blocks->addWidget(label(text(IDC_BLOCKS_LABEL)), 0, 0, 1, 4);
    for (int block = 0; block < kBlocks; ++block) {
        ControlSite* start = HostTextEdit(this, kStartIds[block], kTimeLength, kInitContext, log);
        // The end is hosted only if the start was, so one null test covers both.
        ControlSite* end = start ? HostTextEdit(this, kEndIds[block], kTimeLength, kInitContext, log) : nullptr;
        if (!end) return false;
        start->Driver().Put(PelControlsLib::PelMEditDisp::SpinButton, Variant(true));
        start->Events().On(PelControlsLib::PelMEditDisp::ClickSpin,
                           [this, block](SHORT button) { Step(block, button == 0); });
        // The end before this block follows the start as it is typed.
        start->Events().On(PelControlsLib::PelMEditDisp::Change, [this, block] { ShowEndBefore(block); });
        // The end is calculated and never read back, so typing into it would have no effect on
        // what is stored.
        end->Driver().Put(PelControlsLib::PelMEditDisp::DisableDirectEntry, Variant(true));
        start->setFixedSize(110, kControlHeight);
        end->setFixedSize(90, kControlHeight);
        blocks->addWidget(label(BlockName(block)), block + 1, 0);
        blocks->addWidget(start, block + 1, 1);
        blocks->addWidget(label(text(kEndIds[block])), block + 1, 2);
        blocks->addWidget(end, block + 1, 3);
    }
    auto* days = new QGridLayout;
    days->addWidget(label(text(IDC_DAYS_LABEL)), 0, 0, 1, 3);
    for (int day = 0; day < kDays; ++day) {
        const int pair[2] = {kWorkdayIds[day], kDayOffIds[day]};
        for (int side = 0; side < 2; ++side) {
            ControlSite* radio = HostControl(this, pair[side], PelControlsLib::CLSID_PelRadio, kInitContext, log);
            if (!radio) return false;
            // Each day's two buttons form a group of their own.
            radio->Driver().Put(PelControlsLib::PelRadioDisp::GroupId, Variant(SHORT(day + 1)));
            radio->Driver().Put(PelControlsLib::PelStockDisp::Caption, Variant(text(pair[side])));
            radio->setFixedSize(120, kControlHeight);
            days->addWidget(radio, day + 1, side + 1);
        }
        // Items 1 to 7 run from Monday to Sunday, in step with kDayFields; the names come in the
        // program's language.
        days->addWidget(label(platform::locale::GetLocaleInfo(m_pAppContext->lcid, platform::locale::DayNameItem(day + 1))),
                        day + 1, 0);
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    auto column = [](QLayout* inner) {
        auto* box = new QVBoxLayout;
        box->addLayout(inner);
        box->addStretch();
        return box;
    };
    layout->addLayout(column(blocks));
    layout->addSpacing(24);
    layout->addLayout(column(days));
    layout->addStretch();
    return true;
}

void CDlgPatientTimeBlocks::LoadControls()
{
    using patient_dialogs::Site;
    // Both reads come before the controls are touched, so if either fails the page keeps what it
    // showed.
    const std::vector<_S_TIME_BLOCK> blocks = ReadBlocks(m_pTimeBlocks.Get());
    const _S_WORKDAYS days = ReadWorkdays(m_pWorkdays.Get());
    for (const _S_TIME_BLOCK& record : blocks) {
        // Stored block numbers start at 1 and the control arrays at 0, so record 3 fills index 2.
        // Numbers outside the known blocks are skipped, as they have no edit to go to.
        const int block = int(record.eTimeBlk) - 1;
        if (block < 0 || block >= kBlocks) continue;
        // Setting the start brings the end before it up to date.
        patient_dialogs::SetEditText(*Site(this, kStartIds[block]), TimeText(record.dtStartTime));
    }
    for (int day = 0; day < kDays; ++day) {
        // Both buttons of the pair are set explicitly, so the page shows the right choice whatever
        // it showed before.
        const bool workday = days.*kDayFields[day] != 0;
        Site(this, kWorkdayIds[day])->Driver().Put(PelControlsLib::PelRadioDisp::Checked, Variant(workday));
        Site(this, kDayOffIds[day])->Driver().Put(PelControlsLib::PelRadioDisp::Checked, Variant(!workday));
    }
}

std::string CDlgPatientTimeBlocks::BlockName(int block)
{
    // The zeroed buffer yields an empty name if the call writes nothing.
    char name[102] = {};
    CStrTimeBlock::GetTimeBlockName(block + 1, name, sizeof name);
    return name;
}

void CDlgPatientTimeBlocks::RefuseStart(int block)
{
    // The message is modal, so the focus is set after it closes and the user lands in the edit
    // that needs correcting.
    CDlgFieldValidate(this, BlockName(block)).DoModal(MSG_TIME_INVALID, false);
    patient_dialogs::FocusControl(this, kStartIds[block]);
}

std::string CDlgPatientTimeBlocks::TimeText(double time) const
{
    // The user's own picture, the program language's names.
    return CLocaleDateTime(platform::locale::LOCALE_USER_DEFAULT, m_pAppContext->lcid).Format(time, "%g");
}

std::optional<double> CDlgPatientTimeBlocks::StartOf(int block) const
{
    const ControlSite* start = patient_dialogs::Site(this, kStartIds[block]);
    if (!start) return std::nullopt;
    // An empty result means that the edit is missing or its text is not a time. Callers must tell
    // this apart from midnight, which is a valid 0.0.
    return platform::locale::ReadTypedTime(patient_dialogs::EditText(*start), m_pAppContext->lcid);
}

void CDlgPatientTimeBlocks::ShowEndBefore(int nextBlock)
{
    // The block before the first is the last: with eight blocks, index 0 gives (0 + 7) % 8 = 7.
    const int block = (nextBlock + kBlocks - 1) % kBlocks;
    const ControlSite* end = patient_dialogs::Site(this, kEndIds[block]);
    if (!end) return;
    // A start that reads as no time has no end before it.
    const std::optional<double> start = StartOf(nextBlock);
    // One minute is taken off around the clock by adding 1439: a start at 06:00 gives 05:59, and a
    // start at 00:00 gives 23:59.
    patient_dialogs::SetEditText(*end, start ? TimeText(TimeOfMinute((MinuteOfDay(*start) + kMinutesPerDay - 1) %
                                                                      kMinutesPerDay))
                                             : std::string());
}

void CDlgPatientTimeBlocks::Step(int block, bool up)
{
    // Also ignores a block whose edit does not exist, because StepFrom dereferences the edit
    // without a test.
    if (block < 0 || block >= kBlocks || !patient_dialogs::Site(this, kStartIds[block])) return;
    // A start that reads as no time has nothing to step from: it is refused
    // and stays as typed for the user to mend.
    if (!StartOf(block)) {
        RefuseStart(block);
        return;
    }
    StepFrom(block, up, 0);
}

void CDlgPatientTimeBlocks::StepFrom(int block, bool up, int depth)
{
    // Step took only a start that reads as a time; a neighbour reached
    // shows the time this step wrote.
    const int from = MinuteOfDay(StartOf(block).value_or(0.0));
    // Adding a whole day before the remainder keeps a downward step from going negative: with a
    // step of 30, 00:10 gives 10 - 30 + 1440 = 1420, which is 23:40.
    const int to = (from + (up ? kStepMinutes : -kStepMinutes) + kMinutesPerDay) % kMinutesPerDay;
    const std::string text = TimeText(TimeOfMinute(to));
    // Writing the start raises Change, so the end of the block before it follows without further
    // code here.
    patient_dialogs::SetEditText(*patient_dialogs::Site(this, kStartIds[block]), text);
    // The start it reached moves on; the circle holds eight blocks at most.
    const int neighbour = (block + (up ? 1 : kBlocks - 1)) % kBlocks;
    // Starts are compared as shown, so two blocks collide when their texts are equal. With a step
    // of 30 and starts at 06:00 and 06:30, stepping the first up gives 06:30, and the second moves
    // on to 07:00. The depth limit lets each block move at most once, so the recursion ends even
    // if every start collides.
    if (depth + 1 < kBlocks &&
        patient_dialogs::EditText(*patient_dialogs::Site(this, kStartIds[neighbour])) == text)
        StepFrom(neighbour, up, depth + 1);
}

std::vector<_S_TIME_BLOCK> CDlgPatientTimeBlocks::BlocksFromControls() const
{
    std::vector<_S_TIME_BLOCK> records(kBlocks);
    for (int block = 0; block < kBlocks; ++block) {
        records[std::size_t(block)].eTimeBlk = VELORVIADATALib::_E_TIME_BLOCK(block + 1);
        // The start passes through whole minutes, so seconds are not stored. The fallback to
        // midnight is for an unreadable start, which ValidatePage refuses beforehand.
        records[std::size_t(block)].dtStartTime = TimeOfMinute(MinuteOfDay(StartOf(block).value_or(0.0)));
    }
    return records;
}

_S_WORKDAYS CDlgPatientTimeBlocks::WorkdaysFromControls() const
{
    _S_WORKDAYS days{};
    // Only the workday button is read; the day-off button of the pair is its opposite and needs no
    // check.
    for (int day = 0; day < kDays; ++day)
        days.*kDayFields[day] = Checked(*patient_dialogs::Site(this, kWorkdayIds[day])) ? 1 : 0;
    return days;
}

void CDlgPatientTimeBlocks::ApplyToPatient()
{
    // A page that was never opened has nothing to store, and reading its missing controls would
    // fail.
    if (!m_bInitialized) return;
    try {
        Put(m_pTimeBlocks.Get(), m_pWorkdays.Get(), BlocksFromControls(), WorkdaysFromControls());
    } catch (const platform::com::ComError& error) {
        LogError(error.Code(), kApplyContext, m_pAppContext->hErrorModule);
        // Thrown on after logging so that the caller knows the page was not fully stored.
        throw;
    }
}

void CDlgPatientTimeBlocks::CopyToPatient(platform::com::ComPtr<IUnknown> patient)
{
    try {
        // An opened page copies what its controls show, applied or not; an unopened one copies
        // what its own patient object holds.
        const std::vector<_S_TIME_BLOCK> blocks = m_bInitialized ? BlocksFromControls()
                                                                 : ReadBlocks(m_pTimeBlocks.Get());
        const _S_WORKDAYS days = m_bInitialized ? WorkdaysFromControls() : ReadWorkdays(m_pWorkdays.Get());
        auto otherBlocks = patient_dialogs::QueryIfAny<ITimeBlocks>(patient.Get());
        auto otherDays = patient_dialogs::QueryIfAny<IWorkdays>(patient.Get());
        // The receiving patient must offer both interfaces; with only one of them nothing is
        // copied, so blocks never arrive without their workdays.
        if (otherBlocks && otherDays) Put(otherBlocks.Get(), otherDays.Get(), blocks, days);
    } catch (const platform::com::ComError& error) {
        LogError(error.Code(), kCopyContext, m_pAppContext->hErrorModule);
    }
}

int CDlgPatientTimeBlocks::ValidatePage()
{
    // A start that reads as no time would be stored as midnight.
    for (int block = 0; block < kBlocks; ++block)
        if (!StartOf(block)) {
            RefuseStart(block);
            return E_MPT_INVALID_DATA;
        }
    // Every start is known to be readable here, so no midnight in these records is a substitute.
    std::vector<_S_TIME_BLOCK> records = BlocksFromControls();
    std::vector<_S_TIME_BLOCK_VALIDATION> validation(records.size());
    const HRESULT hr = m_pTimeBlocks ? m_pTimeBlocks->ValidateTimeBlocks(records.data(), validation.data(),
                                                                         std::int16_t(records.size()))
                                     : E_NOINTERFACE;
    if (SUCCEEDED(hr)) return 0;
    // Invalid data gets a message and focus, while other failures are only logged. Both return the
    // negative code, which tells the caller that the page did not pass.
    if (hr == E_MPT_INVALID_DATA) {
        CDlgOrvValidate(this).DoModal(MSG_TIME_INVALID, false);
        patient_dialogs::FocusControl(this, IDC_NIGHT_START);
    } else {
        LogError(hr, kValidateContext, m_pAppContext->hErrorModule);
    }
    return hr;
}
