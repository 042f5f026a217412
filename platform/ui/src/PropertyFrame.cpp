#include "platform/ui/PropertyFrame.h"

#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/WindowHandles.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace platform::ui {

namespace {

class FrameDialog;

// The site each page talks to: status changes reach the frame.
class PageSite : public com::ComObjectRoot, public IPropertyPageSite {
public:
    static constexpr bool NotAggregatable = true;
    static const com::InterfaceEntry* InterfaceMap() { return com::InterfaceMapOf<PageSite, IPropertyPageSite>(); }
    FrameDialog* frame = nullptr;
    LCID locale = 1033;

    HRESULT OnStatusChange(DWORD flags) override;
    HRESULT GetLocaleID(LCID* lcid) override
    {
        if (!lcid) return E_POINTER;
        *lcid = locale;
        return S_OK;
    }
    HRESULT GetPageContainer(IUnknown** container) override
    {
        if (container) *container = nullptr;
        return E_NOTIMPL;
    }
    HRESULT TranslateAccelerator(MSG*) override { return S_FALSE; }
};

class FrameDialog : public QDialog {
public:
    FrameDialog(QWidget* parent, const QString& caption) : QDialog(parent)
    {
        setWindowTitle(caption);
        auto* layout = new QVBoxLayout(this);
        tabs_ = new QTabWidget(this);
        tabs_->setObjectName("12320");
        layout->addWidget(tabs_);
        auto* buttons = new QDialogButtonBox(this);
        QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
        QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
        apply_ = buttons->addButton(QDialogButtonBox::Apply);
        ok->setObjectName("1");
        cancel->setObjectName("2");
        apply_->setObjectName("12321");
        apply_->setEnabled(false);
        layout->addWidget(buttons);
        connect(ok, &QPushButton::clicked, this, [this] {
            if (ApplyAll()) accept();
        });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(apply_, &QPushButton::clicked, this, [this] { ApplyAll(); });
    }

    ~FrameDialog() override { Close(); }

    // Creates page `clsid` for the objects and shows it in a new tab.
    HRESULT AddPage(REFCLSID clsid, const std::vector<IUnknown*>& objects, LCID locale)
    {
        com::ComPtr<IPropertyPage> page;
        HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IPropertyPage::Iid,
                                      page.ReleaseAndGetVoidAddress());
        if (FAILED(hr)) return hr;
        com::ComObject<PageSite>* site = nullptr;
        hr = com::ComObject<PageSite>::Create(&site);
        if (FAILED(hr)) return hr;
        com::ComPtr<com::ComObject<PageSite>> held;
        held.Attach(site);
        site->frame = this;
        site->locale = locale;
        hr = page->SetPageSite(site);
        if (FAILED(hr)) return hr;
        pages_.push_back({page, held});
        std::vector<IUnknown*> list(objects);
        hr = page->SetObjects(ULONG(list.size()), list.data());
        if (FAILED(hr)) return hr;

        PROPPAGEINFO info{};
        info.cb = sizeof info;
        hr = page->GetPageInfo(&info);
        if (FAILED(hr)) return hr;
        const QString title = info.pszTitle ? QString::fromUtf16(info.pszTitle) : QString();
        CoTaskMemFree(info.pszTitle);
        CoTaskMemFree(info.pszDocString);
        CoTaskMemFree(info.pszHelpFile);

        auto* holder = new QWidget(tabs_);
        holder->setMinimumSize(std::max(0, int(info.size.cx)), std::max(0, int(info.size.cy)));
        tabs_->addTab(holder, title);
        const gdi::RECT bounds{0, 0, info.size.cx, info.size.cy};
        hr = page->Activate(WindowHandle(holder), &bounds, TRUE);
        if (FAILED(hr)) return hr;
        pages_.back().active = true;
        return page->Show(SW_SHOW);
    }

    void PageChanged(DWORD flags)
    {
        if (flags & PROPPAGESTATUS_DIRTY) apply_->setEnabled(true);
    }

private:
    struct Page {
        com::ComPtr<IPropertyPage> page;
        com::ComPtr<com::ComObject<PageSite>> site;
        bool active = false;
    };
    static constexpr UINT SW_SHOW = 5;

    // Writes every dirty page; false (and that page's tab shown) when one refuses.
    bool ApplyAll()
    {
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            IPropertyPage* page = pages_[i].page.Get();
            if (page->IsPageDirty() != S_OK) continue;
            if (FAILED(page->Apply())) {
                tabs_->setCurrentIndex(int(i));
                return false;
            }
        }
        apply_->setEnabled(false);
        return true;
    }

    // The pages let their widgets go before the tabs holding them do.
    void Close()
    {
        for (Page& p : pages_) {
            if (p.active) p.page->Deactivate();
            p.page->SetObjects(0, nullptr);
            p.page->SetPageSite(nullptr);
            p.site->frame = nullptr;
        }
        pages_.clear();
    }

    QTabWidget* tabs_;
    QPushButton* apply_;
    std::vector<Page> pages_;
};

HRESULT PageSite::OnStatusChange(DWORD flags)
{
    if (frame) frame->PageChanged(flags);
    return S_OK;
}

} // namespace

HRESULT ShowPropertyFrame(QWidget* parent, const QString& caption, const std::vector<IUnknown*>& objects,
                          const std::vector<CLSID>& pages, LCID locale)
{
    FrameDialog frame(parent, caption);
    for (const CLSID& clsid : pages) {
        if (clsid == CLSID_StockFontPage || clsid == CLSID_StockColorPage || clsid == CLSID_StockPicturePage) continue;
        HRESULT hr = frame.AddPage(clsid, objects, locale);
        if (FAILED(hr)) return hr;
    }
    RunModal(frame);
    return S_OK;
}

} // namespace platform::ui
