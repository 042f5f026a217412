/*
 * Answers the calls of the module's COM interfaces: the methods check output pointers, run most
 * work inside MethodShell or a wrapper built on it, and turn C++ results into BSTRs and arrays.
 * Names come from the satellite texts of one language shared by the process; until SetLocale has
 * succeeded, the name methods for events, insulins and time blocks answer E_ODT_LOCALE_NOT_SET.
 * Initialize connects the database, whose stores the configuration and tip methods then reach
 * through SystemDatabase. The language and the name caches belong to no single object and are
 * dropped when the last one goes.
 */
#include "server/CoOrviaData.h"

#include <cstdint>

#include "VelUtilities/Registration.h"
#include "config/CSysConfig.h"
#include "locale/CClassLocale.h"
#include "platform/sys/Clock.h"
#include "platform/sys/NeverDestroyed.h"
#include "presentation/CCommonMeas.h"
#include "server/ComHelpers.h"
#include "server/OutArray.h"
#include "store/SystemDatabase.h"
#include "time/CDateRange.h"
#include "tips/CTipTexts.h"

namespace OrviaData {

namespace {

// One language and one count for all system data objects of the process.
CClassLocale& ClassLocale()
{
    // Built on the first call, so nothing is constructed while the module is being loaded.
    static platform::sys::NeverDestroyed<CClassLocale> locale(
        CClassLocale::LoadFailure{nullptr, "Resources exception error in CoOrviaData::SetLocale()", S_OK});
    return locale.get();
}

std::uint16_t& LiveObjects()
{
    // The constructor and destructor of CoOrviaData are the two places that change this count; the
    // destructor acts on the step to 0.
    static std::uint16_t count = 0;
    return count;
}

// Puts texts into two [out] strings; on failure both stay null.
HRESULT PutTwoTexts(const std::string& first, const std::string& second, BSTR* out1, BSTR* out2)
{
    // Both strings are allocated before either output is written, so a failure of the second
    // cannot leave the caller with only the first.
    BSTR a = platform::com::AllocBstr(first.empty() ? std::string_view() : first);
    BSTR b = platform::com::AllocBstr(second.empty() ? std::string_view() : second);
    // A null result counts as a failure only for a non-empty text: an empty abbreviation whose
    // string is null still gives S_OK. SysFreeString accepts null, so both can be freed whichever
    // one failed.
    if ((!a && !first.empty()) || (!b && !second.empty())) {
        SysFreeString(a);
        SysFreeString(b);
        return E_OUTOFMEMORY;
    }
    *out1 = a;
    *out2 = b;
    return S_OK;
}

// A method that hands out a name and an abbreviation from the satellite
// texts: E_POINTER for a null output (both are set to null first),
// E_ODT_LOCALE_NOT_SET before a language is set; on any failure both outputs
// stay null.
template <class Load>
HRESULT NameAndAbbr(BSTR* ppName, BSTR* ppAbbr, std::string_view where, Load&& load)
{
    // Each pointer is tested by itself, so with one null output the other is still cleared before
    // E_POINTER goes back.
    if (ppName) *ppName = nullptr;
    if (ppAbbr) *ppAbbr = nullptr;
    if (!ppName || !ppAbbr) return E_POINTER;
    // Tested outside the shell, so a call made before the language is set writes no log line.
    if (!ClassLocale().HasSatellite()) return E_ODT_LOCALE_NOT_SET;
    return MethodShell(where, [&] {
        std::string name, abbr;
        HRESULT hr = load(ClassLocale().Texts(), name, abbr);
        if (FAILED(hr)) return hr;
        // hr is overwritten here: a success code other than S_OK from `load` reaches the caller as
        // S_OK.
        hr = PutTwoTexts(name, abbr, ppName, ppAbbr);
        // PutTwoTexts reports a failed allocation by its return value instead of throwing, so the
        // shell would not log it; the line is written here.
        return FAILED(hr) ? LogOutOfMemory(where) : hr;
    });
}

// A method that hands out an array of records with satellite texts:
// E_POINTER for a null output, which are otherwise set to null and 0 first,
// E_ODT_LOCALE_NOT_SET before a language is set; `fill(texts)` hands the
// array out.
template <class T, class Fill>
HRESULT SatelliteArray(T** out, std::int16_t* count, std::string_view where, Fill&& fill)
{
    // Unlike in NameAndAbbr, a single null pointer means that the other output is left as it was.
    if (!out || !count) return E_POINTER;
    *out = nullptr;
    *count = 0;
    if (!ClassLocale().HasSatellite()) return E_ODT_LOCALE_NOT_SET;
    // The outputs stay null and 0 unless `fill` writes them, so `fill` must do that as its last
    // step, when nothing can fail any more.
    return MethodShell(where, [&] { return fill(ClassLocale().Texts()); });
}

} // namespace

HRESULT CoOrviaData::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 102, registering);
}

// The body runs after the members are built, so an object whose members throw is not counted. Its
// destructor does not run either, which keeps the count balanced.
CoOrviaData::CoOrviaData() { ++LiveObjects(); }

// With two objects alive, destroying one takes the count from 2 to 1 and frees nothing; destroying
// the other takes it to 0 and drops the shared state. An object created after that cannot rely on
// a language set earlier, so its client has to call SetLocale again.
CoOrviaData::~CoOrviaData()
{
    if (--LiveObjects() == 0) {
        // The last system data object: drop the name caches and the language;
        // the satellite bundle stays loaded until the module unloads.
        CEvents::FreeCache();
        CInsulins::FreeCache();
        CTipTexts::ReleaseTipMap();
        ClassLocale().Reset(false);
    }
}

HRESULT CoOrviaData::SetLocale(std::uint32_t locale)
{
    // The language set here holds for every CoOrviaData object of the process, not just for this
    // one.
    return MethodShell("CoOrviaData::SetLocale()", [&] { return ClassLocale().SetLocale(locale); });
}

HRESULT CoOrviaData::Initialize(std::uint32_t dwDBAccessKey)
{
    return MethodShell("CoOrviaData::Initialize()", [&] {
        // Comes first because the later steps work on the connected database. If it fails, the
        // cached display units and the tip map are left alone.
        HRESULT hr = SystemDatabase::Connect(dwDBAccessKey);
        if (FAILED(hr)) return hr;
        // The display units kept are those of the database connected before:
        // they are read again from this one on their next use.
        CCommonMeas::Invalidate();
        // Takes the SysConfig store of the connection made above, so it cannot move before
        // Connect.
        hr = CSysConfig::Initialize(SystemDatabase::SysConfig(), CSysConfig::InstallationFolder());
        // On this path the database stays connected and the units stay invalidated, but this call
        // builds no tip map.
        if (FAILED(hr)) return hr;
        CTipTexts::BuildTipMap();
        return S_OK;
    });
}

HRESULT CoOrviaData::GetDateTimeForRange(_E_DATE_RANGE eDateRange, DATE* pdtStart, DATE* pdtEnd)
{
    if (!pdtStart || !pdtEnd) return E_POINTER;
    // The clock is read once, so both ends of the range are worked out from the same moment.
    // Milliseconds are not passed on.
    const SYSTEMTIME now = platform::sys::GetLocalTime();
    const CDateRange::LocalTime local{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
    return CDateRange::GetDateTimeForRange(eDateRange, local, *pdtStart, *pdtEnd);
}

HRESULT CoOrviaData::GetTimeBlockName(_E_TIME_BLOCK eTimeBlk, BSTR* ppName, BSTR* ppAbbr)
{
    // The log text names the class that does the work, so a failure of this method is found in the
    // log under CTimeBlockNames. The other wrappers follow the same habit.
    return NameAndAbbr(ppName, ppAbbr, "CTimeBlockNames::GetTimeBlockName()",
                       [&](const TextLookup& texts, std::string& name, std::string& abbr) {
                           return timeBlockNames_.GetTimeBlockName(texts, eTimeBlk, name, abbr);
                       });
}

HRESULT CoOrviaData::GetAllEvents(_S_EVENT** ppEvents, std::int16_t* pNumEvents)
{
    return SatelliteArray(ppEvents, pNumEvents, "CEvents::GetAllEvents()", [&](const TextLookup& texts) {
        std::vector<CEvents::EventName> names;
        HRESULT hr = events_.GetAllEvents(texts, names);
        if (FAILED(hr)) return hr;
        // The records are filled in a local array first. If NewBstr throws halfway, the caller's
        // outputs still hold null and 0, and the shell answers E_OUTOFMEMORY.
        OutArray<_S_EVENT> out(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            out[i].eEvent = names[i].event;
            out[i].pszEventName = NewBstr(names[i].name);
        }
        // Hands the array and its count to the caller; nothing after this line can fail.
        out.Release(ppEvents, pNumEvents);
        return S_OK;
    });
}

HRESULT CoOrviaData::GetEventName(_E_EVENT eEvent, BSTR* ppszEventName)
{
    return TextMethod(ppszEventName, "CEvents::GetEventName()", [&](std::string& name) {
        // Tested inside the callback because TextMethod knows nothing of languages. By now the
        // output pointer has been checked and set to null, so a null pointer is reported before a
        // missing language.
        if (!ClassLocale().HasSatellite()) return E_ODT_LOCALE_NOT_SET;
        return events_.GetEventName(ClassLocale().Texts(), eEvent, name);
    });
}

namespace {

// Must run inside a MethodShell, since the array and NewBstr report a lack of memory by throwing.
// The outputs are written by Release at the end, after each name and abbreviation has its string.
HRESULT InsulinsOut(const std::vector<CInsulins::InsulinName>& names, _S_INSULIN** ppInsulins, std::int16_t* pNumIns)
{
    OutArray<_S_INSULIN> out(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        out[i].eInsulin = names[i].insulin;
        out[i].pszInsName = NewBstr(names[i].name);
        out[i].pszInsAbbr = NewBstr(names[i].abbr);
    }
    out.Release(ppInsulins, pNumIns);
    return S_OK;
}

// An insulin list of the satellite texts: `load(texts, names)` picks the insulins.
template <class Load>
HRESULT InsulinList(_S_INSULIN** ppInsulins, std::int16_t* pNumIns, Load&& load)
{
    // The log text is fixed here, so both insulin lists share it whichever `load` is passed.
    return SatelliteArray(ppInsulins, pNumIns, "CInsulins::GetAllInsulins()", [&](const TextLookup& texts) {
        std::vector<CInsulins::InsulinName> names;
        HRESULT hr = load(texts, names);
        return FAILED(hr) ? hr : InsulinsOut(names, ppInsulins, pNumIns);
    });
}

} // namespace

HRESULT CoOrviaData::GetAllInsulins(_S_INSULIN** ppInsulins, std::int16_t* pNumIns)
{
    return InsulinList(ppInsulins, pNumIns, [&](const TextLookup& texts, std::vector<CInsulins::InsulinName>& names) {
        return insulins_.GetAllInsulins(texts, names);
    });
}

// Failures are logged under the name of the full list.
HRESULT CoOrviaData::GetTesseraMeterSpecificInsulins(_S_INSULIN** ppInsulins, std::int16_t* pNumIns)
{
    // Differs from GetAllInsulins just in the CInsulins method that picks the names; checks,
    // conversion and hand-over are shared.
    return InsulinList(ppInsulins, pNumIns, [&](const TextLookup& texts, std::vector<CInsulins::InsulinName>& names) {
        return insulins_.GetTesseraMeterSpecificInsulins(texts, names);
    });
}

HRESULT CoOrviaData::GetInsulinName(_E_INSULIN eInsulin, BSTR* ppInsName, BSTR* ppInsAbbr)
{
    return NameAndAbbr(ppInsName, ppInsAbbr, "CInsulins::GetInsulinName()",
                       [&](const TextLookup& texts, std::string& name, std::string& abbr) {
                           return insulins_.GetInsulinName(texts, eInsulin, name, abbr);
                       });
}

// The answer is the HRESULT itself, as there is no output parameter. No satellite texts are used,
// so no language has to be set.
HRESULT CoOrviaData::IsTesseraSupportedInsulin(_E_INSULIN eInsulin)
{
    return insulins_.IsTesseraSupportedInsulin(eInsulin);
}

HRESULT CoOrviaData::ConvertOldInsulin(_E_INSULIN* eInsulin)
{
    if (!eInsulin) return E_POINTER;
    // The converter works on a 32-bit integer by reference, so the enum value goes through a local
    // copy and is cast back afterwards.
    std::int32_t value = *eInsulin;
    HRESULT hr = insulins_.ConvertOldInsulin(value);
    *eInsulin = static_cast<_E_INSULIN>(value);
    // The value has been written back whether or not the conversion succeeded, so after a failure
    // the caller sees whatever the converter left in it.
    return hr;
}

// ---- ISysConfig ----

namespace {

HRESULT FolderOut(CSysConfig::Folder folder, BSTR* out)
{
    return TextMethod(out, "CSysConfig::GetFolder()", [&](std::string& text) {
        // No store is passed here, unlike in PutFolder, which hands over the SysConfig store.
        text = CSysConfig::GetFolder(folder);
        return S_OK;
    });
}

HRESULT PutFolder(CSysConfig::Folder folder, BSTR value)
{
    return MethodShell("CSysConfig::PutFolder()", [&] {
        // The verdict is needed for the call but goes no further: the caller of a Put method gets
        // just the HRESULT. The Validate methods are the ones that hand a verdict out.
        _E_VALIDATION valid = DATA_VALID;
        return CSysConfig::PutFolder(SystemDatabase::SysConfig(), folder, platform::com::BstrToUtf8(value), valid);
    });
}

HRESULT ValidateFolder(BSTR value, _E_VALIDATION* pValid)
{
    if (!pValid) return E_POINTER;
    return MethodShell("CSysConfig::ValidateFolder()", [&] {
        *pValid = CSysConfig::ValidateFolder(platform::com::BstrToUtf8(value));
        // An invalid folder gives both a verdict in *pValid and E_FAIL, so a caller must read the
        // verdict even when the call fails. When something is thrown instead, *pValid is not
        // written.
        return *pValid == DATA_VALID ? S_OK : E_FAIL;
    });
}

// One set of criteria serves the backup, export and import folders, so a change to
// c_folderCriteria shows in all three methods.
HRESULT FolderCriteria(_S_TEXT_DESCR* pValidCrit)
{
    if (!pValidCrit) return E_POINTER;
    *pValidCrit = ToDescr(CSysConfig::c_folderCriteria);
    return S_OK;
}

} // namespace

HRESULT CoOrviaData::GetBackupDirectory(BSTR* ppszBackupDir)
{
    return FolderOut(CSysConfig::Folder::Backup, ppszBackupDir);
}

HRESULT CoOrviaData::GetExportDirectory(BSTR* ppszExportDir)
{
    return FolderOut(CSysConfig::Folder::Export, ppszExportDir);
}

HRESULT CoOrviaData::GetImportDirectory(BSTR* ppszImportDir)
{
    return FolderOut(CSysConfig::Folder::Import, ppszImportDir);
}

HRESULT CoOrviaData::GetMeterSerialPort(std::int16_t* pPort)
{
    if (!pPort) return E_POINTER;
    *pPort = CSysConfig::GetMeterSerialPort();
    return S_OK;
}

HRESULT CoOrviaData::GetSchemaVersion(BSTR* ppszSchemaVer)
{
    return TextMethod(ppszSchemaVer, "CSysConfig::GetSchemaVersion()", [&](std::string& version) {
        // The version string is handed out only if this returns a success code; otherwise the
        // output stays null.
        return CSysConfig::GetSchemaVersion(SystemDatabase::SysConfig(), version);
    });
}

HRESULT CoOrviaData::PutBackupDirectory(BSTR pszBackupDir)
{
    return PutFolder(CSysConfig::Folder::Backup, pszBackupDir);
}
HRESULT CoOrviaData::PutExportDirectory(BSTR pszExportDir)
{
    return PutFolder(CSysConfig::Folder::Export, pszExportDir);
}
HRESULT CoOrviaData::PutImportDirectory(BSTR pszImportDir)
{
    return PutFolder(CSysConfig::Folder::Import, pszImportDir);
}

HRESULT CoOrviaData::PutMeterSerialPort(std::int16_t nPort)
{
    return MethodShell("CSysConfig::PutMeterSerialPort()", [&] {
        // Dropped after the call, as in PutFolder; ValidateMeterSerialPort reports the verdict.
        _E_VALIDATION valid = DATA_VALID;
        return CSysConfig::PutMeterSerialPort(SystemDatabase::SysConfig(), nPort, valid);
    });
}

HRESULT CoOrviaData::ValidateBackupDirectory(BSTR pszBackupDir, _E_VALIDATION* pValid)
{
    return ValidateFolder(pszBackupDir, pValid);
}

HRESULT CoOrviaData::ValidateExportDirectory(BSTR pszExportDir, _E_VALIDATION* pValid)
{
    return ValidateFolder(pszExportDir, pValid);
}

HRESULT CoOrviaData::ValidateImportDirectory(BSTR pszImportDir, _E_VALIDATION* pValid)
{
    return ValidateFolder(pszImportDir, pValid);
}

HRESULT CoOrviaData::ValidateMeterSerialPort(std::int16_t nPort, _E_VALIDATION* pValid)
{
    if (!pValid) return E_POINTER;
    *pValid = CSysConfig::ValidateMeterSerialPort(nPort);
    // Same convention as ValidateFolder: the verdict is stored first, then E_FAIL is returned for
    // anything but DATA_VALID.
    return *pValid == DATA_VALID ? S_OK : E_FAIL;
}

HRESULT CoOrviaData::GetBackupDirectoryValidationCriteria(_S_TEXT_DESCR* pValidCrit)
{
    return FolderCriteria(pValidCrit);
}
HRESULT CoOrviaData::GetExportDirectoryValidationCriteria(_S_TEXT_DESCR* pValidCrit)
{
    return FolderCriteria(pValidCrit);
}
HRESULT CoOrviaData::GetImportDirectoryValidationCriteria(_S_TEXT_DESCR* pValidCrit)
{
    return FolderCriteria(pValidCrit);
}

HRESULT CoOrviaData::GetMeterSerialPortValidationCriteria(_S_NUMERIC_DESCR* pValidCrit)
{
    if (!pValidCrit) return E_POINTER;
    *pValidCrit = ToDescr(CSysConfig::c_portCriteria);
    return S_OK;
}

// ---- ITips ----

namespace {

// Keeps a null BSTR apart from an empty one: null becomes nullopt, a zero-length string becomes an
// empty text. OptionalBstr makes the same distinction on the way out.
std::optional<std::string> TextOf(BSTR text)
{
    return text ? std::optional<std::string>(platform::com::BstrToUtf8(text)) : std::nullopt;
}

// A text for an [out] member: null when there is none.
BSTR OptionalBstr(const std::optional<std::string>& text) { return text ? NewBstr(*text) : nullptr; }

} // namespace

HRESULT CoOrviaData::GetAllTips(_S_TIP_MSG** ppTipText, std::int16_t* pNumTips)
{
    if (!ppTipText || !pNumTips) return E_POINTER;
    *ppTipText = nullptr;
    *pNumTips = 0;
    return MethodShell("CTipTexts::GetAllTips()", [&] {
        std::vector<CTipTexts::Tip> tips;
        // Draws on two sources, the satellite texts and the custom tips of the connected database.
        HRESULT hr = tipTexts_.GetAllTips(ClassLocale().Texts(), SystemDatabase::CustomTips(), tips);
        if (FAILED(hr)) return hr;
        OutArray<_S_TIP_MSG> out(tips.size());
        for (std::size_t i = 0; i < tips.size(); ++i) {
            out[i].nTipMsgID = tips[i].id;
            out[i].eTipMsg = tips[i].kind;
            // A tip without a text keeps its record, with a null pszText, so the count covers it
            // too.
            out[i].pszText = OptionalBstr(tips[i].text);
        }
        out.Release(ppTipText, pNumTips);
        return S_OK;
    });
}

// Fills records the caller owns: nTipMsgID and eTipMsg are read, pszText is written. No array is
// allocated.
HRESULT CoOrviaData::GetTipsText(_S_TIP_MSG* pTipText, std::int16_t nTips)
{
    if (!pTipText) return E_POINTER;
    return MethodShell("CTipTexts::GetTips()", [&] {
        std::vector<CTipTexts::Tip> tips;
        // A zero or negative nTips gives an empty list, and no record is touched.
        for (std::int16_t i = 0; i < nTips; ++i)
            tips.push_back({pTipText[i].nTipMsgID, pTipText[i].eTipMsg, std::nullopt});
        HRESULT hr = tipTexts_.GetTipsText(ClassLocale().Texts(), SystemDatabase::CustomTips(), tips);
        // An invalid argument leaves the caller's records unchanged. After any other failure the
        // texts found so far are still handed out below.
        if (hr == E_ODT_INVALID_ARG) return hr;
        // Matches texts to records by index, so the lookup must keep the order of `tips`. pszText
        // is purely an output: its old pointer is replaced without being read or freed.
        for (std::size_t i = 0; i < tips.size(); ++i) pTipText[i].pszText = OptionalBstr(tips[i].text);
        return hr;
    });
}

HRESULT CoOrviaData::GetTipsTranslations(_E_LOCALE eLocale1, _E_LOCALE eLocale2, _E_LOCALE eLocale3, _E_LOCALE eLocale4,
                                         std::int16_t nNumTips, _S_TIP_MSG_TRANSLATIONS* pTipTranslations)
{
    if (!pTipTranslations) return E_POINTER;
    // Refused before any record is read; a count of 0 is allowed and goes on with an empty id
    // list.
    if (nNumTips < 0) return E_ODT_INVALID_ARG;
    return MethodShell("CTipTexts::GetTipsTranslations()", [&] {
        std::vector<std::int32_t> ids;
        for (std::int16_t i = 0; i < nNumTips; ++i) ids.push_back(pTipTranslations[i].nTipMsgID);
        std::vector<CTipTexts::Translation> texts;
        HRESULT hr = tipTexts_.GetTipsTranslations({eLocale1, eLocale2, eLocale3, eLocale4},
                                                   SystemDatabase::CustomTips(), ids, texts);
        // The shell logs only what is thrown, so this returned code needs its own log line.
        if (hr == E_ODT_RESOURCE_ERR)
            WriteLogLine(HexCode(hr), "ExResources exception in CTipTexts::GetTipsTranslations()");
        // Texts found before a failure stay in the records.
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // The slots follow the order of the four locale parameters: a text in texts[1][2] goes
            // to pszLang3Text of the second record. A slot without a text keeps the value the
            // caller had there.
            BSTR* slots[] = {&pTipTranslations[i].pszLang1Text, &pTipTranslations[i].pszLang2Text,
                             &pTipTranslations[i].pszLang3Text, &pTipTranslations[i].pszLang4Text};
            for (std::size_t slot = 0; slot < 4; ++slot)
                if (texts[i][slot]) *slots[slot] = NewBstr(*texts[i][slot]);
        }
        return hr;
    });
}

HRESULT CoOrviaData::AddTip(_S_TIP_MSG* pTipInfo)
{
    if (!pTipInfo) return E_POINTER;
    // Checked before the record is changed, so a refused call leaves kind and id as they were.
    if (!pTipInfo->pszText) return E_ODT_INVALID_ARG;
    // Kind and id are outputs here, and the caller's values are overwritten. After a failed insert
    // the record holds TIPMSGS_CUSTOM and id 0.
    pTipInfo->eTipMsg = TIPMSGS_CUSTOM;
    pTipInfo->nTipMsgID = 0;
    return MethodShell("CTipTexts::AddTip()", [&] {
        std::int32_t id = 0;
        HRESULT hr = tipTexts_.AddTip(SystemDatabase::CustomTips(), TextOf(pTipInfo->pszText), id);
        if (SUCCEEDED(hr)) pTipInfo->nTipMsgID = id;
        return hr;
    });
}

HRESULT CoOrviaData::UpdateTip(_S_TIP_MSG* pTipInfo)
{
    if (!pTipInfo) return E_POINTER;
    return MethodShell("CTipTexts::UpdateTip()", [&] {
        // The kind is passed on as the caller gave it, not forced to TIPMSGS_CUSTOM as in AddTip,
        // and a null text arrives as nullopt.
        return tipTexts_.UpdateTip(SystemDatabase::CustomTips(), pTipInfo->nTipMsgID, pTipInfo->eTipMsg,
                                   TextOf(pTipInfo->pszText));
    });
}

HRESULT CoOrviaData::DeleteTip(std::int32_t nTipMsgID)
{
    return MethodShell("CTipTexts::DeleteTip()",
                       [&] { return tipTexts_.DeleteTip(SystemDatabase::CustomTips(), nTipMsgID); });
}

} // namespace OrviaData
