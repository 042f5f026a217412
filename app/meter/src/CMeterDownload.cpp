/*
 * Downloads a meter's records into the patient's staging area and merges them from there into the
 * patient's data. Download opens the staging and runs the connection dialog with this object as
 * its operation; OnConnected then drives six steps, each reading one array from the meter in
 * DoOperation and putting it into the staging. StoreDownload has the user review and confirm the
 * result before Merge stores it. CancelDownload closes the staging after a successful merge as
 * well as after a refusal. DoOperation reports failures as codes, while Download and StoreDownload
 * turn a ComError into ExDownload.
 */
#include "app/meter/CMeterDownload.h"

#include "app/meter/CDlgDownloadSummary.h"
#include "app/meter/CDlgMeterConnection.h"
#include "app/meter/CDlgMeterDataReview.h"
#include "app/meter/CDlgPrepareMeter.h"
#include "app/meter/CMeterConnection.h"
#include "app/meter/DialogControls.h"
#include "app/meter/ExDownload.h"
#include "app/shell/views/RecordHolder.h"
#include "VelOrviaData/VelOrviaData.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/CDlgOrvValidate.h"
#include "platform/com/Activation.h"
#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/MessageBox.h"

using platform::com::CheckHr;
using platform::com::ComError;
using platform::com::ComPtr;
using namespace VELMETAPATIENTLib;

namespace {

constexpr std::uint32_t MSG_DATA_OVERLAP = 0x4F2F0002;
constexpr std::uint32_t MSG_NO_DATA_DOWNLOADED = 0x4F2F0018;
constexpr std::uint32_t MSG_RECORDS_NOT_MERGED = 0x4F2F0031;
// The store's answers that the downloaded data overlaps stored data.
constexpr HRESULT E_MERGE_RECORD_EXISTS = MakeHResult(0xCFCF000Cu);
constexpr HRESULT E_MERGE_RECORDS_PER_MINUTE = MakeHResult(0xCFCF0011u);

// OnConnected casts the meter library's arrays to the patient library's types without converting
// them, which needs equal layouts. Only the sizes are compared here, so a change to the fields
// must be made alike in both declarations.
static_assert(sizeof(VELMETERLib::_S_DIARY_DATA) == sizeof(_S_DIARY_DATA));
static_assert(sizeof(VELMETERLib::_S_PARAM_DATA) == sizeof(_S_PARAM_DATA));
static_assert(sizeof(VELMETERLib::_S_PUMP_DATA) == sizeof(_S_PUMP_DATA));

// The open patient's staging; a patient without one is E_POINTER.
ComPtr<IMeterData> MeterDataOf(IUnknown* patient)
{
    ComPtr<IMeterData> meterData;
    if (!patient || FAILED(patient->QueryInterface(IMeterData::Iid, meterData.ReleaseAndGetVoidAddress())) ||
        !meterData)
        throw ComError(E_POINTER);
    return meterData;
}

// Works on the members themselves: pointer and count are cleared together, so a count above 0
// means an array is present. CoTaskMemFree accepts null, so this may run before the first read and
// repeatedly.
template <class Record>
void FreeArray(Record*& records, std::int16_t& count)
{
    CoTaskMemFree(records);
    records = nullptr;
    count = 0;
}

} // namespace

CMeterDownload::CMeterDownload(S_APP_CONTEXT* context) : CMeterOperation(context) {}

// Each array survives its step until the next read of the same kind; the last ones are freed here.
CMeterDownload::~CMeterDownload()
{
    FreeDiary();
    FreeParams();
    FreePump();
}

void CMeterDownload::FreeDiary() { FreeArray(m_pDiary, m_nDiary); }
void CMeterDownload::FreeParams() { FreeArray(m_pParams, m_nParams); }
void CMeterDownload::FreePump() { FreeArray(m_pPump, m_nPump); }

// TRUE means the data was merged, FALSE that the user gave up or there was nothing to store;
// failures are thrown.
BOOL CMeterDownload::Download(IMetaPatient* patient)
{
    try {
        QWidget* mainFrame = meter_dialogs::MainFrame(m_pAppContext);
        if (CDlgPrepareMeter(m_pAppContext, mainFrame).DoModal() != platform::ui::IDOK) return FALSE;
        ComPtr<IMeterData> meterData = MeterDataOf(patient);
        // The staging opens only after the prepare dialog was accepted, so leaving that dialog
        // needs no cleanup.
        CheckHr(meterData->InitMeterDownload());
        // Offered as unassigned, not refused when it is the patient's, asked whether it is the patient's.
        CDlgMeterConnection connection(m_pAppContext, mainFrame, patient, this, true, false, true);
        const int code = connection.DoModal();
        // The temporary ComPtr lives until the whole return expression is done, which keeps the
        // raw pointer valid throughout StoreDownload.
        if (code == CDlgMeterConnection::METER_CONNECTION_DONE) return StoreDownload(MeterDataOf(patient).Get());
        // The result is not checked, so the connection's own error below is the one that gets
        // reported.
        meterData->CancelDownload();
        if (code == CDlgMeterConnection::METER_CONNECTION_ERROR) throw ExDownload(connection.GetResult());
        return FALSE;
    } catch (const ComError& error) {
        throw ExDownload(error.Code());
    }
}

bool CMeterDownload::OnConnected(CMeterConnection* connection, IUnknown* patient)
{
    ComPtr<IMeterData> meterData = MeterDataOf(patient);
    // Each array is put into the staging before the next step starts, because steps share arrays:
    // the HbA1c step frees the ketone records, and each pump step those of the previous one.
    for (Step step : {kBg, kKetones, kHba1c, kBolus, kTempBasal, kSquareWave}) {
        if (!connection->RunOperation(this, step)) return false;
        // The step has ended: its array is read here, on the user-interface thread.
        if (step == kBg && m_nDiary > 0)
            CheckHr(meterData->PutMeterBGMeas(reinterpret_cast<_S_DIARY_DATA*>(m_pDiary), m_nDiary));
        if ((step == kKetones || step == kHba1c) && m_nParams > 0)
            CheckHr(meterData->PutMeterParamMeas(reinterpret_cast<_S_PARAM_DATA*>(m_pParams), m_nParams));
        // Relies on the pump steps having the highest numbers, from kBolus up.
        if (step >= kBolus && m_nPump > 0)
            CheckHr(meterData->PutMeterPumpMeas(reinterpret_cast<_S_PUMP_DATA*>(m_pPump), m_nPump));
        if (!connection->IsConnected()) return false;
    }
    return true;
}

// Reads one kind of record into the members and leaves the staging to OnConnected. A ComError from
// ReadBg ends here as a code.
HRESULT CMeterDownload::DoOperation(VELMETERLib::IConnection* meter, std::int32_t step)
{
    if (!meter) return E_POINTER;
    try {
        ComPtr<VELMETERLib::IDownload> download;
        if (HRESULT hr = meter->QueryInterface(VELMETERLib::IDownload::Iid, download.ReleaseAndGetVoidAddress());
            FAILED(hr))
            return hr;
        switch (step) {
        case kBg: return ReadBg(download.Get());
        case kKetones:
        case kHba1c:
            // The meter call overwrites the pointer, so the previous array must be freed first or
            // it would be lost. The cleared count also keeps old records from being put again if
            // the call fails.
            FreeParams();
            return download->GetParamMeas(step == kKetones ? VELMETERLib::PARAM_KETONES : VELMETERLib::PARAM_HBA1C,
                                          &m_pParams, &m_nParams);
        case kBolus:
        case kTempBasal:
        case kSquareWave:
            FreePump();
            // The pump type is calculated: kBolus gives 1 and the step after it 2. The pump steps
            // must therefore keep the order of the meter library's enumeration.
            return download->GetPumpMeas(static_cast<VELMETERLib::_E_PUMP_DATA>(step - kBolus + 1), &m_pPump, &m_nPump);
        default: return E_FAIL;
        }
    } catch (const ComError& error) {
        return error.Code();
    }
}

HRESULT CMeterDownload::ReadBg(VELMETERLib::IDownload* download)
{
    FreeDiary();
    // Carbohydrates arrive in grams; the factor tells the meter how many
    // grams one of the user's display unit holds.
    ComPtr<VELORVIADATALib::IUnits> units;
    CheckHr(units.CreateInstance(VELORVIADATALib::CLSID_CoMeasurement));
    ComPtr<ILocale> locale;
    CheckHr(units.As(locale));
    m_pAppContext->ApplyLocale(locale.Detach());
    CCarbInfoHolder carb;
    // The display unit is written into the structure first, since GetCarbInfo gets the same
    // structure next.
    CheckHr(units->GetDisplayUnit(VELORVIADATALib::PARAM_CARBOHYDRATE, &carb->eUnit));
    CheckHr(units->GetCarbInfo(&carb.Get()));
    // A factor below 0.9, 0 included, is replaced by 1, so amounts count as plain grams; a unit of
    // 15 grams passes 15 on unchanged.
    const double factor = carb->dConvFactor < 0.9 ? 1.0 : carb->dConvFactor;
    return download->GetBGMeas(&m_pDiary, &m_nDiary, factor);
}

// Returns true only after Merge has finished. Invalid records force a review before the first
// summary, and refusing it drops the whole download.
bool CMeterDownload::StoreDownload(IMeterData* meterData)
{
    try {
        std::int32_t anyInvalid = 0;
        CheckHr(meterData->AnyInvalidRecords(&anyInvalid));
        if (anyInvalid && !ReviewDownload(meterData)) {
            CheckHr(meterData->CancelDownload());
            return false;
        }
        QWidget* mainFrame = meter_dialogs::MainFrame(m_pAppContext);
        for (;;) {
            std::int32_t validBg = 0, invalidBg = 0, validParam = 0, invalidParam = 0, validPump = 0, invalidPump = 0;
            // Read again on every round, because a review in between may have changed which
            // records are valid.
            CheckHr(meterData->GetDownloadStats(&validBg, &invalidBg, &validParam, &invalidParam, &validPump,
                                                &invalidPump));
            // The three kinds are added up for the summary: 30 glucose, 5 parameter and 4 pump
            // records show as 39 valid.
            const int valid = validBg + validParam + validPump;
            const int invalid = invalidBg + invalidParam + invalidPump;
            if (valid == 0 && invalid == 0) {
                CDlgOrvMessage(mainFrame).DoModal(MSG_NO_DATA_DOWNLOADED, CDlgOrvMessage::DLG_ICON_WARNING |
                                                                              CDlgOrvMessage::DLG_CONTINUE |
                                                                              CDlgOrvMessage::DLG_HELP);
                return false;
            }
            CDlgDownloadSummary summary(m_pAppContext, mainFrame);
            summary.SetCounts(valid, invalid);
            const int answer = summary.DoModal();
            if (answer == platform::ui::IDOK) {
                Merge(meterData);
                return true;
            }
            // Only a review the user accepted asks the summary again. Any
            // other answer ends the download unstored: Cancel, a summary that
            // cannot be shown, and one the program's end closed (it answers
            // 0, and every summary after it would too, for ever).
            if (answer != CDlgDownloadSummary::kReview || !ReviewDownload(meterData)) {
                CheckHr(meterData->CancelDownload());
                // Thrown only after the staging is closed, so a summary that could not be shown
                // leaves no open download behind.
                if (answer == -1) throw ComError(E_FAIL);
                return false;
            }
        }
    } catch (const ComError& error) {
        throw ExDownload(error.Code());
    }
}

// The first attempt names no preference. If the store answers that the data overlaps, the user
// chooses and the merge is repeated with that choice; other failures are thrown.
void CMeterDownload::Merge(IMeterData* meterData)
{
    std::int32_t perMinuteExceeded = 0;
    const HRESULT hr = meterData->MergeMeterData(MERGE_UNKNOWN, &perMinuteExceeded);
    if (hr == E_MERGE_RECORD_EXISTS || hr == E_MERGE_RECORDS_PER_MINUTE) {
        const int answer =
            CDlgOrvMessage(meter_dialogs::MainFrame(m_pAppContext))
                .DoModal(MSG_DATA_OVERLAP, CDlgOrvMessage::DLG_YES | CDlgOrvMessage::DLG_NO | CDlgOrvMessage::DLG_HELP |
                                              CDlgOrvMessage::DLG_DEFAULT_NO);
        // Only a Yes lets the new data win. Every other answer, also a closed message, keeps the
        // stored data.
        CheckHr(meterData->MergeMeterData(answer == CDlgOrvMessage::kYes ? MERGE_USE_NEW_DATA : MERGE_USE_ORVIA_DATA,
                                          &perMinuteExceeded));
    } else {
        CheckHr(hr);
    }
    // The merged records are the patient's now (pending until the patient is
    // saved): the download's staging closes, as a cancelled one does.
    CheckHr(meterData->CancelDownload());
    if (perMinuteExceeded)
        CDlgOrvValidate(meter_dialogs::MainFrame(m_pAppContext)).DoModal(MSG_RECORDS_NOT_MERGED, false);
}

// StoreDownload comes here before the first summary if records are invalid, and again each time
// the user picks the review in the summary.
bool CMeterDownload::ReviewDownload(IMeterData* meterData)
{
    try {
        // Accept alone counts: a review the program's end closed answers 0.
        return CDlgMeterDataReview(m_pAppContext, meterData, meter_dialogs::MainFrame(m_pAppContext)).DoModal() ==
               platform::ui::IDOK;
    } catch (const ComError& error) {
        throw ExDownload(error.Code());
    }
}
