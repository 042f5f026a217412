#include "app/patient/CDlgSystemOptions.h"

#include "app/patient/ApplyAppLocale.h"
#include "app/patient/AutoImportFolder.h"
#include "app/patient/CDlgOtherCarboConversions.h"
#include "app/patient/CImport.h"
#include "app/patient/ExImport.h"
#include "app/patient/src/DialogControls.h"
#include "app/shell/views/RecordHolder.h"
#include "app/shell/frame/CFrameOrvia.h"
#include "app/shell/navigation/CNavigation.h"
#include "app/shell/registry/CRegistryKeyGuard.h"
#include "app/shell/views/CDocPatient.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/COrvMessageText.h"
#include "VelUtilities/NotStored.h"
#include "VelUtilities/PelControls.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/db/DbError.h"
#include "platform/locale/Locale.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/FolderDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRunner.h"

#include <QLabel>

using namespace VELORVIADATALib;
using platform::com::ComError;
using platform::com::Variant;
using platform::ui::ControlSite;
namespace Radio = PelControlsLib::PelRadioDisp;
namespace Stock = PelControlsLib::PelStockDisp;

namespace {

constexpr const char* kInitContext = "_com_error in CDlgSystemOptions::OnInitDialog";
constexpr std::uint32_t kErrorContinue = CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_ICON_ERROR;
constexpr std::uint32_t kWarningContinue = CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_ICON_WARNING;

// Places in client pixels.
constexpr int kRowHeight = 22;
constexpr int kRowStep = 26;
constexpr int kLeft = 12;
constexpr int kTop = 12;
constexpr int kRadioIndent = 12;
constexpr int kCarbLeft = 170;
constexpr int kCarbWidth = 340;
constexpr int kOtherIndent = 20; // the other unit's text and button stand under the other radio's caption
constexpr int kButtonLeft = 530;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
constexpr int kFolderTop = 290;
constexpr int kDialogWidth = 630;
constexpr int kDialogHeight = 360;

// Radio groups.
constexpr short kPortGroup = 1, kBGGroup = 2, kCarbGroup = 3;

int CarbRadioTop(int index) { return kTop + 24 + index * kRowStep; }

} // namespace

CDlgSystemOptions::CDlgSystemOptions(S_APP_CONTEXT* context, QWidget* parent) : CDlgAppBase(context, IDD, parent) {}

CDlgSystemOptions::~CDlgSystemOptions() = default;

std::string CDlgSystemOptions::String(std::uint32_t id) const
{
    return patient_dialogs::ResourceString(m_pAppContext->hResources, id);
}

int CDlgSystemOptions::DoModal()
{
    if (OnInitDialog() == Init::kFailed) return platform::ui::IDCANCEL;
    return platform::ui::RunModal(*this);
}

CDlgSystemOptions::Init CDlgSystemOptions::OnInitDialog()
{
    if (!m_built && !BuildLayout()) return Init::kFailed;
    m_built = true;
    setWindowTitle(QString::fromStdString(DialogText(IDD)));
    try {
        ReadStores();
    } catch (const ComError& error) {
        LogError(error.Code(), kInitContext, m_pAppContext->hErrorModule);
        return Init::kFailed;
    }
    if (!ReadFolder()) return Init::kFailed;
    if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
    // OK has the focus, so that Space or Enter accepts the settings as they are.
    patient_dialogs::FocusControl(this, IDC_OK);
    return Init::kShown;
}

bool CDlgSystemOptions::BuildLayout()
{
    using namespace patient_dialogs;
    const platform::locale::MessageTable* log = m_pAppContext->hErrorModule;
    auto place = [this, log](int id, const CLSID& clsid, const QRect& rect) {
        ControlSite* site = HostControl(this, id, clsid, kInitContext, log);
        if (!site) return site;
        site->setGeometry(rect);
        // Radios and texts stand on the dialog's own background.
        site->Driver().Put(Stock::BackColor, Variant(LONG(GetBackColor())));
        return site;
    };
    auto label = [this](int id, const QRect& rect) {
        auto* text = new QLabel(QString::fromStdString(DialogText(unsigned(id))), this);
        text->setObjectName("label" + QString::number(id));
        text->setGeometry(rect);
    };
    auto radio = [&](int id, short group, const QRect& rect) {
        ControlSite* site = place(id, PelControlsLib::CLSID_PelRadio, rect);
        if (!site) return false;
        site->Driver().Put(Radio::GroupId, Variant(group));
        site->Driver().Put(Stock::Caption, Variant(DialogText(unsigned(id))));
        return true;
    };
    // Made in Tab order: the ports, the blood-glucose units, the carbohydrate
    // units with the other unit, the folder, then OK, Cancel and Help.
    label(IDC_PORT_LABEL, QRect(kLeft, kTop, 140, 20));
    for (int port = 0; port < 4; ++port)
        if (!radio(IDC_PORT1 + port, kPortGroup, QRect(kLeft + kRadioIndent, CarbRadioTop(port), 120, kRowHeight)))
            return false;
    label(IDC_BG_LABEL, QRect(kLeft, CarbRadioTop(5) - 24, 150, 20));
    for (int i = 0; i < 2; ++i)
        if (!radio(IDC_MGDL + i, kBGGroup, QRect(kLeft + kRadioIndent, CarbRadioTop(5 + i), 120, kRowHeight)))
            return false;
    label(IDC_CARB_LABEL, QRect(kCarbLeft, kTop, 200, 20));
    for (std::size_t i = 0; i < kCarbRadios.size(); ++i) {
        if (!radio(kCarbRadios[i], kCarbGroup, QRect(kCarbLeft + kRadioIndent, CarbRadioTop(int(i)), kCarbWidth, kRowHeight)))
            return false;
        Site(this, kCarbRadios[i])->Events().On(Radio::ChangeValue, [this](bool) { OnIdlePass(); });
    }
    // Below the last radio until a row above is free for them.
    const int otherLeft = kCarbLeft + kRadioIndent + kOtherIndent;
    ControlSite* otherText = place(IDC_OTHER_UNIT, PelControlsLib::CLSID_PelText,
                                   QRect(otherLeft, CarbRadioTop(7), kCarbWidth - kOtherIndent, kRowHeight));
    if (!otherText) return false;
    otherText->Driver().Put(PelControlsLib::PelTextDisp::TextPosition, Variant(SHORT(PelControlsLib::posMiddleLeft)));
    ControlSite* other = HostPush(this, IDC_OTHER_CONVERSIONS, DialogText(IDC_OTHER_CONVERSIONS),
                                  [this] { OnOtherConversions(); }, kInitContext, log);
    if (!other) return false;
    other->setGeometry(otherLeft, CarbRadioTop(7) + kOtherButtonDrop, 150, kButtonHeight);

    label(IDC_FOLDER_LABEL, QRect(kLeft, kFolderTop, 200, 20));
    ControlSite* folder = HostTextEdit(this, IDC_FOLDER, 259, kInitContext, log);
    if (!folder) return false;
    folder->setGeometry(kLeft, kFolderTop + 24, 400, kRowHeight);
    ControlSite* browse =
        HostPush(this, IDC_BROWSE, DialogText(IDC_BROWSE), [this] { OnBrowseFolder(); }, kInitContext, log);
    if (!browse) return false;
    browse->setGeometry(kLeft + 410, kFolderTop + 23, kButtonWidth, kButtonHeight);

    const struct {
        int id;
        std::function<void()> click;
    } buttons[] = {
        {IDC_OK, [this] { OnOK(); }},
        {IDC_CANCEL, [this] { OnCancel(); }},
        {IDC_HELP, [this] { DisplayHelp(0); }},
    };
    int top = kTop;
    for (const auto& button : buttons) {
        ControlSite* push = HostPush(this, button.id, DialogText(unsigned(button.id)), button.click, kInitContext, log);
        if (!push) return false;
        push->setGeometry(kButtonLeft, top, kButtonWidth, kButtonHeight);
        top += kButtonHeight + 6;
    }
    setFixedSize(kDialogWidth, kDialogHeight);
    return true;
}

void CDlgSystemOptions::ReadStores()
{
    platform::com::ComPtr<IUnknown> measurement = CreateWithAppLocale<IUnknown>(m_pAppContext, CLSID_CoMeasurement);
    CheckResult(measurement.As(m_pPresentation));
    CheckResult(measurement.As(m_pUnits));
    m_pSysConfig = CreateWithAppLocale<ISysConfig>(m_pAppContext, CLSID_CoOrviaData);

    std::int16_t port = 0;
    CheckResult(m_pSysConfig->GetMeterSerialPort(&port));
    m_initialPort = port >= 1 && port <= 4 ? port : 1;
    Check(IDC_PORT1 + m_initialPort - 1);

    CheckResult(m_pUnits->GetDisplayUnit(PARAM_BG, &m_initialBG));
    Check(m_initialBG == UNIT_MMOL ? IDC_MMOL : IDC_MGDL);

    try {
        ReadCarbUnits(m_pUnits.Get(), m_units);
    } catch (const ComError& error) {
        // No units to offer: the dialog shows none and stores none.
        LogError(error.Code(), kInitContext, m_pAppContext->hErrorModule);
        m_units.clear();
    }
    CheckResult(m_pUnits->GetDisplayUnit(PARAM_CARBOHYDRATE, &m_initialCarb));
    LabelCarbRadios();
    SelectCarbUnit(m_initialCarb);
    m_initialFactor = FactorOf(m_initialCarb);
}

bool CDlgSystemOptions::ReadFolder()
{
    COrvRegistry& registry = m_pAppContext->registry;
    try {
        CRegistryKeyGuard key(registry.OpenSubKey(registry.GetKey(0), COrvRegistry::s_names[REG_AUTO_IMPORT], true));
        registry.QueryValue(key, COrvRegistry::s_names[REG_AUTO_IMPORT_DIRECTORY], m_folderText);
    } catch (const ExRegistry& error) {
        // The registry has logged it.
        if (error.GetCode() == E_GEN_KEY_FAILED_OPEN) {
            ShowError(MSG_REGISTRY_ERROR, kErrorContinue);
            return false;
        }
        m_folderText.clear();
    }
    patient_dialogs::SetEditText(*patient_dialogs::Site(this, IDC_FOLDER), m_folderText);
    return true;
}

void CDlgSystemOptions::LabelCarbRadios()
{
    for (int id : kCarbRadios) patient_dialogs::Site(this, id)->hide();
    m_standardRadios = 0;
    m_baseAbbr.clear();
    for (const CarbUnit& unit : m_units) {
        ControlSite* radio = patient_dialogs::Site(this, kCarbRadios[std::size_t(m_standardRadios)]);
        if (unit.kind == CARB_STANDARD) {
            // Standard units past the sixth have no radio: the seventh is the other radio.
            if (m_standardRadios == kMaxStandardRadios) continue;
            std::string caption;
            if (m_standardRadios == 0) {
                m_baseAbbr = unit.abbr;
                caption = COrvMessageText::ExpandInserts(String(IDS_FIRST_UNIT), {unit.name, unit.abbr});
            } else {
                caption = GetUnitDescription(unit);
            }
            radio->Driver().Put(Stock::Caption, Variant(caption));
            radio->show();
            ++m_standardRadios;
            continue;
        }
        radio->Driver().Put(Stock::Caption, Variant(String(IDS_OTHER_UNITS)));
        radio->show();
        break;
    }
}

std::string CDlgSystemOptions::GetUnitDescription(const CarbUnit& unit) const
{
    try {
        return COrvMessageText::ExpandInserts(
            String(IDS_UNIT_DESCRIPTION),
            {unit.name, unit.abbr, WholeNumberText(m_pPresentation.Get(), unit.factor), m_baseAbbr});
    } catch (const ComError& error) {
        LogError(error.Code(), "_com_error in CDlgSystemOptions::GetUnitDescription", m_pAppContext->hErrorModule);
        return {};
    }
}

_E_UNIT_OF_MEAS CDlgSystemOptions::DefaultOtherUnit() const
{
    const CarbUnit* best = nullptr;
    for (const CarbUnit& unit : m_units) {
        if (unit.kind != CARB_OTHER) continue;
        if (!best) {
            best = &unit;
            continue;
        }
        const int order = platform::locale::CompareText(m_pAppContext->lcid, unit.name, best->name,
                                                        platform::locale::CompareIgnoreCase);
        if (order < 0 || (order == 0 && unit.factor < best->factor)) best = &unit;
    }
    if (best) return best->unit;
    return m_units.empty() ? UNIT_NONE : m_units.front().unit;
}

void CDlgSystemOptions::SelectCarbUnit(_E_UNIT_OF_MEAS unit)
{
    ControlSite* text = patient_dialogs::Site(this, IDC_OTHER_UNIT);
    ControlSite* button = patient_dialogs::Site(this, IDC_OTHER_CONVERSIONS);
    if (m_units.empty()) {
        m_otherUnit = UNIT_NONE;
        text->Driver().Put(Stock::Caption, Variant(std::string()));
        patient_dialogs::EnableControl(*button, false);
        return;
    }
    std::size_t index = 0;
    for (std::size_t i = 0; i < m_units.size(); ++i)
        if (m_units[i].unit == unit) index = i;
    const bool other = index >= std::size_t(m_standardRadios);
    m_otherUnit = other ? unit : DefaultOtherUnit();
    const CarbUnit* shown = FindCarbUnit(m_units, m_otherUnit);
    text->Driver().Put(Stock::Caption, Variant(shown ? GetUnitDescription(*shown) : std::string()));
    Check(kCarbRadios[other ? std::size_t(m_standardRadios) : index]);
    OnIdlePass();
    // With room below the other radio, its unit's text takes the next row and
    // the button the row below that.
    const std::size_t below = std::size_t(m_standardRadios) + 1;
    if (below <= std::size_t(kMaxStandardRadios)) {
        const QRect row = patient_dialogs::Site(this, kCarbRadios[below])->geometry();
        text->setGeometry(text->x(), row.top(), text->width(), row.height());
        button->setGeometry(button->x(), row.top() + kOtherButtonDrop, button->width(), row.height());
    }
}

void CDlgSystemOptions::OnIdlePass()
{
    ControlSite* button = patient_dialogs::Site(this, IDC_OTHER_CONVERSIONS);
    if (!button) return;
    bool other = false;
    for (std::size_t i = 0; i < kCarbRadios.size(); ++i)
        if (IsChecked(kCarbRadios[i])) other = i >= std::size_t(m_standardRadios);
    if (!other) patient_dialogs::MoveFocusOff(this, {IDC_OTHER_CONVERSIONS}, IDC_OK);
    patient_dialogs::EnableControl(*button, other && !m_units.empty());
}

bool CDlgSystemOptions::IsChecked(int id) const
{
    const ControlSite* site = patient_dialogs::Site(this, id);
    if (!site) return false;
    const Variant checked = site->Driver().Get(Radio::Checked);
    return checked.vt == VT_BOOL && checked.boolVal != VARIANT_FALSE;
}

void CDlgSystemOptions::Check(int id)
{
    if (ControlSite* site = patient_dialogs::Site(this, id)) site->Driver().Put(Radio::Checked, Variant(true));
}

_E_UNIT_OF_MEAS CDlgSystemOptions::CheckedCarbUnit() const
{
    for (std::size_t i = 0; i < kCarbRadios.size(); ++i) {
        if (!IsChecked(kCarbRadios[i])) continue;
        if (i < std::size_t(m_standardRadios) && m_units[i].kind == CARB_STANDARD) return m_units[i].unit;
        return m_otherUnit;
    }
    return UNIT_NONE;
}

double CDlgSystemOptions::FactorOf(_E_UNIT_OF_MEAS unit) const
{
    const CarbUnit* found = FindCarbUnit(m_units, unit);
    return found ? found->factor : 0;
}

int CDlgSystemOptions::CheckedPort() const
{
    for (int port = 2; port <= 4; ++port)
        if (IsChecked(IDC_PORT1 + port - 1)) return port;
    return 1;
}

void CDlgSystemOptions::SavePort()
{
    const int port = CheckedPort();
    if (port == m_initialPort) return;
    CheckResult(m_pSysConfig->PutMeterSerialPort(std::int16_t(port)));
    m_initialPort = port;
}

void CDlgSystemOptions::SaveBGUnit()
{
    const _E_UNIT_OF_MEAS unit = IsChecked(IDC_MMOL) ? UNIT_MMOL : UNIT_MGDL;
    if (unit == m_initialBG) return;
    _S_MEAS_CATEGORY_UNIT record{PARAM_BG, unit};
    CheckResult(m_pUnits->PutDisplayUnits(&record, 1));
    m_initialBG = unit;
    m_unitsChanged = true;
}

void CDlgSystemOptions::SaveCarbUnit()
{
    const _E_UNIT_OF_MEAS unit = CheckedCarbUnit();
    // Only a unit of the list is ever stored.
    if (unit == UNIT_NONE || !FindCarbUnit(m_units, unit)) return;
    if (unit == m_initialCarb) {
        if (FactorOf(unit) != m_initialFactor) m_unitsChanged = true;
        return;
    }
    _S_MEAS_CATEGORY_UNIT record{PARAM_CARBOHYDRATE, unit};
    CheckResult(m_pUnits->PutDisplayUnits(&record, 1));
    m_initialCarb = unit;
    m_initialFactor = FactorOf(unit);
    m_unitsChanged = true;
}

void CDlgSystemOptions::ShowError(std::uint32_t message, std::uint32_t type)
{
    CDlgOrvMessage(this).DoModal(message, type);
}

void CDlgSystemOptions::OnOK()
{
    const platform::db::FailureWatch watch;
    try {
        SavePort();
        SaveBGUnit();
        SaveCarbUnit();
    } catch (const ComError& error) {
        // What was stored before the failure is where the dialog starts from
        // now; it stays open with the rest, for the clinic to try again. A
        // write the database refused is told with its cause.
        LogError(error.Code(), "_com_error in CDlgSystemOptions::OnOK", m_pAppContext->hErrorModule);
        if (const DWORD cause = watch.cause())
            not_stored::Tell(this, not_stored::What::Change, cause);
        else
            ShowError(MSG_UNEXPECTED_ERROR, kErrorContinue);
        return;
    }
    if (SaveAutoImportPath()) done(platform::ui::IDOK);
}

bool CDlgSystemOptions::SaveAutoImportPath()
{
    const std::string text = patient_dialogs::EditText(*patient_dialogs::Site(this, IDC_FOLDER));
    if (text == m_folderText) return true;
    // An empty field turns the automatic import off.
    const bool off = text.find_first_not_of(" \t") == std::string::npos;
    // A relative path would name a folder of whatever the working folder is.
    if (!off && (text.front() != '/' || !IsAutoImportFolder(AutoImportFolderOf(text)))) {
        ShowError(MSG_DIRECTORY_NOT_FOUND, kWarningContinue);
        patient_dialogs::FocusControl(this, IDC_FOLDER);
        return false;
    }
    COrvRegistry& registry = m_pAppContext->registry;
    try {
        CRegistryKeyGuard key(registry.CreateSubKey(registry.GetKey(0), COrvRegistry::s_names[REG_AUTO_IMPORT]));
        registry.SetValue(key, COrvRegistry::s_names[REG_AUTO_IMPORT_DIRECTORY], off ? std::string() : text);
    } catch (const ExRegistry&) {
        // The registry has logged it; the folder stays as it was stored. What
        // kept the hive from being written (a full disk) is told as it is:
        // reinstalling would not mend it.
        std::string why = registry.LastFailureText();
        while (!why.empty() && (why.back() == '.' || why.back() == ' ')) why.pop_back();
        if (why.empty())
            ShowError(MSG_REGISTRY_ERROR, kErrorContinue);
        else
            CDlgOrvMessage(this).DoModal(MSG_SETTINGS_UNWRITTEN, kErrorContinue, {why});
        patient_dialogs::FocusControl(this, IDC_FOLDER);
        return false;
    }
    if (off) {
        m_folderText.clear();
        if (CFrameOrvia* frame = m_pAppContext->pMainFrame) frame->EnableAutoImport(false);
        ShowError(MSG_AUTO_IMPORT_OFF, CDlgOrvMessage::DLG_CONTINUE);
        return true;
    }
    m_folderText = text;
    CNavigation* navigation = m_pAppContext->pNavigation;
    CDocPatient* document = navigation ? navigation->GetDocument() : nullptr;
    if (document && document->GetMetaPatient() &&
        CDlgOrvMessage(this).DoModal(MSG_RUN_AUTO_IMPORT_NOW, CDlgOrvMessage::DLG_YES | CDlgOrvMessage::DLG_NO) ==
            CDlgOrvMessage::kYes) {
        try {
            CImport import(m_pAppContext, document, m_pAppContext->pMainFrame);
            import.SetSilent(FALSE);
            import.AutoImport();
        } catch (const ExImport& error) {
            LogError(error.GetCode(), "ExImport in CDlgSystemOptions::SaveAutoImportPath", m_pAppContext->hErrorModule);
        }
    }
    if (CFrameOrvia* frame = m_pAppContext->pMainFrame) frame->EnableAutoImport(true);
    return true;
}

void CDlgSystemOptions::OnCancel()
{
    try {
        // The displayed unit was deleted in the other conversions: the checked one is stored instead.
        if (!FindCarbUnit(m_units, m_initialCarb)) SaveCarbUnit();
        const _E_UNIT_OF_MEAS unit = CheckedCarbUnit();
        if (unit == m_initialCarb && unit != UNIT_NONE && FactorOf(unit) != m_initialFactor) m_unitsChanged = true;
    } catch (const ComError& error) {
        LogError(error.Code(), "_com_error in CDlgSystemOptions::OnCancel", m_pAppContext->hErrorModule);
        ShowError(MSG_UNEXPECTED_ERROR, kErrorContinue);
    }
    done(platform::ui::IDCANCEL);
}

void CDlgSystemOptions::reject() { OnCancel(); }

void CDlgSystemOptions::OnOtherConversions()
{
    CDlgOtherCarboConversions other(m_pAppContext, this, m_pPresentation.Get(), m_units, m_otherUnit);
    if (other.DoModal() == platform::ui::IDOK) m_otherUnit = other.GetSelectedUnit();
    // Only custom units change there: the radios keep their captions.
    SelectCarbUnit(m_otherUnit);
}

void CDlgSystemOptions::OnBrowseFolder()
{
    const std::string text = patient_dialogs::EditText(*patient_dialogs::Site(this, IDC_FOLDER));
    platform::ui::CFolderDialog browser(QString::fromStdString(String(IDS_FOLDER_TITLE)), QString::fromStdString(text),
                                        this);
    if (browser.DoModal() != platform::ui::IDOK) return;
    patient_dialogs::SetEditText(*patient_dialogs::Site(this, IDC_FOLDER), browser.GetFolderPath().toStdString());
}
