#include "controls/frame/CPelFramePropPage.h"

#include "controls/module/PelControlsModule.h"
#include "platform/com/Activation.h"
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
#include <cstring>

using namespace platform;
using namespace PelControlsLib;

namespace {

enum class Kind { List, Check, Number };

struct PageField {
    int id;
    DISPID dispid;
    Kind kind;
    const char* label;
};

// Dialog control id to property.
constexpr PageField kFields[] = {
    {210, PelFrameDisp::InnerBorder, Kind::List, "Inner border"},
    {209, PelFrameDisp::OuterBorder, Kind::List, "Outer border"},
    {201, PelFrameDisp::ShowTop, Kind::Check, "Top"},
    {202, PelFrameDisp::ShowBottom, Kind::Check, "Bottom"},
    {203, PelFrameDisp::ShowLeft, Kind::Check, "Left"},
    {204, PelFrameDisp::ShowRight, Kind::Check, "Right"},
    {211, PelFrameDisp::DistanceApart, Kind::Number, "Distance apart"},
    {207, PelFrameDisp::PicturePos, Kind::List, "Picture position"},
    {217, PelFrameDisp::PicXOffset, Kind::Number, "Picture X offset"},
    {218, PelFrameDisp::PicYOffset, Kind::Number, "Picture Y offset"},
};

const char* const kBorders[] = {"None", "Regular", "Raised", "Sunken", "Bump", "Etched"};
const char* const kPositions[] = {"Top left",      "Middle left",  "Bottom left",  "Top center",  "Middle center",
                                  "Bottom center", "Top right",    "Middle right", "Bottom right"};

constexpr const char* kNotANumber = "Please enter an integer.";

} // namespace

CPelFramePropPage::CPelFramePropPage() = default;
CPelFramePropPage::~CPelFramePropPage() = default;

HRESULT CPelFramePropPage::UpdateRegistry(bool registering)
{
    return PelUpdateRegistry(kPelFramePropPageScript, registering);
}

HRESULT CPelFramePropPage::SetPageSite(IPropertyPageSite* site)
{
    site_ = site;
    return S_OK;
}

HRESULT CPelFramePropPage::Activate(HWND parent, const gdi::RECT* bounds, BOOL)
{
    QWidget* parentWidget = ui::WindowFromHandle(parent);
    if (parent && !parentWidget) return E_INVALIDARG;
    page_ = std::make_unique<QWidget>(parentWidget);
    page_->setObjectName("101");
    auto* form = new QFormLayout(page_.get());
    for (const PageField& f : kFields) {
        QWidget* item = nullptr;
        if (f.kind == Kind::List) {
            auto* list = new QComboBox(page_.get());
            if (f.id == 207)
                for (const char* p : kPositions) list->addItem(p);
            else
                for (const char* b : kBorders) list->addItem(b);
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
        form->addRow(f.label, item);
    }
    if (bounds) Move(bounds);
    return Load();
}

HRESULT CPelFramePropPage::Deactivate()
{
    page_.reset();
    return S_OK;
}

HRESULT CPelFramePropPage::GetPageInfo(PROPPAGEINFO* info)
{
    if (!info) return E_POINTER;
    static const char16_t kTitle[] = u"General";
    info->cb = sizeof *info;
    info->pszTitle = static_cast<OLECHAR*>(CoTaskMemAlloc(sizeof kTitle));
    if (!info->pszTitle) return E_OUTOFMEMORY;
    std::memcpy(info->pszTitle, kTitle, sizeof kTitle);
    info->size = {250, 180};
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
}

HRESULT CPelFramePropPage::SetObjects(ULONG count, IUnknown** objects)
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

HRESULT CPelFramePropPage::Show(UINT command)
{
    if (!page_) return E_UNEXPECTED;
    page_->setVisible(command != 0);
    return S_OK;
}

HRESULT CPelFramePropPage::Move(const gdi::RECT* bounds)
{
    if (!bounds) return E_POINTER;
    if (!page_) return E_UNEXPECTED;
    page_->setGeometry(bounds->left, bounds->top, bounds->right - bounds->left, bounds->bottom - bounds->top);
    return S_OK;
}

HRESULT CPelFramePropPage::IsPageDirty() { return dirty_ ? S_OK : S_FALSE; }

QWidget* CPelFramePropPage::Item(int id) const
{
    return page_ ? page_->findChild<QWidget*>(QString::number(id)) : nullptr;
}

HRESULT CPelFramePropPage::Load()
{
    if (objects_.empty() || !page_) return S_OK;
    loading_ = true;
    try {
        com::DispatchDriver frame(objects_.front());
        for (const PageField& f : kFields) {
            com::Variant value = frame.Get(f.dispid);
            com::Variant number;
            com::CheckHr(com::CoerceTo(VT_I4, value, number));
            if (auto* list = qobject_cast<QComboBox*>(Item(f.id)))
                list->setCurrentIndex(int(number.lVal));
            else if (auto* check = qobject_cast<QCheckBox*>(Item(f.id)))
                check->setChecked(number.lVal != 0);
            else if (auto* edit = qobject_cast<QLineEdit*>(Item(f.id)))
                edit->setText(QString::number(number.lVal));
        }
    } catch (const com::ComError& e) {
        loading_ = false;
        return e.Code();
    }
    loading_ = false;
    dirty_ = false;
    return S_OK;
}

void CPelFramePropPage::MarkDirty()
{
    if (loading_) return;
    dirty_ = true;
    if (site_) site_->OnStatusChange(PROPPAGESTATUS_DIRTY);
}

bool CPelFramePropPage::Validate(std::vector<std::pair<DISPID, long>>& values) const
{
    for (const PageField& f : kFields) {
        long value = 0;
        if (auto* list = qobject_cast<QComboBox*>(Item(f.id))) {
            value = list->currentIndex();
        } else if (auto* check = qobject_cast<QCheckBox*>(Item(f.id))) {
            value = check->isChecked() ? 1 : 0;
        } else if (auto* edit = qobject_cast<QLineEdit*>(Item(f.id))) {
            const std::string text = edit->text().trimmed().toStdString();
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < -32768 ||
                value > 32767) {
                ui::MessageBox(page_.get(), kNotANumber, "PelControls", ui::MB_OK | ui::MB_ICONWARNING);
                edit->setFocus();
                return false;
            }
        }
        values.emplace_back(f.dispid, value);
    }
    return true;
}

HRESULT CPelFramePropPage::Apply()
{
    if (!page_ || !dirty_) return S_OK;
    std::vector<std::pair<DISPID, long>> values;
    if (!Validate(values)) return E_FAIL;
    try {
        for (const com::ComPtr<IDispatch>& object : objects_) {
            com::DispatchDriver frame(object);
            for (const auto& [dispid, value] : values) {
                const bool flag = dispid >= PelFrameDisp::ShowTop && dispid <= PelFrameDisp::ShowRight;
                frame.Put(dispid, flag ? com::Variant(value != 0) : com::Variant(SHORT(value)));
            }
        }
    } catch (const com::ComError& e) {
        return e.Code();
    }
    dirty_ = false;
    return S_OK;
}

HRESULT CPelFramePropPage::Help(const OLECHAR*) { return E_NOTIMPL; }

HRESULT CPelFramePropPage::TranslateAccelerator(MSG*) { return S_FALSE; }
