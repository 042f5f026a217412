#pragma once
// The base of the report modules' dialog-based controls: a control whose
// window is a dialog of the module's satellite (COrvDialogImpl) with hosted
// controls on it. Making the window first loads the satellite of the
// container's locale when none is loaded (no window when that fails or the
// template is missing), then takes the container's back colour as the
// dialog's background and hands it to every hosted control as that site's
// ambient back colour, and runs the derived class's dialog initialisation.
// Its events from hosted controls go to handlers the derived class connects
// (ConnectSink); they are cut when the window goes.
#include "reports/common/COrvDialogImpl.h"

#include "platform/com/ConnectionPoints.h"
#include "platform/com/Variant.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/ui/COleControl.h"

#include <functional>
#include <memory>
#include <optional>

class COrvCompositeControl : public platform::ui::COleControl, public COrvDialogImpl {
public:
    // The extent of a control whose template cannot be found, in HIMETRIC.
    static constexpr int kDefaultExtentHimetric = 5080;

    // The control's natural extent in HIMETRIC: the template's size, or
    // 5080 x 5080 when the module's resource instance lacks the template.
    platform::gdi::SIZE GetNaturalExtent() const;

    // Reads the container's ambient back colour (-701) into the dialog's
    // background and gives it to every hosted control's site. Without it:
    // the reading's error, and no background of its own.
    HRESULT SetBackgroundFromAmbient();
    // The dialog's background colour; nothing while there is none.
    std::optional<COLORREF> GetBackgroundBrush() const { return brush_; }

    // Ends the dialog (its own clean-up, then the event handlers) and closes the window.
    HRESULT Close() override;

protected:
    COrvCompositeControl(REFIID events, unsigned templateId, COrvControlModuleExt& module);
    ~COrvCompositeControl();

    // The dialog's own set-up once its hosted controls exist (the dialog
    // initialisation). A ComError thrown here ends it; the window stays.
    virtual void OnInitDialog() {}
    // The window's client area changed size.
    virtual void OnSize(int /*cx*/, int /*cy*/) {}
    // The window is going: its own clean-up, before the event handlers go.
    virtual void OnDestroy() {}

    // Connects `handler` to event `dispid` of hosted control `id`; it stays
    // connected until the window goes (DisconnectSinks).
    void ConnectSink(std::uint32_t id, DISPID dispid, std::function<void()> handler);
    // The control's own connection points (its stock events `events` and
    // the property notices) followed by `extra`, as one enumeration.
    HRESULT EnumConnectionPointsWith(REFIID events, platform::com::ConnectionPoint& extra,
                                     IEnumConnectionPoints** points);
    void DisconnectSinks();

    // The dialog's background when it has one; else nothing is drawn.
    void OnDraw(platform::gdi::CDC& dc, const platform::gdi::CRect& bounds, const platform::gdi::CRect& invalid) override;
    std::unique_ptr<QWidget> MakeWidget(QWidget* parent) override;
    void OnCreate() override;

private:
    class SizeWatch;
    friend class SizeWatch;

    std::optional<COLORREF> brush_;
    std::shared_ptr<bool> sinksConnected_;
};
