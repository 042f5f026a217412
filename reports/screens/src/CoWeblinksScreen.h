#pragma once
// The web-links screen: a picture background and two picture buttons, each
// opening a web address kept in the machine's registry (WebLinks\1 and \2,
// value "URL"). An address is read on the first click that needs it and
// kept while the control lives. Only an absolute http or https address
// with a host is opened; anything else, or a browser that cannot be
// started, gives the web-link warning and runs nothing; a key or value that
// cannot be read gives the registry error and is tried again next time.
#include "reports/screens/src/CReportCommonWeblinks.h"
#include "reports/screens/src/CReportScreen.h"

#include "VelOtherReports/VelOtherReports.h"

#include <array>

class CoWeblinksScreen : public CReportScreen {
public:
    static constexpr CLSID Clsid = VELOTHERREPORTSLib::CLSID_CoWeblinksScreen;
    static const platform::com::InterfaceEntry* InterfaceMap() { return ScreenInterfaceMap<CoWeblinksScreen>(); }
    static HRESULT UpdateRegistry(bool registering);

    CoWeblinksScreen();

    std::string GetName() const override;
    void SetName(std::string name) override { model_.PutName(name.c_str()); }
    platform::com::ComPtr<IUnknown> GetMetaPatient() const override { return model_.GetMetaPatient(); }
    void SetMetaPatient(platform::com::ComPtr<IUnknown> patient) override { model_.PutMetaPatient(std::move(patient)); }
    // The report's name (string 102 in the module's language unless put since).
    std::string GetTitle() const override { return model_.GetTitle().value_or(std::string()); }
    std::string GetTitleAdornments() const override { return model_.GetTitleAdornments(); }

    // Opens link `n` (1 or 2) as a click on its button does.
    void OpenLink(int n);

protected:
    void OnInitDialog() override;
    void OnButtonClick(std::size_t index) override;
    void RefreshLocaleTexts() override { InitializeModel(true); }

private:
    // The report's name in the module's language; unless `localeOnly`, the
    // rest of the model too.
    void InitializeModel(bool localeOnly);

    CReportCommonWeblinks model_;
    std::array<std::string, 2> links_; // empty until read
};
