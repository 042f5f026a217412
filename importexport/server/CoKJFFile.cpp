/*
 * Moves one patient between the patient data store and a KJF file, in both directions. For import,
 * Open holds the file in file_, and the patient count, the patient's identity and Import itself
 * are refused unless it is open; Export uses a writer of its own and needs no Open. Each direction
 * gathers its data in a KjfPatient before it writes to the other side. What could not be carried
 * over is kept as text in losses_ and passedOver_, cleared when the next run starts and fetched
 * through GetExportLosses and GetImportPassedOver.
 */
#include "importexport/server/CoKJFFile.h"

#include <cstdio>
#include <limits>
#include <new>
#include <string>

#include "VelKjfFile/KjfFileWriter.h"
#include "VelKjfFile/KjfWriteFailure.h"
#include "VelKjfFormat/DateTimeText.h"
#include "VelKjfFormat/FormatError.h"
#include "VelUtilities/Registration.h"
#include "importexport/server/CKjfCodingSection.h"
#include "importexport/server/CKjfLogbookSection.h"
#include "importexport/server/CKjfMeasurementSection.h"
#include "importexport/server/CKjfPatientSection.h"
#include "importexport/server/CKjfTherapyPlanSection.h"
#include "importexport/server/CKjfTherapySection.h"
#include "importexport/server/ExportArguments.h"
#include "importexport/server/FilePathArgument.h"
#include "importexport/server/RefusedSetting.h"
#include "importexport/server/StoreCalls.h"
#include "platform/db/DbError.h"
#include "platform/storage/StorageErrors.h"
#include "platform/sys/Clock.h"
#include "platform/sys/OleDate.h"

namespace ImportExport {

namespace {
using namespace VELMETAPATIENTLib;
using platform::com::ComPtr;
using VelKjfFormat::E_IMX_FORMAT;
using VelKjfFormat::FormatError;

// Satellite strings of this filter, for export and import alike, and the
// buffers they are read into.
constexpr std::uint32_t c_descriptionId = 101;
constexpr std::size_t c_descriptionChars = 201;
constexpr std::uint32_t c_extensionId = 102;
constexpr std::size_t c_extensionChars = 21;

// Returns a reference into the optional, so the KjfPatient that holds the stream must outlive its
// use.
template <class Entries>
const Entries& RequiredStream(const std::optional<Entries>& stream, const char* name)
{
    if (!stream) throw FormatError(E_IMX_FORMAT, std::string("the patient has no \"") + name + "\" stream");
    return *stream;
}

// Streams a writer may leave out: the older program's data converter writes
// no "Measurement", "Therapy" or "Therapyplan" for its database layouts. An
// absent one has nothing to import; a damaged one still fails when read.
template <class Entries>
Entries StreamOrEmpty(const std::optional<Entries>& stream)
{
    // Returned by value, because an absent stream has no object a reference could point to.
    return stream ? *stream : Entries{};
}

} // namespace

HRESULT CoKJFFile::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 103, registering);
}

HRESULT CoKJFFile::GetImportFilterDescr(BSTR* ppFilterDescr)
{
    return locale_.GetText(c_descriptionId, c_descriptionChars, ppFilterDescr);
}

HRESULT CoKJFFile::GetImportFilterFileExt(BSTR* ppFileExt)
{
    return locale_.GetText(c_extensionId, c_extensionChars, ppFileExt);
}

HRESULT CoKJFFile::Open(BSTR pszFileName)
{
    // A file still held from an earlier Open is released first.
    file_.Close();
    // If opening fails, the earlier file is already closed, so the filter does not go on answering
    // from the old one.
    return GuardedCall([&] {
        file_.Open(FilePathArgument(pszFileName));
        return S_OK;
    });
}

HRESULT CoKJFFile::Close()
{
    file_.Close();
    return S_OK;
}

HRESULT CoKJFFile::GetNumPatients(std::int16_t* pNumPatients)
{
    if (!pNumPatients) return E_POINTER;
    *pNumPatients = 0;
    // The count is already zero here, so a caller that ignores the result sees no patients.
    if (!file_.IsOpen()) return E_UNEXPECTED;
    return GuardedCall([&] {
        // A file numbering more patients than the count holds is refused, never told as a cut number.
        const int count = file_.PatientCount();
        // The limit is 32767. Without the check a count of 40000 would be cast to -25536.
        constexpr int most = std::numeric_limits<std::int16_t>::max();
        if (count > most)
            throw FormatError(E_IMX_FORMAT, "the exchange file numbers " + std::to_string(count) +
                                                " patients; a file holds at most " + std::to_string(most));
        *pNumPatients = static_cast<std::int16_t>(count);
        return S_OK;
    });
}

HRESULT CoKJFFile::GetPatientIdent(std::int16_t nPatientIndex, VELIMPORTEXPORTLib::_S_PATIENT_IDENT* pPatientInfo)
{
    if (!pPatientInfo) return E_POINTER;
    *pPatientInfo = {};
    if (!file_.IsOpen()) return E_UNEXPECTED;
    return GuardedCall([&] {
        const VelKjfFormat::tagPATIENTDATA1 record = file_.PatientIdent(nPatientIndex);
        // Without a date in the record the caller gets 0.0, which as an OLE date is 30 December
        // 1899.
        const DATE birth = VelKjfFormat::FromDateTimeTexts(record.m_szDOB).value_or(0.0);
        // All three strings are made before the first is handed over. If one cannot be made, the
        // others are freed by their destructors and the caller's struct stays empty. After Detach
        // the caller owns them.
        platform::com::Bstr first(record.m_szFirstName), last(record.m_szLastName), middle("");
        pPatientInfo->pszFirstName = first.Detach();
        pPatientInfo->pszLastName = last.Detach();
        pPatientInfo->pszMiddleInitial = middle.Detach();
        pPatientInfo->dtDateOfBirth = birth;
        return S_OK;
    });
}

HRESULT CoKJFFile::Import(std::int32_t nPatientIndex, IUnknown* pIUnkMetaPatient)
{
    // Cleared before the argument checks, so that even a refused call does not leave the lines of
    // an earlier import.
    passedOver_.clear();
    if (!pIUnkMetaPatient) return E_POINTER;
    if (!file_.IsOpen()) return E_UNEXPECTED;
    const HRESULT hr = GuardedCall([&] {
        auto patient = Query<IPatient>(pIUnkMetaPatient);
        // Everything the file gives is read and checked before the first
        // store call, so a damaged file stores nothing.
        const VelKjfFile::KjfPatient content = file_.ReadPatient(nPatientIndex);
        const auto records = CKjfPatientSection::Read(content.patient);
        // The logbook must be present; a file without it ends the import here, while missing
        // measurements count as an empty list.
        const auto readings = CKjfLogbookSection::Read(RequiredStream(content.logbook, "Logbook"));
        const auto measurements = CKjfMeasurementSection::Read(StreamOrEmpty(content.measurements));

        std::int32_t isNew = 0;
        CheckStore(patient->IsNewPatient(&isNew), "IsNewPatient");
        // Only a new patient takes settings from the file. For a patient already stored, the
        // personal records, therapy and plan stay untouched and just the readings are added.
        if (isNew) {
            // Both entries are chosen before the first Store, since Latest throws on a malformed
            // date and nothing may be stored by then.
            const auto therapy = CKjfTherapySection::Latest(StreamOrEmpty(content.therapies));
            const auto plan = CKjfTherapySection::Latest(StreamOrEmpty(content.therapyPlans));
            std::vector<RefusedSetting> refused;
            CKjfPatientSection::Store(records, pIUnkMetaPatient, refused);
            if (therapy) {
                auto names = CreateSystemObject<VELORVIADATALib::IInsulins>(VELORVIADATALib::CLSID_CoOrviaData,
                                                                            locale_.Locale());
                // The queried pointer is a temporary that lives until the end of this statement,
                // long enough for the call that uses the reference.
                CKjfTherapySection::Store(*therapy, *names.Get(), *Query<IPatientInsulins>(pIUnkMetaPatient).Get(),
                                          refused);
            }
            if (plan) CKjfTherapyPlanSection::Store(*plan, *Query<IRegimen>(pIUnkMetaPatient).Get(), refused);
            passedOver_ = RefusedLines(refused, locale_);
        }

        auto staging = Query<IImportData>(pIUnkMetaPatient);
        // Each record is copied, so the store gets the address of a writable struct and the list
        // read from the file stays as it is.
        for (auto record : readings) CheckStore(staging->PutImportBGMeas(&record), "logbook entry");
        // Blood glucose from the measurement stream takes the same path as logbook entries; the
        // other parameters have a call of their own.
        for (auto record : measurements.bloodGlucose) CheckStore(staging->PutImportBGMeas(&record), "measurement");
        for (auto record : measurements.parameters) CheckStore(staging->PutImportParamMeas(&record), "measurement");
        return S_OK;
    });
    // A failed import passed nothing over: the caller stores none of it.
    if (FAILED(hr)) passedOver_.clear();
    return hr;
}

HRESULT CoKJFFile::GetImportPassedOver(BSTR* ppLines)
{
    // Hands out a new string and keeps the text, so it can be asked for again until the next
    // import.
    if (!ppLines) return E_POINTER;
    *ppLines = platform::com::Bstr(passedOver_).Detach();
    return S_OK;
}

namespace {

// "2026-12-14 08:15: New Pump Tubing" for each record that lost an event.
std::string LossLines(const std::vector<CKjfLogbookSection::LostEvent>& lost, std::uint32_t locale)
{
    // Without losses the system data store is not needed and is not started.
    if (lost.empty()) return {};
    platform::com::ComPtr<VELORVIADATALib::IEvents> events;
    try {
        events = CreateSystemObject<VELORVIADATALib::IEvents>(VELORVIADATALib::CLSID_CoOrviaData, locale);
    } catch (const platform::com::ComError&) {
        // Without the store's names the lines name the event's number.
    }
    std::string lines;
    for (const auto& [when, event] : lost) {
        SYSTEMTIME t{};
        platform::sys::DateToSystemTime(when, t);
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
        // The number stands in until the store supplies a name, so a line reads "event 17" when
        // there is no store object, the call fails or no text comes back.
        std::string name = "event " + std::to_string(event);
        BSTR text = nullptr;
        if (events && SUCCEEDED(events->GetEventName(static_cast<VELORVIADATALib::_E_EVENT>(event), &text)) && text)
            name = platform::com::BstrToUtf8(text);
        // Stands outside the condition because SysFreeString accepts null and a failed call may
        // leave the pointer so.
        SysFreeString(text);
        // Line breaks go between entries only, with none after the last.
        if (!lines.empty()) lines += '\n';
        lines += std::string(stamp) + ": " + name;
    }
    return lines;
}

} // namespace

HRESULT CoKJFFile::GetExportLosses(BSTR* ppLines)
{
    if (!ppLines) return E_POINTER;
    *ppLines = platform::com::Bstr(losses_).Detach();
    return S_OK;
}

HRESULT CoKJFFile::Export(BSTR pszFilePath, VELIMPORTEXPORTLib::_E_DATE_RANGE eDateRange, DATE dtStartDate,
                          DATE dtEndDate, IUnknown* pIUnkMetaPatient)
{
    // Lines of an earlier export must not be taken for losses of this one, even when the arguments
    // are refused.
    losses_.clear();
    const HRESULT hr = CheckExportArguments(eDateRange, pIUnkMetaPatient);
    if (FAILED(hr)) return hr;
    return GuardedCall([&] {
        // Filled by the logbook section and turned into text only after the file is closed, so a
        // failed export reports no losses.
        std::vector<CKjfLogbookSection::LostEvent> lost;
        // Every stream is read from the stores before the file is begun.
        VelKjfFile::KjfPatient content;
        content.patient = CKjfPatientSection::Export(pIUnkMetaPatient);
        auto exportData = Query<IExportData>(pIUnkMetaPatient);
        auto insulins =
            CreateSystemObject<VELORVIADATALib::IInsulins>(VELORVIADATALib::CLSID_CoOrviaData, locale_.Locale());
        content.logbook =
            CKjfLogbookSection::Export(*exportData.Get(), eDateRange, &dtStartDate, &dtEndDate, *insulins.Get(), &lost);
        content.measurements = CKjfMeasurementSection::Export(*exportData.Get(), eDateRange, &dtStartDate, &dtEndDate);
        // Taken once, so that therapy and plan carry the same date even if midnight passes between
        // the two reads.
        const std::string today = VelKjfFormat::ToDateTimeTexts(platform::sys::Now()).date;
        content.therapies = CKjfTherapySection::Export(*Query<IPatientInsulins>(pIUnkMetaPatient).Get(), today);
        // The plan stream holds exactly one entry, whereas the therapy stream may be empty.
        content.therapyPlans =
            std::vector{CKjfTherapyPlanSection::Export(*Query<IRegimen>(pIUnkMetaPatient).Get(), today)};

        // Built beside the target; the target is replaced only by a whole file.
        VelKjfFile::KjfFileWriter writer;
        try {
            writer.Create(FilePathArgument(pszFilePath));
            // The inner block begins after Create, so Abandon is called only for a file that was
            // begun. Close belongs inside, since a failure there also leaves an incomplete file.
            try {
                writer.WritePatient(content);
                writer.WriteCoding(CKjfCodingSection::Coding());
                writer.WriteUnits(CKjfCodingSection::Units());
                writer.Close();
            } catch (...) {
                writer.Abandon();
                throw;
            }
        } catch (const VelKjfFile::KjfWriteFailure& failure) {
            // The code tells only that the file was not written; the caller
            // tells the clinic why (a full disk, a stick pulled).
            if (const DWORD cause = platform::storage::Win32ErrorOfStg(failure.Result()))
                platform::db::noteFileFailure(cause);
            // Rethrown unchanged: the noted cause is extra information and does not replace the
            // result the caller gets.
            throw;
        }
        losses_ = LossLines(lost, locale_.Locale());
        return S_OK;
    });
}

} // namespace ImportExport
