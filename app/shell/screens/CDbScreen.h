#pragma once
// Keeps screens' report settings in the database through the system data
// store's report table: the standard reports' last settings, the custom
// screens, and the settings text of a report control.
//
// Every operation raises ExNavigation: a COM failure with its own code, a
// missing interface pointer with E_POINTER. Nothing is logged here; the
// navigation and the views that call it log.
#include "app/shell/screens/CScreens.h"
#include "app/shell/views/RecordUtilities.h"
#include "platform/com/ComPtr.h"

#include <string>

class CDbScreen {
public:
    // Creates a system data object for this use and gives it the context's
    // locale. A failure is raised as a COM error (ComError).
    explicit CDbScreen(const S_APP_CONTEXT* context);
    ~CDbScreen();
    CDbScreen(const CDbScreen&) = delete;
    CDbScreen& operator=(const CDbScreen&) = delete;

    // Gives a newly created control its name and stored settings. A standard
    // screen without a sequence takes that of the stored report of its
    // control, or stores the control's current settings as a new one; other
    // screens without one (welcome, diary, web links) have no settings.
    // Stored settings the control cannot take (a date that does not exist, a
    // value the control refuses) leave it with its own settings; the result
    // is then the code of the refusal, else S_OK (a text without 31 numbers
    // is ignored as ApplySettings ignores it).
    HRESULT LoadSettings(CScreen& screen, IUnknown* control);
    // Replaces the stored report of the screen with the control's current settings.
    void SaveSettings(const CScreen& screen, IUnknown* control);
    // Stores a new report of the screen's group with the control's current
    // settings; the screen takes its sequence.
    void AddReport(CScreen& screen, IUnknown* control);
    void DeleteReport(const CScreen& screen);
    // Appends a screen for each stored custom report: its control, sequence
    // and name; command, name id and bitmaps 0 until the caller fills them.
    // `screens` is left as it was when a report cannot be read.
    void LoadCustomScreens(CScreens& screens);
    // The stored standard report whose class identifier text is exactly
    // `clsid` (letter case counts) read into `info`, which must hold no strings.
    bool FindStoredReport(const std::string& clsid, _S_REPORT_INFO& info);

    // The control's settings text; zeros for what it does not offer.
    std::string GetSettings(IUnknown* control);
    // Puts the settings of `settings` into the control. An empty text, or one
    // without 31 numbers or with a date that does not exist, is ignored.
    void ApplySettings(IUnknown* control, const std::string& settings);

private:
    // Puts stored settings into the control; when they are refused part way
    // the control gets back the settings it had. S_OK or the refusal's code.
    HRESULT ApplyStoredSettings(IUnknown* control, const std::string& settings);
    void ReadReport(_E_REPORT_GROUP group, std::int32_t sequence, _S_REPORT_INFO& info);
    // The record for storing `screen` with `control`'s settings.
    void FillReport(const CScreen& screen, std::int32_t sequence, IUnknown* control, _S_REPORT_INFO& info);

    const S_APP_CONTEXT* m_pContext;
    platform::com::ComPtr<VELORVIADATALib::IReports> m_pReports;
};
