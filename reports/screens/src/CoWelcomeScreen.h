#pragma once
// The start page: a picture background and three picture buttons that ask
// the host, through IOrvReportEvents::UserCommand, to download meter data,
// open the diary data or open the standard reports. It shows no patient
// data; its title is its own text (string 101 once the window exists, or
// the name put last).
#include "reports/screens/src/CReportScreen.h"

#include "VelOtherReports/VelOtherReports.h"

class CoWelcomeScreen : public CReportScreen {
public:
    static constexpr CLSID Clsid = VELOTHERREPORTSLib::CLSID_CoWelcomeScreen;
    static const platform::com::InterfaceEntry* InterfaceMap() { return ScreenInterfaceMap<CoWelcomeScreen>(); }
    static HRESULT UpdateRegistry(bool registering);

    CoWelcomeScreen();

    std::string GetName() const override { return title_; }
    // The name replaces the title.
    void SetName(std::string name) override { title_ = std::move(name); }
    platform::com::ComPtr<IUnknown> GetMetaPatient() const override { return {}; }
    // The welcome screen shows no patient data: the patient is not kept.
    void SetMetaPatient(platform::com::ComPtr<IUnknown>) override {}
    std::string GetTitle() const override { return title_; }
    std::string GetTitleAdornments() const override { return {}; }

protected:
    void OnInitDialog() override;
    void OnButtonClick(std::size_t index) override;
    void OnDestroy() override;

private:
    std::string title_; // empty until a name is put or the window exists
};
