/*
 * Declares a control that keeps its look as a set of plain members. The getters answer straight
 * from those members, while the setters are defined out of line, and the private Change overloads
 * put the permission to edit and the notice of the change around an assignment. Draw paints into
 * the bounds it is handed. DoPropExchange carries the state in and out under the version from
 * PersistVersion, beside the stock properties named in PersistedStock. The member initialisers
 * describe a frame before a state is loaded.
 */
#pragma once
// PelFrame: a passive control drawing a background, up to two nested
// borders on chosen sides and one picture at one of nine positions.
#include "controls/CPelOleControl.h"
#include "platform/com/ComPtr.h"

#include "PelControls/PelControlsIds.h"

class CPelFrameCtrl : public CPelOleControl {
public:
    using OLE_COLOR = platform::ui::OLE_COLOR;
    static constexpr CLSID Clsid = PelControlsLib::CLSID_PelFrame;
    static const platform::com::InterfaceEntry* InterfaceMap() { return ControlInterfaceMap<CPelFrameCtrl>(); }
    static HRESULT UpdateRegistry(bool registering);

    CPelFrameCtrl();

    OLE_COLOR GetBorderColor() const { return borderColor_; }
    void SetBorderColor(OLE_COLOR color);
    OLE_COLOR GetTransparentColor() const { return transparentColor_; }
    void SetTransparentColor(OLE_COLOR color);
    // Border kinds outside 0..5 become raised (inner) or none (outer).
    SHORT GetInnerBorder() const { return innerBorder_; }
    void SetInnerBorder(SHORT border);
    SHORT GetOuterBorder() const { return outerBorder_; }
    void SetOuterBorder(SHORT border);
    bool GetShowTop() const { return showTop_; }
    void SetShowTop(bool show);
    bool GetShowBottom() const { return showBottom_; }
    void SetShowBottom(bool show);
    bool GetShowLeft() const { return showLeft_; }
    void SetShowLeft(bool show);
    bool GetShowRight() const { return showRight_; }
    void SetShowRight(bool show);
    // At least 1.
    SHORT GetDistanceApart() const { return distanceApart_; }
    void SetDistanceApart(SHORT distance);
    SHORT GetPicturePos() const { return picturePos_; }
    void SetPicturePos(SHORT position);
    // Offsets below 1 become 0.
    SHORT GetPicXOffset() const { return picXOffset_; }
    void SetPicXOffset(SHORT offset);
    SHORT GetPicYOffset() const { return picYOffset_; }
    void SetPicYOffset(SHORT offset);
    // An OLE picture (IPictureDisp); null: none.
    platform::com::ComPtr<IDispatch> GetPicture() const { return picture_; }
    void SetPicture(platform::com::ComPtr<IDispatch> picture);
    void AboutBox();

    const platform::com::DispatchTable& DispatchMap() const override;
    // A void pointer carries no type, so this has to be the address of the same class whose member
    // functions the table from DispatchMap names.
    void* DispatchSelf() override { return this; }

protected:
    std::string GetControlClassName() const override { return "PelFrameCtrl"; }
    void Draw(platform::gdi::CDC& dc, const platform::gdi::CRect& bounds, const platform::gdi::CRect& invalid) override;
    void DoPropExchange(platform::com::PropExchange& px) override;
    unsigned PersistedStock() const override { return platform::ui::STOCK_BACKCOLOR | platform::ui::STOCK_ENABLED; }
    // The same 1.12 as kLibraryMajor and kLibraryMinor in the ids header, but written out
    // separately, so raising one does not raise the other.
    platform::com::BagVersion PersistVersion() const override { return {1, 12}; }
    std::vector<CLSID> PropertyPageClsids() const override;

private:
    // Sets a short property after its edit was allowed, then tells about the change.
    void Change(DISPID id, SHORT& member, SHORT value);
    // The type of the member picks the overload, since a non-const reference binds only to its own
    // type; id has to be the DISPID of that same member.
    void Change(DISPID id, bool& member, bool value);
    void Change(DISPID id, OLE_COLOR& member, OLE_COLOR value);
    void TakePicture(platform::com::ComPtr<IDispatch> picture);

    OLE_COLOR borderColor_ = 0;
    OLE_COLOR transparentColor_ = 0xFF00FF;
    SHORT innerBorder_ = 0;
    // By enumBorder, 2 is raised and the inner 0 is none, so a new frame starts with a single
    // border.
    SHORT outerBorder_ = 2;
    bool showTop_ = true;
    bool showBottom_ = true;
    bool showLeft_ = true;
    bool showRight_ = true;
    SHORT distanceApart_;
    // Positions run down the columns: column is position / 3 and row is position % 3, so 4 gives
    // column 1, row 1, the middle center.
    SHORT picturePos_ = 4;
    SHORT picXOffset_ = 1;
    SHORT picYOffset_ = 1;
    platform::com::ComPtr<IDispatch> picture_;
    CPictureHolder pictureHolder_;
};
