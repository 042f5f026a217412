#pragma once
// The meter download: the preparation dialog, the connection dialog, whose
// steps bring the meter's records (blood glucose with carbohydrates,
// insulins and events; ketones, HbA1c; boluses, temporary basal rates,
// square-wave boluses) into the patient's download staging, then the review
// of invalid records, the summary and the merge into the stored diary.
// Failures leave as ExDownload with their code.
#include "app/meter/CMeterOperation.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/sys/WinTypes.h"

#include <cstdint>

class CMeterDownload : public CMeterOperation {
public:
    explicit CMeterDownload(S_APP_CONTEXT* context);
    ~CMeterDownload() override;

    // TRUE when records were stored (the document then refreshes its views).
    BOOL Download(VELMETAPATIENTLib::IMetaPatient* patient);

    // User-interface thread: the steps in turn, each kind handed to the
    // staging once its step ended; false when the connection was lost or cancelled.
    bool OnConnected(CMeterConnection* connection, IUnknown* patient) override;
    // Worker thread: one step's meter call; E_FAIL for a step that does not exist.
    HRESULT DoOperation(VELMETERLib::IConnection* meter, std::int32_t step) override;

    // After the connection: review of invalid records, summary, merge; true when stored.
    bool StoreDownload(VELMETAPATIENTLib::IMeterData* meterData);
    // The review dialog over the staged records; false when the user cancelled it.
    bool ReviewDownload(VELMETAPATIENTLib::IMeterData* meterData);

    // The steps: blood glucose; ketones; HbA1c; boluses; temporary basal rates; square-wave boluses.
    enum Step : std::int32_t { kBg = 0, kKetones = 1, kHba1c = 2, kBolus = 4, kTempBasal = 5, kSquareWave = 6 };

private:
    HRESULT ReadBg(VELMETERLib::IDownload* download);
    void Merge(VELMETAPATIENTLib::IMeterData* meterData);
    void FreeDiary();
    void FreeParams();
    void FreePump();

    // As the meter object allocated them (its record types have the patient store's layouts).
    VELMETERLib::_S_DIARY_DATA* m_pDiary = nullptr;
    std::int16_t m_nDiary = 0;
    VELMETERLib::_S_PARAM_DATA* m_pParams = nullptr;
    std::int16_t m_nParams = 0;
    VELMETERLib::_S_PUMP_DATA* m_pPump = nullptr;
    std::int16_t m_nPump = 0;
};
