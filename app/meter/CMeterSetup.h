#pragma once
// The meter set-up operation: the choice dialog, then the set-up sheet with
// the general, pump profile, tips and diary defaults pages loaded from the
// patient. Save stores the pages' values with the patient; Send stores
// them, checks that the meter knows the patient's insulins, and sends them
// over a meter connection in four steps on its worker (general, pump
// profiles, tips, diary defaults). The patient is saved before anything is
// sent, so the settings stay stored whatever the meter does. Failures leave
// as ExSetup with their code.
#include "app/meter/CMeterOperation.h"
#include "app/meter/CMeterSetupPage.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "platform/sys/WinTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CDlgMeterGenProps;
class CDlgPumpProfilePage;
class CDlgTips;
class CDlgDiaryDefaults;

class CMeterSetup : public CMeterOperation {
public:
    // The sheet's caption.
    static constexpr std::uint32_t IDS_SETUP_CAPTION = 61373;
    static constexpr std::uint32_t MSG_SETUP_DONE = 0x4F2F0046;
    // The meter took none of the settings sent.
    static constexpr std::uint32_t MSG_SETUP_NOT_TAKEN = 0x4F2F0090;

    // Makes the pages; a page that cannot be made raises ExSetup.
    explicit CMeterSetup(S_APP_CONTEXT* context);
    ~CMeterSetup() override;

    // TRUE when the patient may have changed (stored, or the sheet left
    // without storing); FALSE when the user stopped before the sheet or
    // before the meter was reached, or the meter lacks the patient's
    // insulins. The sheet's Save and Send write the pages into the patient
    // and store it through `store` (false: refused and told, the sheet stays
    // open). Failures raise ExSetup.
    BOOL SetUp(VELMETAPATIENTLib::IMetaPatient* patient, const std::function<bool()>& store);
    // The connection part: the preparation dialog, then the connection
    // dialog; a connection that ended in an error raises its code.
    BOOL SendSetup(VELMETAPATIENTLib::IMetaPatient* patient);

    // User-interface thread: runs the four steps, each after its page read
    // what it sends from the patient; false when the connection was lost.
    // A meter that took none of the settings is named in a message.
    bool OnConnected(CMeterConnection* connection, IUnknown* patient) override;
    // Worker thread: step 0 to 3 with the meter's set-up interface.
    HRESULT DoOperation(VELMETERLib::IConnection* meter, std::int32_t step) override;

private:
    // Reads from the patient what step `step` sends.
    void PrepareStep(std::int32_t step);

    CDlgMeterGenProps& General() const;
    CDlgPumpProfilePage& PumpProfile() const;
    CDlgTips& Tips() const;
    CDlgDiaryDefaults& DiaryDefaults() const;
    // The four pages the sheet shows, in its order.
    std::vector<CMeterSetupPage*> ShownPages() const;

    // The pages, held by their base (CDlgMeterGenPropsB, CDlgMeterGenProps,
    // CDlgPumpProfilePage, CDlgTips, CDlgDiaryDefaults), freed in reverse order.
    std::unique_ptr<CMeterSetupPage> m_pGenPropsB;
    std::unique_ptr<CMeterSetupPage> m_pGenProps;
    std::unique_ptr<CMeterSetupPage> m_pPumpProfile;
    std::unique_ptr<CMeterSetupPage> m_pTips;
    std::unique_ptr<CMeterSetupPage> m_pDiaryDefaults;
    std::int32_t m_setupChoice = 0;
    // The meter language the general page's send returned, for the tips' send.
    std::int32_t m_meterLanguage = 0;
    // Whether the meter took any setting of this send; written by the
    // worker's steps, read after them.
    bool m_meterTook = false;
};
