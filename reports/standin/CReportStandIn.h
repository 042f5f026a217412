#pragma once
// The report control that stands in for a report not built yet: one class for
// every screen of the program's screen tables (StandInScreens.h), created
// under each screen's class identifier. It answers the report control
// contract with nothing to report: its title is the screen's name, it shows
// and prints one page saying the report is not built yet, supports no
// command besides help (its screen's topic), has no legend or settings
// pages. Its IOrvReportEvents connection point takes sinks but raises nothing.
#include "reports/standin/StandInScreens.h"

#include "VelGridReports/VelGridReports.h"
#include "VelOtherReports/IPatientOverride.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/ui/COleControl.h"

class CStandInTexts;

class CReportStandIn : public platform::ui::COleControl,
                       public VELGRIDREPORTSLib::IOrvReport,
                       public VELGRIDREPORTSLib::IOrvReportOnScreen,
                       public VELGRIDREPORTSLib::IOrvReportPrinted,
                       public VELOTHERREPORTSLib::IPatientOverride,
                       public ILocale {
public:
    static constexpr bool NotAggregatable = true;
    // The interfaces of a stand-in class T (derived from this one), in the order QueryInterface answers them.
    template <class T>
    static const platform::com::InterfaceEntry* StandInInterfaceMap()
    {
        using platform::com::Via;
        return platform::com::InterfaceMapOf<T, Via<IDispatch, platform::ui::COleControl>, IWindowedControl,
                                             IConnectionPointContainer, platform::com::IPersistBag,
                                             ISpecifyPropertyPages, VELGRIDREPORTSLib::IOrvReport,
                                             VELGRIDREPORTSLib::IOrvReportOnScreen,
                                             VELGRIDREPORTSLib::IOrvReportPrinted,
                                             VELOTHERREPORTSLib::IPatientOverride, ILocale>();
    }

    explicit CReportStandIn(const StandInScreen& screen);
    void FinalRelease();

    const StandInScreen& Screen() const { return screen_; }
    // The patient last put (null when none).
    platform::com::ComPtr<IUnknown> GetMetaPatient() const { return patient_; }
    void SetMetaPatient(platform::com::ComPtr<IUnknown> patient) { patient_ = std::move(patient); }
    std::string GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // The screen's name in the module's language; throws ComError when the
    // module's texts cannot be loaded.
    std::string GetTitle() const;
    std::string GetTitleAdornments() const { return {}; }

    // IDispatch, for both of its bases: the members of the table below.
    HRESULT GetTypeInfoCount(UINT* count) override { return COleControl::GetTypeInfoCount(count); }
    HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override
    {
        return COleControl::GetTypeInfo(index, locale, info);
    }
    HRESULT GetIDsOfNames(REFIID iid, OLECHAR** names, UINT count, LCID locale, DISPID* ids) override
    {
        return COleControl::GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argError) override
    {
        return COleControl::Invoke(id, iid, locale, flags, params, result, exception, argError);
    }

    // IConnectionPointContainer: the control's own points and IOrvReportEvents.
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

    // IOrvReport
    HRESULT put_Name(BSTR name) override;
    HRESULT put_MetaPatient(IUnknown* patient) override;
    HRESULT get_Title(BSTR* title) override;
    HRESULT get_TitleAdornments(BSTR* adornments) override;

    // IOrvReportOnScreen: no command is supported, there are no legend
    // elements and no pages.
    HRESULT CommandEnabled(VELGRIDREPORTSLib::_E_REPORT_COMMAND command, std::int32_t* enabled) override;
    HRESULT CommandSupported(VELGRIDREPORTSLib::_E_REPORT_COMMAND command, std::int32_t* supported) override;
    HRESULT GetLegendElements(VELGRIDREPORTSLib::_S_LEGEND_OBJECT** elements, std::int16_t* count) override;
    HRESULT GetReportLegendPages(VELGRIDREPORTSLib::tagCAUUID* pages) override;
    HRESULT GetReportSettingsPages(VELGRIDREPORTSLib::tagCAUUID* pages) override;
    // RC_HELP opens the screen's help topic (S_OK); every other command is E_NOTIMPL.
    HRESULT SendCommand(VELGRIDREPORTSLib::_E_REPORT_COMMAND command) override;
    HRESULT Update(VELGRIDREPORTSLib::_S_REPORT_HINT* hint) override;

    // IOrvReportPrinted: one page with the title and the text. The device
    // context is a platform::gdi::CDC*, the print information a
    // platform::print::CPrintInfo*.
    HRESULT BeginPrinting(std::intptr_t dc, std::intptr_t printInfo) override;
    HRESULT EndPrinting(std::intptr_t dc, std::intptr_t printInfo) override;
    HRESULT PreparePrinting(std::int32_t* continuePrinting, std::intptr_t printInfo) override;
    HRESULT Print(std::intptr_t dc, std::intptr_t printInfo) override;
    HRESULT PrepareDC(std::intptr_t dc, std::intptr_t printInfo) override;

    // IPatientOverride: accepted; the stand-in prints no personal data.
    HRESULT OverridePatientInfo(VELOTHERREPORTSLib::_S_PATIENT_INFO* info) override;

    // ILocale: loads the module's texts in `locale` unless they are loaded.
    HRESULT SetLocale(std::uint32_t locale) override;

    const platform::com::DispatchTable& DispatchMap() const override;
    void* DispatchSelf() override { return this; }

protected:
    void OnDraw(platform::gdi::CDC& dc, const platform::gdi::CRect& bounds,
                const platform::gdi::CRect& invalid) override;
    // Loads the texts in the container's language.
    void OnCreate() override;

private:
    // The container's locale (US English when it does not say).
    unsigned long AmbientLocale() const;
    // The module's texts, loaded in the container's language (US English
    // when it does not say) on first use; throws ComError when they cannot be.
    const CStandInTexts& Texts() const;

    const StandInScreen& screen_;
    platform::com::ConnectionPoint reportEvents_;
    platform::com::ComPtr<IUnknown> patient_;
    std::string name_;
};
