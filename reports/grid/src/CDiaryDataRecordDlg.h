#pragma once
// The dialog in which the user enters a new diary record or changes a stored
// one (template 6002): date and time, meal time block, blood glucose with
// its control-solution level, three insulin doses, carbohydrates, exercise
// with its duration and four events. The record is shown in the display
// units; Store converts it back to the standard units and lets the patient
// store check it, naming the first refused field and keeping the dialog
// open. Editing never changes the stored blood glucose, nor the stored
// carbohydrates unless the user touched them. UI thread only.
#include "VelUtilities/CDlgOrvBase.h"
#include "VelUtilities/CPelCombo.h"
#include "VelUtilities/CPelDEdit.h"
#include "VelUtilities/CPelMEdit.h"
#include "VelUtilities/CPelPush.h"
#include "VelUtilities/CPelRadio.h"
#include "VelUtilities/CPelText.h"

#include "VelMetaPatient/VelMetaPatient.h"
#include "VelOrviaData/VelOrviaData.h"

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CRptCmnDiaryData;

class CDiaryDataRecordDlg : public CDlgOrvBase {
public:
    enum {
        IDC_DATE = 1071,
        IDC_TIME = 1055,
        IDC_MEAL_BLOCK = 1037,
        IDC_BG = 1057,
        IDC_BG_UNIT = 1066,
        IDC_CONTROL_NONE = 1020, // 1021 to 1023: control solution levels 1 to 3
        IDC_INSULIN1 = 1038,
        IDC_INSULIN2 = 1041,
        IDC_INSULIN3 = 1042,
        IDC_DOSE1 = 1068,
        IDC_DOSE2 = 1070,
        IDC_DOSE3 = 1076,
        IDC_CARBS = 1078,
        IDC_CARB_UNIT = 1080,
        IDC_EXERCISE_NONE = 1024, // 1025 to 1027: easy, medium, hard
        IDC_HOURS = 1082,
        IDC_MINUTES = 1083,
        IDC_EVENT1 = 1089,
        IDC_EVENT2 = 1090,
        IDC_EVENT3 = 1039,
        IDC_EVENT4 = 1040,
        IDC_STORE = 1007,
        IDC_CANCEL = 1005,
        IDC_HELP = 1004,
    };
    static constexpr std::uint32_t MSG_VALUE_OUT_OF_RANGE = 0x4F2F0022;
    static constexpr std::uint32_t MSG_BG_VALUE_OUT_OF_RANGE = 0x4F2F0023;
    static constexpr std::uint32_t MSG_DATE_INVALID = 0x4F2F002E;
    static constexpr std::uint32_t MSG_TIME_INVALID = 0x4F2F002F;

    // Adding a record: the diary's default record to start from.
    CDiaryDataRecordDlg(CRptCmnDiaryData& model, platform::gdi::HPALETTE palette, QWidget* parent);
    // Editing the record at `index` of the model's record set.
    CDiaryDataRecordDlg(CRptCmnDiaryData& model, long index, platform::gdi::HPALETTE palette, QWidget* parent);
    ~CDiaryDataRecordDlg() override;

    // Builds and fills the dialog, then runs it: IDOK after a stored record,
    // IDCANCEL otherwise (also when the record or the controls could not be
    // read). A store failure other than a refused record throws
    // platform::com::ComError.
    int DoModal();
    // The record: in standard units after IDOK.
    void GetRecord(VELMETAPATIENTLib::_S_DIARY_DATA& record) const { record = record_; }
    // Stores the record the user confirmed (standard units), at OK: false
    // when it was not stored (the store has told why), and the dialog stays
    // open with what was typed for the user to try again or cancel. What the
    // store throws ends the dialog with IDCANCEL and leaves DoModal.
    using Store = std::function<bool(VELMETAPATIENTLib::_S_DIARY_DATA& record)>;
    void SetStore(Store store) { storeRecord_ = std::move(store); }

    // Reads, converts and checks the record; closes with IDOK when the store
    // accepts it, else says why and stays open.
    void OnStore();
    // Says which field the store refused and focuses it: the reading, a dose,
    // the carbohydrates (after the fourth dose, which has no field, the
    // carbohydrates are still checked); the general message when no field
    // explains the refusal.
    void ShowValidation(const VELMETAPATIENTLib::_S_DIARY_DATA_VALIDATION& validation);

    // The dialog's control with `id` (null before DoModal built it).
    CWndWrapperBase* Control(unsigned id) const;

protected:
    // Closing the window cancels.
    void reject() override;

    // The fields' limits (display units; the duration in minutes), read when the dialog is made.
    VELORVIADATALib::_S_MEAS_DISPLAY_PARAM bgLimits_{}, carbLimits_{};
    VELORVIADATALib::_S_ITEM_DISPLAY_PARAM doseLimits_{}, durationLimits_{};

private:
    bool BuildControls();
    bool OnInitDialog();
    void FillRecord();
    void FillTimeBlocks();
    void FillBloodGlucose();
    void FillInsulins();
    void FillEvents();
    // The edit takes `text` whatever its mask allows; the mask stays.
    void SetTextUnmasked(const CPelMEdit& edit, const std::string& text);
    void SetBgMask();
    // Dose k (0 to 2): enabled with an insulin, else disabled and 0.
    void UpdateDoseEdit(int k);
    void OnInsulinChanged(int k);
    void StepBg(bool up);
    void StepCarbs(bool up);
    void StepDose(int k, bool up);
    void StepHours(bool up);
    void StepMinutes(bool up);
    void LeaveEdit(unsigned id);
    // Empties and locks the duration without exercise, brings it back with
    // one, and locks the minutes while the hours are at their limit.
    void UpdateExerciseDuration();
    void NormaliseMinutes();
    void EnableControlLevels();
    // Reads the controls into the record (display units).
    void ReadControls();
    // Message `message` with the limits as its inserts, then the unit.
    void ShowOutOfRange(std::uint32_t message, double minimum, double maximum, std::int16_t precision,
                        const std::string& unit);
    bool IsChecked(unsigned id) const;
    long SelectedData(const CPelCombo& combo) const;
    void SelectData(const CPelCombo& combo, long data) const;
    int MinuteLimit() const;

    CRptCmnDiaryData& model_;
    long index_; // -1 when adding
    VELMETAPATIENTLib::_S_DIARY_DATA record_{};  // display units while open
    VELMETAPATIENTLib::_S_DIARY_DATA initial_{}; // standard units
    std::string bgUnit_, carbUnit_;
    std::string savedHours_, savedMinutes_;
    bool carbsTouched_ = false; // by the user: the dialog's own rewriting does not count
    bool settingText_ = false;
    bool inDurationUpdate_ = false;
    bool built_ = false;
    Store storeRecord_;
    std::exception_ptr storeError_;

    std::unique_ptr<CPelDEdit> date_, time_;
    std::unique_ptr<CPelMEdit> bg_, carbs_, hours_, minutes_;
    std::unique_ptr<CPelMEdit> doses_[3];
    std::unique_ptr<CPelCombo> mealBlock_;
    std::unique_ptr<CPelCombo> insulins_[3];
    std::unique_ptr<CPelCombo> events_[4];
    std::unique_ptr<CPelRadio> controlLevels_[4];
    std::unique_ptr<CPelRadio> exercises_[4];
    std::unique_ptr<CPelText> bgUnitText_, carbUnitText_;
    std::unique_ptr<CPelPush> store_, cancel_, help_;
    std::map<unsigned, CWndWrapperBase*> controls_;
};
