/*
 * Shows a form of fields for one or more COM objects and writes the edited values back by property
 * name. Activate builds a widget per field and names it after the field's id; Load and Validate
 * find it again by that name. Values are read from the first object alone, but Apply puts them
 * into all of them. Activate and SetObjects may come in either order, since Load does nothing
 * until both page and objects are there.
 */
#include "platform/ui/COlePropertyPage.h"

#include "platform/com/Activation.h"
#include "platform/com/ComError.h"
#include "platform/com/DispatchBinding.h"
#include "platform/com/DispatchDriver.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowHandles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QWidget>

#include <charconv>
#include <limits>

namespace platform::ui {

namespace {

// A field that takes any short or any long number asks for an integer only.
bool TakesAnyInteger(const COlePropertyPage::Field& f)
{
    using Long = std::numeric_limits<LONG>;
    return (f.minimum == -32768 && f.maximum == 32767) || (f.minimum == Long::min() && f.maximum == Long::max());
}

QString RefusedNumberText(const COlePropertyPage::Field& f)
{
    // Limits of -32768 and 32767 would tell the user little, so they are left out; 0 and 100 give
    // "between 0 and 100".
    if (TakesAnyInteger(f)) return "Please enter an integer.";
    return QString("Please enter an integer between %1 and %2.").arg(f.minimum).arg(f.maximum);
}

} // namespace

COlePropertyPage::COlePropertyPage(std::string title, int templateId, gdi::SIZE size, QString messageCaption)
    : title_(std::move(title)), templateId_(templateId), size_(size), messageCaption_(std::move(messageCaption))
{
}

COlePropertyPage::~COlePropertyPage() = default;

HRESULT COlePropertyPage::SetPageSite(IPropertyPageSite* site)
{
    site_ = site;
    return S_OK;
}

HRESULT COlePropertyPage::Activate(HWND parent, const gdi::RECT* bounds, BOOL)
{
    QWidget* parentWidget = WindowFromHandle(parent);
    if (parent && !parentWidget) return E_INVALIDARG;
    page_ = std::make_unique<QWidget>(parentWidget);
    page_->setObjectName(QString::number(templateId_));
    auto* form = new QFormLayout(page_.get());
    for (const Field& f : Fields()) {
        QWidget* item = nullptr;
        switch (f.kind) {
        case FieldKind::List: {
            auto* list = new QComboBox(page_.get());
            for (const QString& entry : f.items) list->addItem(entry);
            // With page_ as its context the connection ends with the page. It also fires while
            // Load fills the form, which MarkDirty ignores.
            QObject::connect(list, &QComboBox::currentIndexChanged, page_.get(), [this] { MarkDirty(); });
            item = list;
            break;
        }
        case FieldKind::Check: {
            auto* check = new QCheckBox(page_.get());
            QObject::connect(check, &QCheckBox::toggled, page_.get(), [this] { MarkDirty(); });
            item = check;
            break;
        }
        case FieldKind::Number:
        case FieldKind::Text: {
            auto* edit = new QLineEdit(page_.get());
            QObject::connect(edit, &QLineEdit::textChanged, page_.get(), [this] { MarkDirty(); });
            item = edit;
            break;
        }
        }
        item->setObjectName(QString::number(f.id));
        // A field without a property is shown but disabled, and Load and Validate pass over it.
        item->setEnabled(!f.property.empty());
        form->addRow(f.label, item);
    }
    if (bounds) Move(bounds);
    // Has to come last, as it looks up the items by the names given above.
    return Load();
}

HRESULT COlePropertyPage::Deactivate()
{
    // Input not applied goes with the widgets; the objects are kept, and the next Activate reads
    // them afresh.
    page_.reset();
    return S_OK;
}

HRESULT COlePropertyPage::GetPageInfo(PROPPAGEINFO* info)
{
    if (!info) return E_POINTER;
    info->cb = sizeof *info;
    // The title is a copy in task memory that the caller frees.
    info->pszTitle = CoTaskMemString(title_);
    if (!info->pszTitle) return E_OUTOFMEMORY;
    info->size = size_;
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
}

HRESULT COlePropertyPage::SetObjects(ULONG count, IUnknown** objects)
{
    if (count && !objects) return E_POINTER;
    // Collected apart from objects_, so an object without IDispatch fails the call and leaves the
    // former set in place. A count of 0 is valid and empties the set.
    std::vector<com::ComPtr<IDispatch>> found;
    for (ULONG i = 0; i < count; ++i) {
        com::ComPtr<IDispatch> object;
        HRESULT hr = objects[i]->QueryInterface(IDispatch::Iid, object.ReleaseAndGetVoidAddress());
        if (FAILED(hr)) return hr;
        found.push_back(std::move(object));
    }
    objects_ = std::move(found);
    return Load();
}

HRESULT COlePropertyPage::Show(UINT command)
{
    if (!page_) return E_UNEXPECTED;
    page_->setVisible(command != 0);
    return S_OK;
}

HRESULT COlePropertyPage::Move(const gdi::RECT* bounds)
{
    if (!bounds) return E_POINTER;
    if (!page_) return E_UNEXPECTED;
    page_->setGeometry(bounds->left, bounds->top, bounds->right - bounds->left, bounds->bottom - bounds->top);
    return S_OK;
}

// Both answers are success codes, so a caller must compare with S_OK instead of using SUCCEEDED.
HRESULT COlePropertyPage::IsPageDirty() { return dirty_ ? S_OK : S_FALSE; }

QWidget* COlePropertyPage::Item(int id) const
{
    return page_ ? page_->findChild<QWidget*>(QString::number(id)) : nullptr;
}

HRESULT COlePropertyPage::Load()
{
    if (objects_.empty() || !page_) return S_OK;
    // Filling the widgets emits the same signals as typing does; the flag keeps that from marking
    // the page dirty. It has to be taken back on the error path too, or later edits would go
    // unnoticed.
    loading_ = true;
    try {
        com::DispatchDriver object(objects_.front());
        for (const Field& f : Fields()) {
            if (f.property.empty()) continue;
            const com::Variant value = object.Get(f.property);
            com::Variant shown;
            // Text is read as a string, everything else as a number. A true boolean may arrive as
            // -1, which is why the check box tests for nonzero and not for 1.
            com::CheckHr(com::CoerceTo(f.kind == FieldKind::Text ? VT_BSTR : VT_I4, value, shown));
            if (auto* list = qobject_cast<QComboBox*>(Item(f.id)))
                list->setCurrentIndex(int(shown.lVal));
            else if (auto* check = qobject_cast<QCheckBox*>(Item(f.id)))
                check->setChecked(shown.lVal != 0);
            else if (auto* edit = qobject_cast<QLineEdit*>(Item(f.id)))
                edit->setText(f.kind == FieldKind::Text
                                  ? QString::fromUtf16(shown.bstrVal, int(SysStringLen(shown.bstrVal)))
                                  : QString::number(shown.lVal));
        }
    } catch (const com::ComError& e) {
        loading_ = false;
        return e.Code();
    }
    loading_ = false;
    // The form now shows just what the object holds, so nothing is left to apply.
    dirty_ = false;
    return S_OK;
}

void COlePropertyPage::MarkDirty()
{
    if (loading_) return;
    dirty_ = true;
    if (site_) site_->OnStatusChange(PROPPAGESTATUS_DIRTY);
}

// Gathers the values without writing any. Each entry points at its field, so what Fields() returns
// has to outlive the list.
bool COlePropertyPage::Validate(std::vector<std::pair<const Field*, com::Variant>>& values) const
{
    for (const Field& f : Fields()) {
        if (f.property.empty()) continue;
        QWidget* item = Item(f.id);
        if (auto* list = qobject_cast<QComboBox*>(item)) {
            values.emplace_back(&f, com::Variant(LONG(list->currentIndex())));
        } else if (auto* check = qobject_cast<QCheckBox*>(item)) {
            values.emplace_back(&f, com::Variant(check->isChecked()));
        } else if (auto* edit = qobject_cast<QLineEdit*>(item); edit && f.kind == FieldKind::Text) {
            values.emplace_back(&f, com::Variant(edit->text().toStdString()));
        } else if (edit) {
            const std::string text = edit->text().trimmed().toStdString();
            long value = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            // The whole text must be one number within the limits: " 42 " passes after trimming,
            // while "12a" stops short of the end, "+5" is not accepted by from_chars, and an empty
            // or overflowing entry fails as well.
            if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < f.minimum ||
                value > f.maximum) {
                MessageBox(page_.get(), RefusedNumberText(f), messageCaption_, MB_OK | MB_ICONWARNING);
                // Checking stops at the first refused field, and the focus goes there for
                // correction.
                edit->setFocus();
                return false;
            }
            values.emplace_back(&f, com::Variant(LONG(value)));
        }
    }
    return true;
}

HRESULT COlePropertyPage::Apply()
{
    if (!page_ || !dirty_) return S_OK;
    std::vector<std::pair<const Field*, com::Variant>> values;
    // All fields are checked before the first Put, so a refused number leaves every object as it
    // was.
    if (!Validate(values)) return E_FAIL;
    try {
        for (const com::ComPtr<IDispatch>& object : objects_) {
            com::DispatchDriver driver(object);
            for (const auto& [field, value] : values) driver.Put(field->property, value);
        }
    } catch (const com::ComError& e) {
        // Properties put before the error keep their new values; the page stays dirty, so Apply
        // can be tried again.
        return e.Code();
    }
    dirty_ = false;
    return S_OK;
}

HRESULT COlePropertyPage::Help(const OLECHAR*) { return E_NOTIMPL; }

// S_FALSE tells the caller that the key was not used here and is still to be handled.
HRESULT COlePropertyPage::TranslateAccelerator(MSG*) { return S_FALSE; }

} // namespace platform::ui
