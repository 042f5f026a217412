#pragma once
// The general page of the meter set-up (template 1029): the language the
// meter speaks and its display options, each a group of radio buttons. The
// values live in the patient's meter set-up (IMeterSetup); a patient without
// them gets defaults from the program's language and the user's locale. The
// blood-glucose unit and the tip switch of the options pass through
// unchanged. The send writes the meter's text languages, language and
// options, and the patient's events with empty texts when the meter's text
// languages changed.
#include "app/meter/CMeterSetupPage.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "VelMeter/MeterInterfaces.h"

#include <cstdint>
#include <vector>

class CDlgMeterGenProps : public CMeterSetupPage {
public:
    enum { IDD = 1029 };
    // The language radios.
    enum {
        IDC_GERMAN = 1069,
        IDC_ENGLISH = 1068,
        IDC_FRENCH = 1070,
        IDC_SPANISH = 1072,
        IDC_ITALIAN = 1071,
        IDC_DUTCH = 1073,
        IDC_SWEDISH = 1074,
    };
    // The option radios.
    enum {
        IDC_DATE_EURO = 1079,
        IDC_DATE_US = 1080,
        IDC_TIME_24 = 1083,
        IDC_TIME_12 = 1081,
        IDC_DECIMAL_COMMA = 1032,
        IDC_DECIMAL_PERIOD = 1031,
        IDC_BACKLIGHT_ON = 1036,
        IDC_BACKLIGHT_OFF = 1037,
        IDC_BEEPER_ON = 1038,
        IDC_BEEPER_OFF = 1039,
        IDC_INCREMENT_TENTH = 1033,
        IDC_INCREMENT_HALF = 1034,
        IDC_INCREMENT_WHOLE = 1035,
    };
    static constexpr std::uint32_t MSG_SETUP_UNEXPECTED_ERROR = 0x4F2F0034;
    static constexpr const char* kLogTitle = "Meter Setup Error - General Properties";

    explicit CDlgMeterGenProps(S_APP_CONTEXT* context, unsigned templateId = IDD);
    ~CDlgMeterGenProps() override;

    // Reads the language and options, giving missing ones their defaults.
    void LoadFromPatient(IUnknown* patient) override;
    bool SaveToPatient() override;
    void StoreInto(IUnknown* patient) override;
    HRESULT Validate() override;

    // Reads what the send needs from the patient (its meter text languages
    // and events); UI thread, before the send.
    void PrepareSend();
    // Writes the page's values to the meter (worker thread); the language.
    VELMETAPATIENTLib::_E_METER_LANGUAGE SendToMeter(VELMETERLib::ISetup* setup);

    VELMETAPATIENTLib::_E_METER_LANGUAGE GetLanguage() const { return m_language; }
    const VELMETAPATIENTLib::_S_METER_OPTIONS& GetOptions() const { return m_options; }

protected:
    bool BuildControls() override;
    void LoadControls() override;

private:
    // The radios into the language and the options.
    void ReadControls();
    void ApplyDefaults();
    void Store(VELMETAPATIENTLib::IMeterSetup* setup);

    platform::com::ComPtr<VELMETAPATIENTLib::IMeterSetup> m_pMeterSetup;
    VELMETAPATIENTLib::_S_METER_OPTIONS m_options{};
    VELMETAPATIENTLib::_E_METER_LANGUAGE m_language = VELMETAPATIENTLib::MTRLANG_NONE;
    // Read by PrepareSend for the worker.
    std::vector<VELMETERLib::_E_METER_LANGUAGE> m_textLanguages;
    std::vector<VELMETERLib::_E_EVENT> m_events;
};

// The reduced general page (template 1033) the set-up operation keeps but
// never shows.
class CDlgMeterGenPropsB : public CDlgMeterGenProps {
public:
    enum { IDD = 1033 };
    explicit CDlgMeterGenPropsB(S_APP_CONTEXT* context) : CDlgMeterGenProps(context, IDD) {}
};
