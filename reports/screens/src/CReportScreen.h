#pragma once
// What the two report screens share: a dialog of the module's satellite
// with a background picture at its lower left and picture buttons of the
// control library that keep their distance to the right edge; the report
// control contract with nothing to report (no commands but help, no legend
// or settings pages); the IOrvReportEvents connection point; the palette
// taken from the container and handed to every button. The derived screen
// says what its buttons do and runs the dialog initialisation in its order.
#include "reports/common/COrvCompositeControl.h"
#include "reports/common/COrvReportImpl.h"

#include "VelGridReports/VelGridReports.h"
#include "VelUtilities/COrvUIHelper.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/com/DispatchDriver.h"

#include <QImage>
#include <QLabel>
#include <QPointer>

#include <cstdint>
#include <string>
#include <vector>

class CReportScreen : public COrvCompositeControl,
                      public COrvReportImpl<CReportScreen>,
                      public VELGRIDREPORTSLib::IOrvReportOnScreen,
                      public ILocale {
public:
    static constexpr bool NotAggregatable = true;
    // A picture button: its control id, its picture and its mouse-over picture.
    struct Button {
        std::uint32_t id;
        std::uint32_t picture;
        std::uint32_t mouseOverPicture;
    };
    // What tells one screen from the other.
    struct Layout {
        unsigned templateId;
        std::uint32_t background; // bitmap id
        std::uint32_t helpContext;
        std::vector<Button> buttons; // in control-id order
    };
    // The interfaces of screen class T, in the order QueryInterface answers them.
    template <class T>
    static const platform::com::InterfaceEntry* ScreenInterfaceMap()
    {
        using platform::com::Via;
        return platform::com::InterfaceMapOf<T, Via<IDispatch, platform::ui::COleControl>, IWindowedControl,
                                             IConnectionPointContainer, platform::com::IPersistBag,
                                             ISpecifyPropertyPages, VELGRIDREPORTSLib::IOrvReport,
                                             VELGRIDREPORTSLib::IOrvReportOnScreen, ILocale>();
    }

    void FinalRelease();

    // The place of each button relative to the right edge, and its top, as
    // taken at dialog initialisation (pixels); empty before.
    struct Anchor {
        int rightOffset;
        int top;
    };
    const std::vector<Anchor>& ButtonAnchors() const { return anchors_; }
    // The words shown beside button `index` (also its tooltip); null before
    // the dialog initialisation.
    QLabel* ButtonLabel(std::size_t index) const { return index < labels_.size() ? labels_[index].data() : nullptr; }
    // The background picture; null until the dialog initialisation loaded it.
    const QImage& Background() const { return background_; }

    // IConnectionPointContainer: the control's own points and IOrvReportEvents.
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

    // IOrvReport (COrvReportImpl) over the typed members of the derived screen.
    virtual std::string GetName() const = 0;
    virtual void SetName(std::string name) = 0;
    virtual platform::com::ComPtr<IUnknown> GetMetaPatient() const = 0;
    virtual void SetMetaPatient(platform::com::ComPtr<IUnknown> patient) = 0;
    virtual std::string GetTitle() const = 0;
    virtual std::string GetTitleAdornments() const = 0;

    // IOrvReportOnScreen: no command is enabled or supported, no legend
    // elements, no pages; RC_HELP opens the screen's help topic.
    HRESULT CommandEnabled(VELGRIDREPORTSLib::_E_REPORT_COMMAND command, std::int32_t* enabled) override;
    HRESULT CommandSupported(VELGRIDREPORTSLib::_E_REPORT_COMMAND command, std::int32_t* supported) override;
    HRESULT GetLegendElements(VELGRIDREPORTSLib::_S_LEGEND_OBJECT** elements, std::int16_t* count) override;
    HRESULT GetReportLegendPages(VELGRIDREPORTSLib::tagCAUUID* pages) override;
    HRESULT GetReportSettingsPages(VELGRIDREPORTSLib::tagCAUUID* pages) override;
    HRESULT SendCommand(VELGRIDREPORTSLib::_E_REPORT_COMMAND command) override;
    HRESULT Update(VELGRIDREPORTSLib::_S_REPORT_HINT* hint) override;

    // ILocale: loads the satellite of `locale` unless one is loaded (then
    // the locale is not used), and refreshes the screen's own texts.
    HRESULT SetLocale(std::uint32_t locale) override;

    const platform::com::DispatchTable& DispatchMap() const override;
    void* DispatchSelf() override { return this; }

protected:
    explicit CReportScreen(Layout layout);

    // The screen's own texts after SetLocale (nothing by default).
    virtual void RefreshLocaleTexts() {}
    // Button `index` (in control-id order) was clicked.
    virtual void OnButtonClick(std::size_t index) = 0;

    // Steps of the dialog initialisation, in the order each screen runs them.
    // Reads the container's palette: false when it gives none.
    bool ReadAmbientPalette();
    // Sets each button's palette, pictures, transparent colour and
    // mouse-over flag, then takes the buttons' anchors from the template.
    // A failing call throws ComError and ends the initialisation there.
    void SetUpButtons();
    void LoadBackground();
    void ConnectButtonSinks();

    // String `id` of the module's satellite, cut to 99 characters; empty
    // without a satellite or when the table lacks it.
    std::string ModuleString(std::uint32_t id) const;
    COrvUIHelper& UIHelper() { return ui_; }

    std::vector<HostedControl> HostedControls() const override;
    void OnDraw(platform::gdi::CDC& dc, const platform::gdi::CRect& bounds, const platform::gdi::CRect& invalid) override;
    void OnSize(int cx, int cy) override;
    void OnAmbientChanged(DISPID id) override;
    void OnDestroy() override;

private:
    // Picture `id` of the satellite as a picture object owning its bitmap.
    platform::com::ComPtr<IDispatch> LoadPicture(std::uint32_t id) const;

    Layout layout_;
    COrvUIHelper ui_;
    LONG paletteNumber_ = 0;
    std::vector<platform::com::DispatchDriver> buttons_;
    std::vector<Anchor> anchors_;
    // Each button's words, beside it on the left (the pictures carry none).
    std::vector<QPointer<QLabel>> labels_;
    void PlaceLabels();
    QImage background_;
    platform::com::ConnectionPoint reportEvents_;

protected:
    platform::com::ConnectionPoint& ReportEvents() { return reportEvents_; }
};
