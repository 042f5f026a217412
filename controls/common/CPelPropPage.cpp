#include "controls/common/CPelPropPage.h"

#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/DispatchBinding.h"
#include "platform/com/ComError.h"
#include "platform/com/DispatchDriver.h"
#include "platform/sys/Utf.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowHandles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QWidget>

#include <charconv>
#include <cstring>

using namespace platform;

namespace {
constexpr const char* kNotANumber = "Please enter an integer.";
}

CPelPropPage::CPelPropPage(int templateId, const char16_t* title, std::span<const Field> fields)
    : templateId_(templateId), title_(title), fields_(fields)
{
}

CPelPropPage::~CPelPropPage() = default;

HRESULT CPelPropPage::SetPageSite(IPropertyPageSite* site)
{
    site_ = site;
    return S_OK;
}

HRESULT CPelPropPage::Activate(HWND parent, const gdi::RECT* bounds, BOOL)
{
    QWidget* parentWidget = ui::WindowFromHandle(parent);
    if (parent && !parentWidget) return E_INVALIDARG;
    page_ = std::make_unique<QWidget>(parentWidget);
    page_->setObjectName(QString::number(templateId_));
    auto* form = new QFormLayout(page_.get());
    for (const Field& f : fields_) {
        QWidget* item = nullptr;
        if (f.kind == Kind::List) {
            auto* list = new QComboBox(page_.get());
            for (const char* entry : f.entries) list->addItem(entry);
            QObject::connect(list, &QComboBox::currentIndexChanged, page_.get(), [this] { MarkDirty(); });
            item = list;
        } else if (f.kind == Kind::Check) {
            auto* check = new QCheckBox(page_.get());
            QObject::connect(check, &QCheckBox::toggled, page_.get(), [this] { MarkDirty(); });
            item = check;
        } else {
            auto* edit = new QLineEdit(page_.get());
            QObject::connect(edit, &QLineEdit::textChanged, page_.get(), [this] { MarkDirty(); });
            item = edit;
        }
        item->setObjectName(QString::number(f.id));
        item->setEnabled(f.dispid != DISPID_UNKNOWN);
        form->addRow(f.label, item);
    }
    if (bounds) Move(bounds);
    return Load();
}

HRESULT CPelPropPage::Deactivate()
{
    page_.reset();
    return S_OK;
}

HRESULT CPelPropPage::GetPageInfo(PROPPAGEINFO* info)
{
    if (!info) return E_POINTER;
    const std::size_t bytes = (std::char_traits<char16_t>::length(title_) + 1) * sizeof(char16_t);
    info->cb = sizeof *info;
    info->pszTitle = static_cast<OLECHAR*>(CoTaskMemAlloc(bytes));
    if (!info->pszTitle) return E_OUTOFMEMORY;
    std::memcpy(info->pszTitle, title_, bytes);
    info->size = {250, 220};
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
}

HRESULT CPelPropPage::SetObjects(ULONG count, IUnknown** objects)
{
    if (count && !objects) return E_POINTER;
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

HRESULT CPelPropPage::Show(UINT command)
{
    if (!page_) return E_UNEXPECTED;
    page_->setVisible(command != 0);
    return S_OK;
}

HRESULT CPelPropPage::Move(const gdi::RECT* bounds)
{
    if (!bounds) return E_POINTER;
    if (!page_) return E_UNEXPECTED;
    page_->setGeometry(bounds->left, bounds->top, bounds->right - bounds->left, bounds->bottom - bounds->top);
    return S_OK;
}

HRESULT CPelPropPage::IsPageDirty() { return dirty_ ? S_OK : S_FALSE; }

QWidget* CPelPropPage::Item(int id) const
{
    return page_ ? page_->findChild<QWidget*>(QString::number(id)) : nullptr;
}

HRESULT CPelPropPage::Load()
{
    if (objects_.empty() || !page_) return S_OK;
    loading_ = true;
    try {
        com::DispatchDriver control(objects_.front());
        for (const Field& f : fields_) {
            if (f.dispid == DISPID_UNKNOWN) continue;
            const com::Variant value = control.Get(f.dispid);
            com::Variant typed;
            if (f.kind == Kind::Text) {
                com::CheckHr(com::CoerceTo(VT_BSTR, value, typed));
                {
                    const std::u16string_view text = com::BstrView(typed.bstrVal);
                    static_cast<QLineEdit*>(Item(f.id))->setText(QString::fromUtf16(text.data(), qsizetype(text.size())));
                }
                continue;
            }
            com::CheckHr(com::CoerceTo(VT_I4, value, typed));
            if (auto* list = qobject_cast<QComboBox*>(Item(f.id)))
                list->setCurrentIndex(int(typed.lVal));
            else if (auto* check = qobject_cast<QCheckBox*>(Item(f.id)))
                check->setChecked(typed.lVal != 0);
            else if (auto* edit = qobject_cast<QLineEdit*>(Item(f.id)))
                edit->setText(QString::number(typed.lVal));
        }
    } catch (const com::ComError& e) {
        loading_ = false;
        return e.Code();
    }
    loading_ = false;
    dirty_ = false;
    return S_OK;
}

void CPelPropPage::MarkDirty()
{
    if (loading_) return;
    dirty_ = true;
    if (site_) site_->OnStatusChange(PROPPAGESTATUS_DIRTY);
}

bool CPelPropPage::Validate(std::vector<std::pair<const Field*, com::Variant>>& values) const
{
    for (const Field& f : fields_) {
        if (f.dispid == DISPID_UNKNOWN) continue;
        QWidget* item = Item(f.id);
        switch (f.kind) {
        case Kind::List: values.emplace_back(&f, com::Variant(SHORT(static_cast<QComboBox*>(item)->currentIndex()))); break;
        case Kind::Check: values.emplace_back(&f, com::Variant(static_cast<QCheckBox*>(item)->isChecked())); break;
        case Kind::Text:
            values.emplace_back(&f, com::Variant(static_cast<QLineEdit*>(item)->text().toStdString().c_str()));
            break;
        case Kind::Short:
        case Kind::Long: {
            auto* edit = static_cast<QLineEdit*>(item);
            const std::string text = edit->text().trimmed().toStdString();
            long value = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            const bool fits = f.kind == Kind::Long || (value >= -32768 && value <= 32767);
            if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !fits) {
                ui::MessageBox(page_.get(), kNotANumber, "PelControls", ui::MB_OK | ui::MB_ICONWARNING);
                edit->setFocus();
                return false;
            }
            values.emplace_back(&f, f.kind == Kind::Short ? com::Variant(SHORT(value)) : com::Variant(LONG(value)));
            break;
        }
        }
    }
    return true;
}

HRESULT CPelPropPage::Apply()
{
    if (!page_ || !dirty_) return S_OK;
    std::vector<std::pair<const Field*, com::Variant>> values;
    if (!Validate(values)) return E_FAIL;
    try {
        for (const com::ComPtr<IDispatch>& object : objects_) {
            com::DispatchDriver control(object);
            for (const auto& [field, value] : values) control.Put(field->dispid, value);
        }
    } catch (const com::ComError& e) {
        return e.Code();
    }
    dirty_ = false;
    return S_OK;
}

HRESULT CPelPropPage::Help(const OLECHAR*) { return E_NOTIMPL; }

HRESULT CPelPropPage::TranslateAccelerator(MSG*) { return S_FALSE; }
