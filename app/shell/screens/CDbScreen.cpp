#include "app/shell/screens/CDbScreen.h"

#include "app/shell/frame/AppContext.h"
#include "app/shell/navigation/ExNavigation.h"
#include "app/shell/views/RecordHolder.h"
#include "app/shell/screens/ReportControlSettings.h"
#include "VelUtilities/CEnumText.h"
#include "VelGridReports/VelGridReports.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"

#include <limits>

using namespace VELORVIADATALib;
using platform::com::AllocBstr;
using platform::com::BstrToUtf8;
using platform::com::ComPtr;

namespace {

// Stored reports of this version of the program.
constexpr const char* c_reportVersion = "1.0";

// Runs one operation, raising its COM failures as the navigation's exception.
template <class Operation>
auto Navigating(Operation operation)
{
    try {
        return operation();
    } catch (const platform::com::ComError& e) {
        throw ExNavigation(e.Code());
    }
}

// The store numbers reports in 16 bits.
std::int16_t StoredSequence(std::int32_t sequence)
{
    if (sequence < std::numeric_limits<std::int16_t>::min() || sequence > std::numeric_limits<std::int16_t>::max())
        platform::com::ThrowComError(E_INVALIDARG);
    return static_cast<std::int16_t>(sequence);
}

// A string member is set only when its text is not empty.
BSTR TextOrNull(const std::string& text) { return text.empty() ? nullptr : AllocBstr(text); }

} // namespace

CDbScreen::CDbScreen(const S_APP_CONTEXT* context) : m_pContext(context)
{
    if (!context) platform::com::ThrowComError(E_POINTER);
    CheckResult(m_pReports.CreateInstance(CLSID_CoOrviaData));
    ComPtr<ILocale> locale;
    CheckResult(m_pReports.As(locale));
    context->ApplyLocale(locale.Detach());
}

CDbScreen::~CDbScreen() = default;

void CDbScreen::ReadReport(_E_REPORT_GROUP group, std::int32_t sequence, _S_REPORT_INFO& info)
{
    info.eGroup = group;
    info.nSequence = StoredSequence(sequence);
    CheckResult(m_pReports->GetReportInfo(&info));
}

void CDbScreen::FillReport(const CScreen& screen, std::int32_t sequence, IUnknown* control, _S_REPORT_INFO& info)
{
    info.eGroup = screen.eGroup;
    info.nSequence = StoredSequence(sequence);
    info.pszRptGUID = TextOrNull(screen.szClsid);
    info.pszName = TextOrNull(screen.GetName());
    info.pszVersion = TextOrNull(c_reportVersion);
    info.pszSettings = TextOrNull(GetSettings(control));
}

HRESULT CDbScreen::LoadSettings(CScreen& screen, IUnknown* control)
{
    return Navigating([&] {
        if (!control) platform::com::ThrowComError(E_POINTER);
        CReportInfoHolder info;
        if (screen.nSequence < 1) {
            if (screen.eGroup != RPTGRP_STANDARD) return S_OK;
            if (FindStoredReport(screen.szClsid, info.Get())) {
                screen.nSequence = info->nSequence;
            } else {
                AddReport(screen, control);
                ReadReport(screen.eGroup, screen.nSequence, info.Get());
            }
        } else {
            ReadReport(screen.eGroup, screen.nSequence, info.Get());
        }
        ComPtr<VELGRIDREPORTSLib::IOrvReport> report;
        CheckResult(control->QueryInterface(&report));
        const platform::com::Bstr name(screen.GetName());
        CheckResult(report->put_Name(name.Get()));
        return ApplyStoredSettings(control, BstrToUtf8(info->pszSettings));
    });
}

HRESULT CDbScreen::ApplyStoredSettings(IUnknown* control, const std::string& settings)
{
    // A text without 31 numbers is ignored, as ApplySettings ignores it.
    const auto numbers = settings.empty() ? std::nullopt : ScanSettingsText(settings);
    if (!numbers) return S_OK;
    // Read first: a report that refuses a stored value part way must not be
    // left with a mix of stored and own settings.
    const SettingsNumbers own = ReadControlSettings(control);
    HRESULT refused = E_INVALIDARG;
    try {
        // False: a date that does not exist, and nothing was put.
        return WriteControlSettings(control, *numbers) ? S_OK : E_INVALIDARG;
    } catch (const platform::com::ComError& e) {
        refused = e.Code();
    }
    WriteControlSettings(control, own);
    return refused;
}

void CDbScreen::SaveSettings(const CScreen& screen, IUnknown* control)
{
    Navigating([&] {
        CReportInfoHolder info;
        FillReport(screen, screen.nSequence, control, info.Get());
        CheckResult(m_pReports->PutReportInfo(&info.Get()));
    });
}

void CDbScreen::AddReport(CScreen& screen, IUnknown* control)
{
    Navigating([&] {
        CReportInfoHolder info;
        FillReport(screen, 0, control, info.Get());
        CheckResult(m_pReports->AddReport(&info.Get()));
        screen.nSequence = info->nSequence;
    });
}

void CDbScreen::DeleteReport(const CScreen& screen)
{
    Navigating([&] { CheckResult(m_pReports->DeleteReport(StoredSequence(screen.nSequence))); });
}

void CDbScreen::LoadCustomScreens(CScreens& screens)
{
    Navigating([&] {
        CRecordArrayHolder<_S_REPORT_INFO_MINI, FreeReportInfoMini> minis;
        CheckResult(m_pReports->GetAllReportsForGroup(RPTGRP_CUSTOM, minis.Receive(), minis.ReceiveCount()));
        CScreens loaded;
        for (const _S_REPORT_INFO_MINI& mini : minis) {
            CReportInfoHolder info;
            ReadReport(RPTGRP_CUSTOM, mini.nSequence, info.Get());
            S_SCREEN_INF inf{};
            CopyTextToBuffer(BstrToUtf8(info->pszRptGUID), inf.szClsid, sizeof inf.szClsid - 1);
            inf.eGroup = RPTGRP_CUSTOM;
            inf.nSequence = mini.nSequence;
            inf.bSavable = true;
            CScreen& screen = loaded.AddTail(CScreen(m_pContext, &inf));
            screen.SetName(BstrToUtf8(info->pszName));
        }
        for (const CScreen& screen : loaded) screens.AddTail(screen);
    });
}

bool CDbScreen::FindStoredReport(const std::string& clsid, _S_REPORT_INFO& info)
{
    return Navigating([&] {
        CRecordArrayHolder<_S_REPORT_INFO_MINI, FreeReportInfoMini> minis;
        CheckResult(m_pReports->GetAllReportsForGroup(RPTGRP_STANDARD, minis.Receive(), minis.ReceiveCount()));
        for (const _S_REPORT_INFO_MINI& mini : minis) {
            if (BstrToUtf8(mini.pszRptGUID) != clsid) continue;
            ReadReport(RPTGRP_STANDARD, mini.nSequence, info);
            return true;
        }
        return false;
    });
}

std::string CDbScreen::GetSettings(IUnknown* control)
{
    return Navigating([&] { return FormatSettingsText(ReadControlSettings(control)); });
}

void CDbScreen::ApplySettings(IUnknown* control, const std::string& settings)
{
    Navigating([&] {
        if (settings.empty()) return;
        if (const auto numbers = ScanSettingsText(settings)) WriteControlSettings(control, *numbers);
    });
}
