/*
 * Runs the page that tells whether a patient uses insulin and which insulins fill the numbered
 * places, each with a short abbreviation. LoadControls reads the catalogue and the patient's
 * places; the combos list the catalogue in the order of m_catalogue, so a combo index is also an
 * index into it. Choosing an insulin fills in its abbreviation through OnSelChange, and OnIdlePass
 * keeps the controls enabled to match the choices. Apply, copy and validation read the controls
 * through PlacesFromControls and hand them over as PlaceRecords. ShowValidationError relies on the
 * place number that ValidatePage leaves.
 */
#include "app/patient/CDlgPatientInsulins.h"

#include "app/patient/src/DialogControls.h"
#include "app/patient/src/QueryIfAny.h"
#include "app/shell/views/RecordHolder.h"
#include "VelUtilities/CDlgOrvValidate.h"
#include "VelUtilities/PelControls.h"
#include "common/errorlog/ErrorLog.h"
#include "data/common/MptErrors.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/ui/ControlSite.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace VELORVIADATALib;
using VELMETAPATIENTLib::_S_PATIENT_INSULIN;
using VELMETAPATIENTLib::_S_PATIENT_INSULIN_VALIDATION;
using VELMETAPATIENTLib::IPatientInsulins;
using platform::com::Variant;
using platform::ui::ControlSite;

namespace {

constexpr const char* kInitContext = "_com_error in CDlgPatientInsulins::OnInitDialog";
constexpr const char* kApplyContext = "_com_error in CDlgPatientInsulins::ApplyToPatient";
constexpr const char* kCopyContext = "_com_error in CDlgPatientInsulins::CopyToPatient";
constexpr int kControlHeight = 22;

void FreeInsulinRecord(_S_INSULIN& record)
{
    SysFreeString(record.pszInsName);
    SysFreeString(record.pszInsAbbr);
    // Cleared after freeing, so that freeing the same record twice does no harm.
    record.pszInsName = record.pszInsAbbr = nullptr;
}
using CInsulinArrayHolder = CRecordArrayHolder<_S_INSULIN, FreeInsulinRecord>;
using CPatientInsulinArrayHolder = CRecordArrayHolder<_S_PATIENT_INSULIN, FreePatientInsulin>;

// The records of the places in order (numbered from 1), as the store takes
// them; their strings are freed with the holder.
class PlaceRecords {
public:
    template <class Places>
    explicit PlaceRecords(const Places& places) : records_(places.size())
    {
        for (std::size_t i = 0; i < places.size(); ++i) {
            // The store numbers places from 1: places[0] becomes nInsNumber 1.
            records_[i].nInsNumber = std::int16_t(i + 1);
            records_[i].eInsulin = places[i].id;
            records_[i].pszInsAbbr = platform::com::AllocBstr(places[i].abbreviation);
        }
    }
    ~PlaceRecords()
    {
        for (_S_PATIENT_INSULIN& record : records_) FreePatientInsulin(record);
    }
    // The records own raw strings that the destructor frees; a copy would free them a second time.
    PlaceRecords(const PlaceRecords&) = delete;
    PlaceRecords& operator=(const PlaceRecords&) = delete;
    _S_PATIENT_INSULIN* data() { return records_.data(); }
    std::int16_t size() const { return std::int16_t(records_.size()); }

private:
    std::vector<_S_PATIENT_INSULIN> records_;
};

} // namespace

// As the base class is built before the body runs, the context is tested in the initializer list
// too; the body then throws E_POINTER for a null one. Either data object may lack its interface
// here, but LoadControls throws if one is missing.
CDlgPatientInsulins::CDlgPatientInsulins(S_APP_CONTEXT* context, IUnknown* patient, IUnknown* systemData)
    : COrvPropertyPage(IDD, context ? context->hPalette : nullptr, context ? context->lcid : 0), m_pAppContext(context)
{
    if (!context) platform::com::ThrowComError(E_POINTER);
    m_pPatientInsulins = patient_dialogs::QueryIfAny<IPatientInsulins>(patient);
    m_pInsulins = patient_dialogs::QueryIfAny<IInsulins>(systemData);
    patient_dialogs::SetPageCaption(this, context->hResources, IDD);
}

CDlgPatientInsulins::~CDlgPatientInsulins() = default;

// The check box exists once the layout has been built, so a later call just reloads the data. The
// enabled states are set once by hand before the page counts as initialized.
bool CDlgPatientInsulins::OnInitDialog()
{
    if (!patient_dialogs::Site(this, IDC_USES_INSULIN) && !BuildLayout()) return false;
    LoadControls();
    OnIdlePass();
    m_bInitialized = true;
    return true;
}

bool CDlgPatientInsulins::BuildLayout()
{
    using namespace patient_dialogs;
    const platform::locale::MessageTable* log = m_pAppContext->hErrorModule;
    const std::map<std::uint32_t, std::string> texts = DialogTexts(m_pAppContext->hResources, IDD);
    auto text = [&texts](unsigned id) {
        const auto it = texts.find(id);
        return it == texts.end() ? std::string() : it->second;
    };
    ControlSite* uses = HostControl(this, IDC_USES_INSULIN, PelControlsLib::CLSID_PelCheck, kInitContext, log);
    if (!uses) return false;
    uses->Driver().Put(PelControlsLib::PelStockDisp::Caption, Variant(text(IDC_USES_INSULIN)));
    uses->setFixedHeight(kControlHeight);
    auto* places = new QGridLayout;
    for (int place = 0; place < kPlaces; ++place) {
        ControlSite* combo = HostControl(this, kComboIds[place], PelControlsLib::CLSID_PelCombo, kInitContext, log);
        // The edit is not tried when the combo failed, so the one test below covers both.
        ControlSite* edit = combo ? HostTextEdit(this, kAbbreviationIds[place], kAbbreviationLength, kInitContext, log)
                                  : nullptr;
        if (!edit) return false;
        combo->setFixedSize(220, kControlHeight);
        edit->setFixedSize(70, kControlHeight);
        // The place is captured by value, so each combo reports its own number after the loop has
        // ended.
        combo->Events().On(PelControlsLib::PelComboDisp::SelChange,
                           [this, place](LONG index) { OnSelChange(place, index); });
        auto* name = new QLabel(QString::fromStdString(text(unsigned(kComboIds[place]))), this);
        auto* abbreviation = new QLabel(QString::fromStdString(text(unsigned(kAbbreviationIds[place]))), this);
        places->addWidget(name, place, 0);
        places->addWidget(combo, place, 1);
        places->addWidget(abbreviation, place, 2);
        places->addWidget(edit, place, 3, Qt::AlignLeft);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(uses);
    layout->addLayout(places);
    layout->addStretch();
    return true;
}

// Reads both the catalogue and the patient's places before touching any control, so a failed read
// throws while the page still shows what it had. Then it refills the combos and m_catalogue
// together.
void CDlgPatientInsulins::LoadControls()
{
    using patient_dialogs::Site;
    if (!m_pInsulins || !m_pPatientInsulins) platform::com::ThrowComError(E_POINTER);
    CInsulinArrayHolder catalogue;
    CheckResult(m_pInsulins->GetAllInsulins(catalogue.Receive(), catalogue.ReceiveCount()));
    std::int32_t uses = 0;
    CPatientInsulinArrayHolder stored;
    CheckResult(m_pPatientInsulins->GetInsulinsInfo(&uses, stored.Receive(), stored.ReceiveCount()));
    m_catalogue.clear();
    long none = 0;
    for (int place = 0; place < kPlaces; ++place) Site(this, kComboIds[place])->Driver().Call(PelControlsLib::PelComboDisp::Clear);
    // Each entry goes into m_catalogue and into the combos in the same step. This keeps their
    // positions equal, which SelectedInsulin and OnSelChange depend on.
    for (const _S_INSULIN& entry : catalogue) {
        if (entry.eInsulin == INSULIN_NONE) none = long(m_catalogue.size());
        m_catalogue.push_back(
            {entry.eInsulin, platform::com::BstrToUtf8(entry.pszInsName), platform::com::BstrToUtf8(entry.pszInsAbbr)});
        for (int place = 0; place < kPlaces; ++place)
            Site(this, kComboIds[place])
                ->Driver()
                .Call(PelControlsLib::PelComboDisp::AddItem,
                      {Variant(m_catalogue.back().name), Variant(LONG(entry.eInsulin))});
    }
    // Only a patient with all three places keeps them; any other shows none.
    const bool three = stored.Count() == kPlaces;
    for (int place = 0; place < kPlaces; ++place) {
        Place shown;
        if (three) {
            const _S_PATIENT_INSULIN& record = *(stored.begin() + place);
            shown.id = record.eInsulin;
            CheckResult(m_pInsulins->ConvertOldInsulin(&shown.id)); // an old catalogue id shows as its new one
            shown.abbreviation = platform::com::BstrToUtf8(record.pszInsAbbr);
        }
        // Kept so that OnSelChange can bring back the patient's own abbreviation after the user
        // has switched to another insulin and back.
        m_stored[std::size_t(place)] = shown;
        // An id that is not in the catalogue leaves the combo on the entry for INSULIN_NONE.
        long index = none;
        for (std::size_t i = 0; i < m_catalogue.size(); ++i)
            if (m_catalogue[i].id == shown.id) index = long(i);
        Site(this, kComboIds[place])->Driver().Call(PelControlsLib::PelComboDisp::SelectItem, {Variant(LONG(index))});
        patient_dialogs::SetEditText(*Site(this, kAbbreviationIds[place]), shown.abbreviation);
    }
    Site(this, IDC_USES_INSULIN)->Driver().Put(PelControlsLib::PelCheckDisp::Checked, Variant(uses != 0));
}

// Turns the combo's index into an insulin id. No selection, a result that is not an integer or an
// index past the catalogue all count as INSULIN_NONE.
_E_INSULIN CDlgPatientInsulins::SelectedInsulin(int place) const
{
    const ControlSite* combo = patient_dialogs::Site(this, kComboIds[place]);
    const Variant index = combo->Driver().Call(PelControlsLib::PelComboDisp::GetSelectedIndex);
    if (index.vt != VT_I4 || index.lVal < 0 || std::size_t(index.lVal) >= m_catalogue.size()) return INSULIN_NONE;
    return m_catalogue[std::size_t(index.lVal)].id;
}

bool CDlgPatientInsulins::UsesInsulin() const
{
    const Variant checked =
        patient_dialogs::Site(this, IDC_USES_INSULIN)->Driver().Get(PelControlsLib::PelCheckDisp::Checked);
    // VARIANT_TRUE is -1 and not 1, so the test is against VARIANT_FALSE.
    return checked.vt == VT_BOOL ? checked.boolVal != VARIANT_FALSE : checked.lVal != 0;
}

// Sets the enabled states from the current choices: the check box governs all places, and an
// abbreviation also needs an insulin in its place. It does nothing before the controls exist.
void CDlgPatientInsulins::OnIdlePass()
{
    using patient_dialogs::Site;
    if (!Site(this, IDC_USES_INSULIN)) return;
    const bool uses = UsesInsulin();
    for (int place = 0; place < kPlaces; ++place) {
        patient_dialogs::EnableControl(*Site(this, kComboIds[place]), uses);
        patient_dialogs::EnableControl(*Site(this, kAbbreviationIds[place]), uses && SelectedInsulin(place) != INSULIN_NONE);
    }
}

// Fills the abbreviation for a newly chosen insulin. All stored places are searched, not just this
// one: if the patient's first place holds the insulin with its own abbreviation, choosing it in
// the second place gives that same text.
void CDlgPatientInsulins::OnSelChange(int place, long index)
{
    if (place < 0 || place >= kPlaces || index < 0 || std::size_t(index) >= m_catalogue.size()) return;
    const CatalogueEntry& entry = m_catalogue[std::size_t(index)];
    // A stored place's own abbreviation for this insulin wins over the catalogue's.
    std::string abbreviation = entry.abbreviation;
    for (const Place& stored : m_stored)
        if (stored.id == entry.id && !stored.abbreviation.empty()) {
            abbreviation = stored.abbreviation;
            break;
        }
    ControlSite* edit = patient_dialogs::Site(this, kAbbreviationIds[place]);
    patient_dialogs::SetEditText(*edit, abbreviation);
    patient_dialogs::EnableControl(*edit, entry.id != INSULIN_NONE);
}

// Returns all places in order, including empty and disabled ones, so clearing the check box does
// not drop the insulins already chosen.
std::vector<CDlgPatientInsulins::Place> CDlgPatientInsulins::PlacesFromControls() const
{
    std::vector<Place> places;
    for (int place = 0; place < kPlaces; ++place)
        places.push_back(
            {SelectedInsulin(place), patient_dialogs::EditText(*patient_dialogs::Site(this, kAbbreviationIds[place]))});
    return places;
}

HRESULT CDlgPatientInsulins::Put(IPatientInsulins* target, bool uses, const std::vector<Place>& places)
{
    // The records and their strings must outlive the call below, which gets raw pointers to them.
    PlaceRecords records(places);
    return target->PutInsulinsInfo(uses ? 1 : 0, records.data(), records.size());
}

// Does nothing until the page has been loaded, so unfilled controls cannot overwrite the patient's
// insulins. A failure is logged and then thrown, which tells the caller that the apply failed.
void CDlgPatientInsulins::ApplyToPatient()
{
    if (!m_bInitialized) return;
    const HRESULT hr = m_pPatientInsulins ? Put(m_pPatientInsulins.Get(), UsesInsulin(), PlacesFromControls())
                                          : E_NOINTERFACE;
    if (FAILED(hr)) {
        LogError(hr, kApplyContext, m_pAppContext->hErrorModule);
        platform::com::ThrowComError(hr);
    }
}

// Gives another patient the same insulins. An initialized page sends its current controls, saved
// or not; otherwise the stored records are passed on as read, without the id conversion of
// LoadControls. A target without the insulin interface is skipped, and COM errors are logged but
// not passed on.
void CDlgPatientInsulins::CopyToPatient(platform::com::ComPtr<IUnknown> patient)
{
    try {
        auto other = patient_dialogs::QueryIfAny<IPatientInsulins>(patient.Get());
        if (!other) return;
        if (m_bInitialized) {
            CheckResult(Put(other.Get(), UsesInsulin(), PlacesFromControls()));
            return;
        }
        std::int32_t uses = 0;
        CPatientInsulinArrayHolder stored;
        CheckResult(m_pPatientInsulins ? m_pPatientInsulins->GetInsulinsInfo(&uses, stored.Receive(),
                                                                             stored.ReceiveCount())
                                       : E_NOINTERFACE);
        CheckResult(other->PutInsulinsInfo(uses, stored.begin(), stored.Count()));
    } catch (const platform::com::ComError& error) {
        LogError(error.Code(), kCopyContext, m_pAppContext->hErrorModule);
    }
}

// Checks the controls' content without storing it and returns 0 or the failure code. The
// validation array runs parallel to the places, and the first one whose abbreviation is marked is
// kept, numbered from 1: a mark in validation[1] gives m_failingPlace 2, and 0 means none.
int CDlgPatientInsulins::ValidatePage()
{
    m_failingPlace = 0;
    const std::vector<Place> places = PlacesFromControls();
    PlaceRecords records(places);
    std::vector<_S_PATIENT_INSULIN_VALIDATION> validation(places.size());
    m_lastValidation = m_pPatientInsulins
                           ? m_pPatientInsulins->ValidateInsulinsUIInfo(records.data(), validation.data(), records.size())
                           : E_NOINTERFACE;
    if (SUCCEEDED(m_lastValidation)) return 0;
    for (std::size_t i = 0; i < validation.size() && m_failingPlace == 0; ++i)
        if (validation[i].pszInsAbbr != DATA_VALID) m_failingPlace = int(i + 1);
    return m_lastValidation;
}

void CDlgPatientInsulins::ShowValidationError()
{
    // Without a marked place there is no field to point at. Failures other than invalid data are
    // logged here.
    if (m_lastValidation != E_MPT_INVALID_DATA || m_failingPlace == 0) {
        if (FAILED(m_lastValidation) && m_lastValidation != E_MPT_INVALID_DATA)
            LogError(m_lastValidation, "_com_error in CDlgPatientInsulins::ValidatePage", m_pAppContext->hErrorModule);
        return;
    }
    // Back from a number to an index: m_failingPlace 2 names and focuses the second place's
    // abbreviation.
    const std::size_t place = std::size_t(m_failingPlace - 1);
    CDlgOrvValidate(this).DoModal(MSG_FIELD_REQUIRED, false,
                                  {patient_dialogs::ResourceString(m_pAppContext->hResources, kPlaceNames[place])});
    patient_dialogs::FocusControl(this, kAbbreviationIds[place]);
}
