/*
 * Puts a COM control into a widget and gives access to its stock properties. Both forms of Create
 * end in Place, which positions the window, makes the control, loads any saved state and undoes
 * its steps on failure. Fail keeps the error code in createError_ while the caller sees only
 * false. The property methods reach the control by dispatch id and need it to have been created.
 */
#include "VelUtilities/CWndWrapperBase.h"

#include "VelUtilities/PelControls.h"

#include "platform/com/ComError.h"
#include "platform/com/PropertyBag.h"
#include "platform/sys/Files.h"

#include <span>

using platform::com::ComError;
using platform::com::ComPtr;
using platform::com::Variant;
using namespace VelUtilities;

namespace {

namespace Stock = PelControlsLib::PelStockDisp;

// A persistence file that cannot be read, as the storage codes say it.
HRESULT ReadFailure(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND: return STG_E_FILENOTFOUND;
    case ERROR_PATH_NOT_FOUND: return STG_E_PATHNOTFOUND;
    case ERROR_ACCESS_DENIED: return STG_E_ACCESSDENIED;
    default: return STG_E_READFAULT;
    }
}

} // namespace

CWndWrapperBase::CWndWrapperBase() = default;

CWndWrapperBase::~CWndWrapperBase() = default;

// The first and last parameters are unnamed and have no effect. The control's class comes from
// GetClsid.
bool CWndWrapperBase::Create(const char*, const char* windowName, DWORD style, const platform::gdi::RECT& rect,
                             QWidget* parent, UINT id, void*)
{
    return Place(windowName, style, rect, parent, id, nullptr);
}

bool CWndWrapperBase::Create(const char* windowName, DWORD style, const platform::gdi::RECT& rect, QWidget* parent,
                             UINT id, const std::string& persistFile, bool storage)
{
    // Storage files are not supported and are refused before the file is opened.
    if (storage) return Fail(E_NOTIMPL);
    std::string stream;
    // The file is read and parsed before Place runs, so an unreadable or malformed one leaves the
    // window as it was.
    if (const DWORD error = platform::sys::ReadWholeFile(persistFile, stream); error != ERROR_SUCCESS)
        return Fail(ReadFailure(error));
    platform::com::PropertyBag state;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.data());
    if (const HRESULT hr = state.Load(std::span(bytes, stream.size())); FAILED(hr)) return Fail(hr);
    return Place(windowName, style, rect, parent, id, &state);
}

bool CWndWrapperBase::Place(const char* windowName, DWORD style, const platform::gdi::RECT& rect, QWidget* parent,
                            UINT id, const platform::com::PropertyBag* state)
{
    // The window takes its place first, so that the control finds its
    // dialog's ambient properties while it is made.
    QWidget* const formerParent = parentWidget();
    // The parent, geometry and id are saved before anything changes, so that a failed creation can
    // put them back.
    const QRect formerGeometry = geometry();
    const int formerId = ControlId();
    setParent(parent);
    setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    SetControlId(static_cast<int>(id));

    HRESULT hr = ControlSite::Create(GetClsid());
    if (SUCCEEDED(hr) && state) {
        ComPtr<platform::com::IPersistBag> persist;
        // Only a creation with saved state needs IPersistBag. A control without that interface
        // then fails as a whole instead of starting with its defaults.
        hr = Control()->QueryInterface(platform::com::IPersistBag::Iid, persist.ReleaseAndGetVoidAddress());
        if (SUCCEEDED(hr)) hr = persist->LoadFromBag(*state);
    }
    if (FAILED(hr)) {
        // This also covers a control that was made but did not accept its state, so it is removed
        // before the window returns to its former parent.
        Destroy();
        setParent(formerParent);
        setGeometry(formerGeometry);
        SetControlId(formerId);
        return Fail(hr);
    }
    // From here on creation has succeeded. The name, title, enabled state and visibility are set
    // only now, so a failed attempt leaves them alone and shows no window without a control.
    createError_ = S_OK;
    setObjectName(QString::number(id));
    setWindowTitle(QString::fromUtf8(windowName ? windowName : ""));
    setEnabled(!(style & WS_DISABLED));
    setVisible((style & WS_VISIBLE) != 0);
    return true;
}

bool CWndWrapperBase::Fail(HRESULT hr)
{
    createError_ = hr;
    return false;
}

void CWndWrapperBase::AboutBox() const { InvokeMethod(Stock::AboutBox); }

// VT_VARIANT asks for the value as it comes, and a value already of the wanted type is passed
// through. Otherwise it is converted in place, and a failed conversion goes to CheckHr.
Variant CWndWrapperBase::Typed(Variant value, VARTYPE type)
{
    if (type != VT_VARIANT && value.vt != type) platform::com::CheckHr(value.ChangeType(type));
    return value;
}

CPicture CWndWrapperBase::GetPictureProperty(DISPID id) const
{
    Variant value = Driver().Get(id);
    // A control without a picture may answer with an empty or null variant. That gives an empty
    // CPicture instead of a failed conversion.
    if (value.vt == VT_EMPTY || value.vt == VT_NULL) return CPicture();
    value = Typed(std::move(value), VT_DISPATCH);
    // The variant gives up its own reference when this method ends, so the returned picture needs
    // one of its own to take over.
    if (value.pdispVal) value.pdispVal->AddRef();
    return CPicture(value.pdispVal);
}

COleFont CWndWrapperBase::GetFontProperty(DISPID id) const
{
    Variant value = Driver().Get(id);
    // Handled as in GetPictureProperty: no font gives an empty COleFont, and any other value has
    // to convert to a dispatch pointer.
    if (value.vt == VT_EMPTY || value.vt == VT_NULL) return COleFont();
    value = Typed(std::move(value), VT_DISPATCH);
    // This reference is for the returned font, as the variant's own ends with the method.
    if (value.pdispVal) value.pdispVal->AddRef();
    return COleFont(value.pdispVal);
}

void CWndWrapperBase::SetDispatchProperty(DISPID id, IDispatch* object) const
{
    SetProperty(id, ComPtr<IDispatch>(object));
}

CWndWrapperBase::OLE_COLOR CWndWrapperBase::GetBackColor() const { return GetProperty<OLE_COLOR>(Stock::BackColor); }
void CWndWrapperBase::SetBackColor(OLE_COLOR color) const { SetProperty(Stock::BackColor, color); }
COleFont CWndWrapperBase::GetFont() const { return GetFontProperty(Stock::Font); }
void CWndWrapperBase::SetFont(IDispatch* font) const { SetDispatchProperty(Stock::Font, font); }
CWndWrapperBase::OLE_COLOR CWndWrapperBase::GetForeColor() const { return GetProperty<OLE_COLOR>(Stock::ForeColor); }
void CWndWrapperBase::SetForeColor(OLE_COLOR color) const { SetProperty(Stock::ForeColor, color); }
bool CWndWrapperBase::GetEnabled() const { return GetProperty<bool>(Stock::Enabled); }
// Differs from QWidget's setEnabled only in its capital letter. This one sets the control's
// property first and then the widget's state, which Place had set from WS_DISABLED. The method is
// const like the other property setters, hence the cast for the widget call.
void CWndWrapperBase::SetEnabled(bool enabled) const
{
    SetProperty(Stock::Enabled, enabled);
    // The window goes with its control: one created disabled takes the
    // keyboard and the mouse once its control is enabled.
    const_cast<CWndWrapperBase*>(this)->setEnabled(enabled);
}
LONG CWndWrapperBase::GetHWnd() const { return GetProperty<LONG>(Stock::hWnd); }
void CWndWrapperBase::SetHWnd(LONG window) const { SetProperty(Stock::hWnd, window); }
// This is the control's own Caption property. The window name given to Create goes to the widget's
// title instead, so neither one sets the other here.
std::string CWndWrapperBase::GetCaption() const { return GetProperty<std::string>(Stock::Caption); }
void CWndWrapperBase::SetCaption(const std::string& caption) const { SetProperty(Stock::Caption, caption); }
