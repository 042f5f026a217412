/*
 * Runs the property-page protocol around a window whose contents the derived page supplies.
 * SetPageSite loads the language, SetObjects stores the objects, and Activate builds the window,
 * places the markers and hands over to OnInitDialog; Deactivate calls OnDestroyDialog and then
 * deletes the window. Notifications from the window go to the derived page, which raises the dirty
 * flag through SetDirty. Apply has the derived page write its changes and lowers the flag, and a
 * ComError from it becomes a result code.
 */
#include "reports/graph/src/pages/ICompositePropertyPageImpl.h"

#include "reports/common/COrvControlModuleExt.h"

#include "common/errorlog/ErrorLog.h"
#include "platform/com/Activation.h"
#include "platform/com/ComError.h"
#include "platform/help/Help.h"
#include "platform/ui/WindowHandles.h"

#include <QString>
#include <QWidget>

namespace com = platform::com;
namespace gdi = platform::gdi;

namespace {

// A text of the module's satellite for the frame (task allocator); null for resource 0.
OLECHAR* ModuleText(std::uint32_t id)
{
    if (id == 0) return nullptr;
    const auto* satellite = ThisControlModule().GetResourceInstance();
    // A missing satellite or text gives an empty string, not null. The receiver owns the memory
    // and frees it with the task allocator.
    return CoTaskMemString(satellite ? satellite->FindString(id).value_or("") : "");
}

} // namespace

ICompositePropertyPageImpl::ICompositePropertyPageImpl(unsigned templateId, std::vector<Placeholder> placeholders)
    : COrvDialogImpl(templateId, ThisControlModule()), placeholders_(std::move(placeholders))
{
}

ICompositePropertyPageImpl::~ICompositePropertyPageImpl() = default;

void ICompositePropertyPageImpl::FinalRelease()
{
    // The window goes first, so OnDestroyDialog still finds the objects and the site in place.
    Deactivate();
    objects_.clear();
    site_.Reset();
}

HRESULT ICompositePropertyPageImpl::SetPageSite(IPropertyPageSite* site)
{
    if (!site) {
        site_.Reset();
        return S_OK;
    }
    // A second site is refused until the first has been taken back with a null call.
    if (site_) return E_UNEXPECTED;
    LCID locale = 0;
    // The pages speak the site's language: without its satellite there is no page.
    if (FAILED(site->GetLocaleID(&locale)) || !Module().Init(locale)) return E_UNEXPECTED;
    // Stored only once the language is loaded, so a failed call leaves the page without a site and
    // may be repeated.
    site_ = site;
    return S_OK;
}

HRESULT ICompositePropertyPageImpl::Activate(HWND parent, const gdi::RECT* bounds, BOOL)
{
    if (!bounds) return E_POINTER;
    QWidget* parentWidget = platform::ui::WindowFromHandle(parent);
    // A null parent is accepted; a handle that belongs to no widget is an error.
    if (parent && !parentWidget) return E_INVALIDARG;
    // A page that is already active loses its old window, with the OnDestroyDialog call, before a
    // new one is built.
    Deactivate();
    auto dialog = std::make_unique<CCompositePageDialog>(GetDialogId(), Module().GetLocale(), parentWidget);
    // The window is still held locally, so a failure deletes it on return and dialog_ stays null.
    if (FAILED(CreateIn(dialog.get()))) return E_FAIL;
    for (const Placeholder& placeholder : placeholders_) {
        const gdi::RECT place = Template()->ToPixels(placeholder.dialogUnits);
        auto* marker = new QWidget(dialog.get());
        marker->setObjectName(QString::number(placeholder.id));
        // The rectangle holds edges while Qt takes a size: left 10 and right 110 give a width of
        // 100.
        marker->setGeometry(place.left, place.top, place.right - place.left, place.bottom - place.top);
        marker->hide();
    }
    dialog->OnNotify([this](unsigned id, unsigned code) { OnNotify(id, code); });
    dialog->OnFocus([this] { OnDialogFocus(); });
    // Must come before OnInitDialog, since Dialog() returns null until the member is set.
    dialog_ = std::move(dialog);
    OnInitDialog();
    dialog_->show(); // without activating it: the frame keeps the activation
    return S_OK;
}

HRESULT ICompositePropertyPageImpl::Deactivate()
{
    if (!dialog_) return S_OK;
    // Called while the window still stands, so the derived page can take down its parts before Qt
    // deletes the child widgets.
    OnDestroyDialog();
    dialog_.reset();
    return S_OK;
}

HRESULT ICompositePropertyPageImpl::GetPageInfo(PROPPAGEINFO* info)
{
    if (!info) return E_POINTER;
    // The size comes from the template and not from a window, so the frame can ask for it before
    // Activate.
    const auto found = CDialogTemplate::Find(Module().GetResourceInstance(), GetDialogId());
    if (!found) return E_UNEXPECTED;
    info->cb = sizeof *info;
    info->size = found->SizeInPixels();
    info->pszTitle = ModuleText(m_titleId);
    info->pszDocString = ModuleText(m_docStringId);
    info->pszHelpFile = ModuleText(m_helpFileId);
    info->dwHelpContext = m_helpContext;
    return S_OK;
}

HRESULT ICompositePropertyPageImpl::SetObjects(ULONG count, IUnknown** objects)
{
    if (!objects) return E_POINTER;
    // The new list replaces the old one whole; a count of 0 leaves the page without objects,
    // though the array pointer must not be null even then.
    objects_.clear();
    for (ULONG i = 0; i < count; ++i) objects_.emplace_back(objects[i]);
    return S_OK;
}

HRESULT ICompositePropertyPageImpl::Show(UINT command)
{
    if (!dialog_) return E_UNEXPECTED;
    // SW_HIDE is 0; any other command shows the window.
    dialog_->setVisible(command != 0);
    return S_OK;
}

HRESULT ICompositePropertyPageImpl::Move(const gdi::RECT* bounds)
{
    if (!bounds) return E_POINTER;
    if (!dialog_) return E_UNEXPECTED;
    dialog_->setGeometry(bounds->left, bounds->top, bounds->right - bounds->left, bounds->bottom - bounds->top);
    return S_OK;
}

// S_FALSE is a success code too, so a caller has to compare with S_OK; FAILED cannot tell clean
// from dirty.
HRESULT ICompositePropertyPageImpl::IsPageDirty() { return dirty_ ? S_OK : S_FALSE; }

HRESULT ICompositePropertyPageImpl::Apply()
{
    // Nothing changed since the last Apply: nothing to write.
    if (!dirty_) return S_OK;
    HRESULT result = S_OK;
    try {
        ApplyChanges();
    } catch (const com::ComError& e) {
        // The objects before the failing one keep what they were given.
        result = e.Code();
    }
    SetDirty(false);
    return result;
}

HRESULT ICompositePropertyPageImpl::Help(const OLECHAR* helpFolder)
{
    // These pages name no help file of their own.
    if (m_helpFileId == 0) return E_NOTIMPL;
    const auto* satellite = Module().GetResourceInstance();
    const std::string file = satellite ? satellite->FindString(m_helpFileId).value_or("") : "";
    const std::string folder = helpFolder ? QString::fromUtf16(helpFolder).toStdString() : std::string();
    platform::help::ShowTopic(folder + "/" + file, 0);
    return S_OK;
}

HRESULT ICompositePropertyPageImpl::TranslateAccelerator(MSG* message)
{
    if (!message) return E_POINTER;
    if (!dialog_) return E_UNEXPECTED;
    // Keys reach the dialog's controls through the window system itself.
    return S_FALSE;
}

HRESULT ICompositePropertyPageImpl::OnChanged(DISPID dispid)
{
    // The caller is a COM source that expects a result code, so a ComError must not leave this
    // method.
    try {
        OnObjectChanged(dispid);
    } catch (const com::ComError& e) {
        return e.Code();
    }
    return S_OK;
}

void ICompositePropertyPageImpl::SetDirty(bool dirty)
{
    if (dirty == dirty_) return;
    // Set before the site is told, so a site that calls IsPageDirty from within OnStatusChange
    // gets the new state.
    dirty_ = dirty;
    if (site_) site_->OnStatusChange(dirty ? PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE : 0);
}

QPoint ICompositePropertyPageImpl::PlaceholderCorner(unsigned id) const
{
    for (const Placeholder& placeholder : placeholders_) {
        if (placeholder.id != id || !Template()) continue;
        const gdi::RECT place = Template()->ToPixels(placeholder.dialogUnits);
        return {place.left, place.top};
    }
    // An unknown id or a missing template gives the dialog's own corner, which a caller cannot
    // tell from a placeholder that really lies there.
    return {0, 0};
}
