#include "importexport/server/CoKJFFile.h"

#include <limits>
#include <new>
#include <string>

#include "VelKjfFile/KjfFileWriter.h"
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
#include "importexport/server/StoreCalls.h"
#include "platform/sys/Clock.h"
#include "platform/sys/FileNameText.h"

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
    return GuardedCall([&] {
        // The name as the file system holds it, even where it is not UTF-8.
        file_.Open(platform::sys::FileNameFromUtf16(platform::com::BstrView(pszFileName)));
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
    if (!file_.IsOpen()) return E_UNEXPECTED;
    return GuardedCall([&] {
        // A file numbering more patients than the count holds is refused, never told as a cut number.
        const int count = file_.PatientCount();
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
        const DATE birth = VelKjfFormat::FromDateTimeTexts(record.m_szDOB).value_or(0.0);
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
    if (!pIUnkMetaPatient) return E_POINTER;
    if (!file_.IsOpen()) return E_UNEXPECTED;
    return GuardedCall([&] {
        auto patient = Query<IPatient>(pIUnkMetaPatient);
        // Everything the file gives is read and checked before the first
        // store call, so a damaged file stores nothing.
        const VelKjfFile::KjfPatient content = file_.ReadPatient(nPatientIndex);
        const auto records = CKjfPatientSection::Read(content.patient);
        const auto readings = CKjfLogbookSection::Read(RequiredStream(content.logbook, "Logbook"));
        const auto measurements = CKjfMeasurementSection::Read(StreamOrEmpty(content.measurements));

        std::int32_t isNew = 0;
        CheckStore(patient->IsNewPatient(&isNew), "IsNewPatient");
        if (isNew) {
            const auto therapy = CKjfTherapySection::Latest(StreamOrEmpty(content.therapies));
            const auto plan = CKjfTherapySection::Latest(StreamOrEmpty(content.therapyPlans));
            CKjfPatientSection::Store(records, pIUnkMetaPatient);
            if (therapy) {
                auto names = CreateSystemObject<VELORVIADATALib::IInsulins>(VELORVIADATALib::CLSID_CoOrviaData,
                                                                            locale_.Locale());
                CKjfTherapySection::Store(*therapy, *names.Get(), *Query<IPatientInsulins>(pIUnkMetaPatient).Get());
            }
            if (plan) CKjfTherapyPlanSection::Store(*plan, *Query<IRegimen>(pIUnkMetaPatient).Get());
        }

        auto staging = Query<IImportData>(pIUnkMetaPatient);
        for (auto record : readings) CheckStore(staging->PutImportBGMeas(&record), "logbook entry");
        for (auto record : measurements.bloodGlucose) CheckStore(staging->PutImportBGMeas(&record), "measurement");
        for (auto record : measurements.parameters) CheckStore(staging->PutImportParamMeas(&record), "measurement");
        return S_OK;
    });
}

HRESULT CoKJFFile::Export(BSTR pszFilePath, VELIMPORTEXPORTLib::_E_DATE_RANGE eDateRange, DATE dtStartDate,
                          DATE dtEndDate, IUnknown* pIUnkMetaPatient)
{
    const HRESULT hr = CheckExportArguments(eDateRange, pIUnkMetaPatient);
    if (FAILED(hr)) return hr;
    return GuardedCall([&] {
        // Every stream is read from the stores before the file is begun.
        VelKjfFile::KjfPatient content;
        content.patient = CKjfPatientSection::Export(pIUnkMetaPatient);
        auto exportData = Query<IExportData>(pIUnkMetaPatient);
        auto insulins =
            CreateSystemObject<VELORVIADATALib::IInsulins>(VELORVIADATALib::CLSID_CoOrviaData, locale_.Locale());
        content.logbook =
            CKjfLogbookSection::Export(*exportData.Get(), eDateRange, &dtStartDate, &dtEndDate, *insulins.Get());
        content.measurements = CKjfMeasurementSection::Export(*exportData.Get(), eDateRange, &dtStartDate, &dtEndDate);
        const std::string today = VelKjfFormat::ToDateTimeTexts(platform::sys::Now()).date;
        content.therapies = CKjfTherapySection::Export(*Query<IPatientInsulins>(pIUnkMetaPatient).Get(), today);
        content.therapyPlans =
            std::vector{CKjfTherapyPlanSection::Export(*Query<IRegimen>(pIUnkMetaPatient).Get(), today)};

        // Built beside the target; the target is replaced only by a whole file.
        VelKjfFile::KjfFileWriter writer;
        writer.Create(platform::com::BstrToUtf8(pszFilePath));
        try {
            writer.WritePatient(content);
            writer.WriteCoding(CKjfCodingSection::Coding());
            writer.WriteUnits(CKjfCodingSection::Units());
            writer.Close();
        } catch (...) {
            writer.Abandon();
            throw;
        }
        return S_OK;
    });
}

} // namespace ImportExport
