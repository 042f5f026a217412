#pragma once
// The diary defaults page of the meter set-up (template 1028): for each of
// the eight meal time blocks the patient's regimen entry (doses of the
// patient's three insulins, carbohydrates in the display unit, exercise type
// and duration, four events), one block at a time chosen by its radio. The
// store checks the entries whenever the user leaves a block or the page; a
// refused entry keeps its block shown and tells why. The fourth dose is not
// shown: it is saved and sent as loaded. The send writes the eight entries
// with the patient's time-block start times.
#include "app/meter/CMeterSetupPage.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "VelMeter/MeterInterfaces.h"
#include "VelOrviaData/VelOrviaData.h"
#include "VelUtilities/CFormatOrvData.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform::ui {
class ControlSite;
}

class CDlgDiaryDefaults : public CMeterSetupPage {
public:
    enum { IDD = 1028 };
    enum {
        IDC_TITLE = 1093,
        IDC_INSULIN1_LABEL = 1067,
        IDC_INSULIN2_LABEL = 1069,
        IDC_INSULIN3_LABEL = 1075,
        IDC_DOSE1 = 1068,
        IDC_DOSE2 = 1070,
        IDC_DOSE3 = 1076,
        IDC_CARBS = 1078,
        IDC_CARB_UNIT = 1080,
        IDC_EXERCISE_NONE = 1024,
        IDC_EXERCISE_EASY = 1025,
        IDC_EXERCISE_MEDIUM = 1026,
        IDC_EXERCISE_HARD = 1027,
        IDC_HOURS = 1082,
        IDC_MINUTES = 1083,
        IDC_EVENT_A = 1089,
        IDC_EVENT_B = 1090,
        IDC_EVENT_C = 1039,
        IDC_EVENT_D = 1040,
    };
    // The time blocks' radios, block 1 to 8.
    static constexpr int kBlockRadios[8] = {1021, 1022, 1023, 1028, 1029, 1030, 1031, 1020};
    static constexpr std::uint32_t IDS_NO_EVENT = 61272;
    static constexpr std::uint32_t IDS_TITLE = 61354;
    static constexpr std::uint32_t MSG_VALUE_OUT_OF_RANGE = 0x4F2F0022;
    static constexpr std::uint32_t MSG_SETUP_UNEXPECTED_ERROR = 0x4F2F0034;
    static constexpr const char* kLogTitle = "Meter Setup Error - Diary Defaults";

    // Opens the measurement and system data objects and reads the display
    // parameters; a failure raises its COM error.
    explicit CDlgDiaryDefaults(S_APP_CONTEXT* context);
    ~CDlgDiaryDefaults() override;

    void LoadFromPatient(IUnknown* patient) override;
    bool SaveToPatient() override;
    void StoreInto(IUnknown* patient) override;
    // Takes the controls into the shown block's entry and has the store check all entries.
    HRESULT Validate() override;
    // The duration rules and the title.
    void OnIdle() override;

    // Reads the patient's time blocks; UI thread, before the send.
    void PrepareSend();
    // Writes the entries and time blocks to the meter (worker thread).
    void SendToMeter(VELMETERLib::ISetup* setup);

    // A time block's radio was checked by the user: the block is shown when
    // the current one validates.
    void SelectTimeBlock(int block);
    int CurrentTimeBlock() const { return m_currentBlock; }
    const std::vector<VELMETAPATIENTLib::_S_REGIMEN>& Regimen() const { return m_regimen; }

protected:
    bool BuildControls() override;
    void LoadControls() override;
    bool event(QEvent* event) override;

    // The display parameters, as the measurement object gives them.
    VELORVIADATALib::_S_MEAS_DISPLAY_PARAM m_carbParam{};
    VELORVIADATALib::_S_ITEM_DISPLAY_PARAM m_doseParam{};
    VELORVIADATALib::_S_ITEM_DISPLAY_PARAM m_durationParam{};

private:
    void ShowTimeBlock();
    void ReadControls(VELMETAPATIENTLib::_S_REGIMEN& entry);
    HRESULT Report(const std::vector<VELMETAPATIENTLib::_S_REGIMEN_VALIDATION>& validation);
    // Tells that the carbohydrates are out of range and focuses their edit.
    void CarbsOutOfRange();
    void StepCarbs(bool up);
    void StepDose(int id, bool up);
    void StepHours(bool up);
    void StepMinutes(bool up);
    void NormaliseDose(int id);

    platform::ui::ControlSite* Control(int id) const;
    std::string Text(int id) const;
    // Writes a text the edit's mask may not take: through a mask of its length.
    void WriteFitting(int id, const std::string& text);
    void SetMask(int id, const std::string& mask);
    bool IsChecked(int id) const;
    void Check(int id, bool checked);
    void Enable(int id, bool enabled);
    bool IsEnabled(int id) const;
    // The value of a text in the display's number format; NaN when it is none.
    double ValueOf(const std::string& text) const;
    std::string DoseText(double value) const;
    std::string CarbText(double value, bool standardUnit);
    std::string NumberText(double value, short precision) const;

    platform::com::ComPtr<VELMETAPATIENTLib::IRegimen> m_pRegimen;
    platform::com::ComPtr<VELORVIADATALib::IPresentation> m_pPresentation;
    platform::com::ComPtr<VELORVIADATALib::IUnitConv> m_pUnitConv;
    platform::com::ComPtr<VELORVIADATALib::IInsulins> m_pInsulins;
    CFormatOrvData m_formatter;
    std::string m_carbUnit;
    std::vector<VELMETAPATIENTLib::_S_REGIMEN> m_regimen;
    std::map<int, std::size_t> m_blockIndex;
    bool m_handlersEnabled = true;
    int m_currentBlock = 8;
    std::string m_savedHours, m_savedMinutes;
    // Read by PrepareSend for the worker.
    std::vector<VELMETERLib::_S_TIME_BLOCK> m_timeBlocks;
};
