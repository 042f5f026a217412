/*
 * Compares the meter's insulin status and insulin types with the patient's and settles a
 * difference in the direction the user picks. Check stores the meter's side in meterStatus_ and
 * meterTypes_; Run adds the patient's usesInsulin_, and on a choice for the patient overwrites
 * meterTypes_ with the patient's types before Apply sends them. typesUnchanged_ tells Apply
 * whether the types go out at all or just the status.
 */
#include "app/meter/CMatchInsulins.h"

#include "app/meter/CDlgMatchInsulinTypes.h"
#include "app/meter/CMeterConnection.h"
#include "app/meter/SystemNames.h"
#include "app/shell/views/RecordHolder.h"
#include "VelMeter/MeterErrors.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"

#include <algorithm>

using namespace VELMETERLib;
using platform::com::CheckHr;

namespace {
constexpr int kTypes = 3; // insulins 1 to 3 are compared
}

HRESULT CMatchInsulins::Check(ISetup* meter)
{
    if (!meter) return S_MTR_NOT_SUPPORTED;
    HRESULT hr = meter->GetInsulinStatus(&meterStatus_);
    if (FAILED(hr)) return hr;
    _E_INSULIN* types = nullptr;
    std::int16_t count = 0;
    hr = meter->GetInsulinTypes(&types, &count);
    // From here on meterTypes_ is what Run compares; a null array or a negative count leaves it
    // empty.
    meterTypes_.assign(types, types ? types + std::max<std::int16_t>(count, 0) : types);
    CoTaskMemFree(types);
    return hr;
}

HRESULT CMatchInsulins::Apply(ISetup* meter)
{
    if (!meter) return S_MTR_NOT_SUPPORTED;
    HRESULT hr = meter->PutInsulinStatus(usesInsulin_);
    // While typesUnchanged_ holds, the status alone is written and the meter's own types stay as
    // they are.
    if (FAILED(hr) || typesUnchanged_) return hr;
    std::vector<_E_INSULIN> types;
    for (std::int32_t type : meterTypes_) types.push_back(static_cast<_E_INSULIN>(type));
    hr = meter->PutInsulinTypes(types.data(), static_cast<std::int16_t>(types.size()));
    // The refusal is not a failure code, and ApplyMatch ends the connection when it sees it.
    // Turning it into S_OK after the user chose to continue keeps the connection open.
    if (hr == S_MTR_OUT_OF_RANGE &&
        CDlgOrvMessage().DoModal(MSG_INSULIN_MISMATCH, CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_CANCEL |
                                                           CDlgOrvMessage::DLG_HELP) == CDlgOrvMessage::kContinue)
        hr = S_OK;
    return hr;
}

bool CMatchInsulins::Run(IUnknown* patient, CMeterConnection* connection, QWidget* parent)
{
    return Guarded([&] {
        if (!connection->CheckMatch(this)) return true;
        platform::com::ComPtr<VELMETAPATIENTLib::IPatientInsulins> insulins;
        CheckHr(patient->QueryInterface(VELMETAPATIENTLib::IPatientInsulins::Iid, insulins.ReleaseAndGetVoidAddress()),
                "IPatientInsulins");
        CRecordArrayHolder<VELMETAPATIENTLib::_S_PATIENT_INSULIN, FreePatientInsulin> records;
        CheckHr(insulins->GetInsulinsInfo(&usesInsulin_, records.Receive(), records.ReceiveCount()),
                "GetInsulinsInfo");
        // Both lists are padded with 0 to three places so they compare position by position: a
        // meter reporting 5, 7 becomes 5, 7, 0, and a fourth type is ignored.
        std::vector<std::int32_t> meterList(kTypes, 0), patientList(kTypes, 0);
        for (int i = 0; i < kTypes && i < int(meterTypes_.size()); ++i) meterList[i] = meterTypes_[i];
        // Records are placed by their insulin number, not by their order in the array; a number
        // without a record stays 0, and of two records with the same number the later one counts.
        for (int number = 1; number <= kTypes; ++number)
            for (const auto& record : records)
                if (record.nInsNumber == number) patientList[number - 1] = record.eInsulin;

        // Different types matter only for a patient who uses insulin; otherwise just the status
        // below is compared.
        if (meterList != patientList && usesInsulin_) {
            if (!connection->IsConnected()) return false;
            CDlgMatchInsulinTypes dialog(m_pAppContext, parent);
            dialog.SetLists(meterList, patientList);
            switch (dialog.DoModal()) {
            case CDlgMatchBase::KEEP_METER: {
                // The patient's own abbreviation stays where the insulin stays.
                const SystemNames names(m_pAppContext);
                std::vector<platform::com::Bstr> abbreviations;
                std::vector<VELMETAPATIENTLib::_S_PATIENT_INSULIN> kept;
                // With meter types 5, 7, 0 against the patient's 5, 6, 0, insulin 1 keeps the
                // patient's abbreviation, while insulin 2 takes the one SystemNames gives for 7.
                for (int k = 1; k <= kTypes; ++k) {
                    const std::int32_t insulin = meterList[k - 1];
                    std::string abbreviation;
                    bool own = false;
                    for (const auto& record : records)
                        if (record.nInsNumber == k && record.eInsulin == insulin) {
                            abbreviation = platform::com::BstrToUtf8(record.pszInsAbbr);
                            own = true;
                        }
                    abbreviations.emplace_back(own ? abbreviation : names.InsulinAbbreviation(insulin));
                }
                // The records borrow raw pointers from abbreviations, so that vector is complete
                // before this loop and must outlive PutInsulinsInfo.
                for (int k = 1; k <= kTypes; ++k)
                    kept.push_back({static_cast<std::int16_t>(k),
                                    static_cast<VELMETAPATIENTLib::_E_INSULIN>(meterList[k - 1]),
                                    abbreviations[k - 1].Get()});
                CheckHr(insulins->PutInsulinsInfo(usesInsulin_, kept.data(), kTypes), "PutInsulinsInfo");
                SavePatient(patient);
                break;
            }
            case CDlgMatchBase::USE_PATIENT:
                typesUnchanged_ = false;
                meterTypes_ = patientList;
                connection->ApplyMatch(this);
                break;
            default:
                return false;
            }
        }
        // Reached with equal types, after keeping the meter's, or without insulin use. Both sides
        // are reduced to yes or no first, so a status of 1 against 2 is no difference, but 1
        // against 0 is written. After a choice for the patient, Apply has already sent the status.
        if (typesUnchanged_ && (usesInsulin_ != 0) != (meterStatus_ != 0)) {
            if (!connection->IsConnected()) return false;
            connection->ApplyMatch(this);
        }
        return true;
    });
}
