#pragma once
// The tips page of the meter set-up (template 1032): every tip of the
// catalogue (standard tips and the users' custom tips) in a grid with a
// check box each, the count of chosen tips (1088), the switch for tip
// messages on the meter (1065), and Add (1693), Edit (1008) and Delete
// (1009) for custom tips, also on the grid's context menu (menu 351). The
// patient keeps which tips are chosen and whether tips are on; exactly ten
// must be chosen. Changes to custom tips reach the catalogue at once,
// whatever becomes of the sheet. The send writes the tip status and the
// chosen tips in the meter's first four text languages.
#include "app/meter/CMeterSetupPage.h"
#include "app/meter/CTipsGridWnd.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "VelMeter/MeterInterfaces.h"
#include "VelOrviaData/VelOrviaData.h"

#include <cstdint>
#include <vector>

class CDlgTips : public CMeterSetupPage {
public:
    enum { IDD = 1032 };
    enum {
        IDC_COUNT = 1088,
        IDC_ENABLED = 1065,
        IDC_GRID = 1118,
        IDC_ADD = 1693,
        IDC_EDIT = 1008,
        IDC_DELETE = 1009,
    };
    // The check boxes' pictures (bitmap 350).
    enum { IDB_CHECK_BOXES = 350 };
    enum { IDR_CONTEXT_MENU = 351, ID_ADD_TIP = 32837, ID_EDIT_TIP = 32838, ID_DELETE_TIP = 32839 };
    enum : std::uint32_t {
        IDS_COUNT = 61344,
        IDS_ADD_CAPTION = 61374,
        IDS_EDIT_CAPTION = 61375,
        IDS_STANDARD_HEADING = 61391,
        IDS_CUSTOM_HEADING = 61392,
    };
    static constexpr std::uint32_t MSG_TIPS_INVALID = 0x4F2F0026;
    static constexpr std::size_t kTipsRequired = 10;

    // Opens the catalogue in the program's language; a failure raises its COM error.
    explicit CDlgTips(S_APP_CONTEXT* context);
    ~CDlgTips() override;

    void LoadFromPatient(IUnknown* patient) override;
    bool SaveToPatient() override;
    void StoreInto(IUnknown* patient) override;
    HRESULT Validate() override;
    // The grid's values into the entries, the count and the custom-tip commands' states.
    void OnIdle() override;

    // Reads the meter's text languages from the patient; UI thread, before the send.
    void PrepareSend();
    // Writes the tip status and the chosen tips' texts to the meter (worker
    // thread). The meter language the general page's send returned is not used.
    void SendToMeter(VELMETERLib::ISetup* setup, std::int32_t meterLanguage = 0);

    void OnAdd();
    void OnEdit();
    void OnDelete();

    CTipsGridWnd* Grid() const { return m_pGrid; }
    bool TipsEnabled() const { return m_enabled; }
    const std::vector<std::uint32_t>& ChosenIds() const { return m_chosenIds; }
    std::size_t ChosenCount() const;

protected:
    bool BuildControls() override;
    void LoadControls() override;
    // The grid's notifications and its menu's commands.
    bool event(QEvent* event) override;

private:
    void Store(VELMETAPATIENTLib::ITips* tips) const;
    // The custom entry of the selected row, with its index; null when the
    // selected row is none.
    TipEntry* SelectedCustom(std::size_t* index) const;
    // Runs the body of the command `handler` ("CDlgTips::OnAdd"). A failure
    // it raises is written to the error log and told: a change the database
    // refused by its cause (a full disk, another program holding the
    // database), anything else as unexpected. True when the body ran through.
    bool Guarded(const char* handler, const std::function<void()>& body);
    // The tip dialog with caption `caption`, starting from `text`, until what
    // was typed is stored by `store` or the dialog is cancelled: a text the
    // database refused is told and comes again as it was typed.
    void EnterTip(std::uint32_t caption, std::string text, const char* handler,
                  const std::function<void(const std::string&)>& store);

    platform::com::ComPtr<VELMETAPATIENTLib::ITips> m_pPatientTips;
    platform::com::ComPtr<VELORVIADATALib::ITips> m_pCatalogue;
    bool m_enabled = false;
    std::vector<std::uint32_t> m_chosenIds;
    std::vector<TipEntry> m_standard, m_custom;
    CTipsGridWnd* m_pGrid = nullptr;
    // Read by PrepareSend for the worker.
    std::vector<std::int32_t> m_textLanguages;
};
