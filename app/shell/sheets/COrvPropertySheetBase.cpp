#include "app/shell/sheets/COrvPropertySheetBase.h"

#include "app/shell/frame/COrvOccManager.h"
#include "app/shell/views/CViewPrintPatientInfo.h"
#include "VelOtherReports/VelOtherReports.h"
#include "platform/com/Activation.h"
#include "platform/com/ComError.h"
#include "platform/locale/SatelliteBundle.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/ModalRunner.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cstdint>
#include <memory>

COrvPropertySheetBase::COrvPropertySheetBase(const QString& caption, platform::gdi::HPALETTE palette,
                                             unsigned long locale, QWidget* parent, int firstPage)
    : CDlgOrvBase(palette, locale, 0, parent, 0, HF_APPLICATION), frame_(this), firstPage_(firstPage)
{
    setWindowTitle(caption);
}

void COrvPropertySheetBase::AddPage(COrvPropertyPage* page)
{
    page->Create(this, page->GetTemplateId(), COrvPropertyPage::kNotifyId);
    frame_.AddPage(page, page->windowTitle());
}

bool COrvPropertySheetBase::OnInitDialog()
{
    // Pages that make their controls here take their size with them: the
    // frame is sized to the pages after that.
    for (int i = 0; i < GetPageCount(); ++i) GetPage(i)->OnInitDialog();
    frame_.Build(firstPage_);
    if (resources_) {
        const auto bytes = resources_->ReadFile("bitmaps/" + std::to_string(IDB_SHEET_BACK) + ".png");
        if (bytes) background_ = QImage::fromData(reinterpret_cast<const uchar*>(bytes->data()), int(bytes->size()), "PNG");
    }
    return true;
}

void COrvPropertySheetBase::paintEvent(QPaintEvent* event)
{
    CDlgOrvBase::paintEvent(event); // the scheme's back colour
    if (background_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(-1, 0, background_); // one pixel left, as the sheets were drawn
}

int COrvPropertySheetBase::DoModal()
{
    if (!OnInitDialog()) return result();
    return platform::ui::RunModal(*this);
}

COrvPropertyPage* COrvPropertySheetBase::GetPage(int index) const
{
    return static_cast<COrvPropertyPage*>(frame_.GetPage(index));
}

COrvPropertyPage* COrvPropertySheetBase::GetActivePage() const
{
    return static_cast<COrvPropertyPage*>(frame_.GetActivePage());
}

void COrvPropertySheetBase::OnIdlePass()
{
    if (COrvPropertyPage* page = GetActivePage()) page->OnIdlePass();
}

void COrvPropertySheetBase::HideStandardButtons()
{
    for (int id : {1, 2, platform::ui::PropertySheetFrame::kApplyId, platform::ui::PropertySheetFrame::kHelpId})
        if (QPushButton* button = frame_.GetButton(id)) button->hide();
}

void COrvPropertySheetBase::PlaceLeftButtons()
{
    if (!leftPanel_) return;
    leftPanel_->move(0, height() - leftPanel_->height());
    leftPanel_->show();
}

void COrvPropertySheetBase::PlaceRightButtons()
{
    if (!rightPanel_) return;
    rightPanel_->move(width() - rightPanel_->width(), height() - rightPanel_->height());
    rightPanel_->show();
}

QLabel* COrvPropertySheetBase::AddTitleBand(int margin, int height)
{
    auto* band = new QLabel(this);
    band->setObjectName(QStringLiteral("titleBand"));
    QFont bold = band->font();
    bold.setBold(true);
    band->setFont(bold);
    band->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    band->setGeometry(margin, 0, std::max(0, width() - 2 * margin), height);
    band->show();
    return band;
}

void COrvPropertySheetBase::ShowPageHelp()
{
    if (COrvPropertyPage* page = GetActivePage())
        COrvUIHelper::DisplayHelp(this, std::uint32_t(page->GetHelpId()) + kHelpOffset);
}

void COrvPropertySheetBase::FocusPanel(bool left, bool forward)
{
    QWidget* before = QApplication::focusWidget();
    if (CDlgOrvContained* panel = left ? leftPanel_ : rightPanel_) panel->SetFocusToTab(forward);
    if (QApplication::focusWidget() != before) return;
    // The panel takes no focus: one step on, never back to where we came from.
    if (left && forward)
        FocusPanel(false, true);
    else if (left)
        FocusActivePage(false);
    else if (forward)
        FocusActivePage(true);
    else
        FocusPanel(true, false);
}

void COrvPropertySheetBase::FocusActivePage(bool first)
{
    COrvPropertyPage* page = GetActivePage();
    if (!page) return;
    if (QWidget* stop = first ? page->GetFirstTabControl() : page->GetLastTabControl())
        stop->setFocus(first ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void COrvPropertySheetBase::FitToSmallScreen(QWidget* window)
{
    const QSize desktop = DesktopSize();
    QWidget* main = MainWindow();
    if (!window || !main || desktop.width() > 800 || desktop.height() > 600) return;
    window->move(window->x(), main->y());
}

QSize COrvPropertySheetBase::DesktopSize() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

QWidget* COrvPropertySheetBase::MainWindow() const
{
    return parentWidget() ? parentWidget()->window() : nullptr;
}

bool COrvPropertySheetBase::OnNotify(const platform::ui::NotifyHeader& header)
{
    if (header.idFrom != COrvPropertyPage::kNotifyId) return false;
    switch (header.code) {
    case CDlgOrvContained::NOTIFY_SHIFT_TAB:
        FocusBeforePage();
        return true;
    case CDlgOrvContained::NOTIFY_TAB:
        FocusAfterPage();
        return true;
    case CDlgOrvContained::NOTIFY_HELP:
        ShowPageHelp();
        return false; // derived sheets still hear of it
    default:
        return false;
    }
}

bool COrvPropertySheetBase::PreTranslateKey(QWidget* receiver, QKeyEvent* key)
{
    if (platform::ui::IsTabKey(key)) {
        const platform::ui::TabStep step = platform::ui::TabKeyStep(key);
        if (step == platform::ui::TabStep::Next) FocusForward();
        if (step == platform::ui::TabStep::Previous) FocusBackward();
        return true;
    }
    if (key->key() != Qt::Key_F1) return CDlgOrvBase::PreTranslateKey(receiver, key);
    if (key->type() == QEvent::KeyPress) ShowPageHelp();
    return true;
}

bool COrvPropertySheetBase::focusNextPrevChild(bool next)
{
    next ? FocusForward() : FocusBackward();
    return true;
}

bool COrvPropertySheetBase::event(QEvent* event)
{
    if (event->type() == platform::ui::NotifyEvent::EventType()) {
        OnNotify(static_cast<platform::ui::NotifyEvent*>(event)->Header());
        return true;
    }
    return CDlgOrvBase::event(event);
}

namespace {

// The profile control's id inside the sheet.
constexpr int kProfileControlId = 1;

std::intptr_t Address(const void* object) { return reinterpret_cast<std::intptr_t>(object); }

} // namespace

void COrvPropertySheetBase::PrintPatientProfile(IUnknown* patient, VELMETAPATIENTLib::_S_PATIENT_INFO* record)
{
    PrintReport(VELOTHERREPORTSLib::CLSID_CoPatientProfileReport, patient, record);
}

platform::com::ComPtr<VELMETAPATIENTLib::IMetaPatient> COrvPropertySheetBase::NewPrintPatient(unsigned long lcid,
                                                                                              HRESULT* opened)
{
    using platform::com::CheckHr;
    platform::com::ComPtr<VELMETAPATIENTLib::IMetaPatient> patient;
    CheckHr(patient.CreateInstance(VELMETAPATIENTLib::CLSID_CoMetaPatient), "the patient object could not be made");
    CheckHr(OleRun(patient.Get()), "the patient object could not run");
    platform::com::ComPtr<ILocale> locale;
    CheckHr(patient.As(locale), "the patient object has no locale");
    CheckHr(locale->SetLocale(std::uint32_t(lcid)), "the patient object did not take the locale");
    *opened = patient->OpenNew();
    return patient;
}

void COrvPropertySheetBase::PrintReport(const CLSID& reportClass, IUnknown* patient,
                                        VELMETAPATIENTLib::_S_PATIENT_INFO* record)
{
    using platform::com::CheckHr;
    using platform::com::ComPtr;
    // The control and its interfaces go when printing ends or fails.
    const std::unique_ptr<platform::ui::ControlSite> site(
        COrvOccManager::Instance().CreateSite(this, kProfileControlId));
    struct Release {
        COrvPropertySheetBase& sheet;
        ~Release() { sheet.reportPrinted_.Reset(); }
    } release{*this};
    site->hide();
    site->setGeometry(0, 0, 0, 0);
    CheckHr(site->Create(reportClass), "the report could not be created");
    ComPtr<VELGRIDREPORTSLib::IOrvReport> report;
    CheckHr(site->Control()->QueryInterface(VELGRIDREPORTSLib::IOrvReport::Iid, report.ReleaseAndGetVoidAddress()),
            "the report has no report interface");
    const HRESULT printed = report.As(reportPrinted_);
    if (FAILED(printed) && printed != E_NOINTERFACE) CheckHr(printed, "the report's printing failed");
    CheckHr(report->put_MetaPatient(patient), "the report did not take the patient");
    ComPtr<VELOTHERREPORTSLib::IPatientOverride> patientOverride;
    CheckHr(report.As(patientOverride), "the report takes no patient record");
    CheckHr(patientOverride->OverridePatientInfo(record), "the report did not take the patient record");

    CViewPrintPatientInfo view(resources_);
    view.setParent(this);
    view.setGeometry(0, 0, 0, 0);
    view.SetPrintSource(this);
    view.Print();
    site->Destroy();
}

void COrvPropertySheetBase::OnPreparePrinting(platform::print::CPrintInfo* info)
{
    if (!reportPrinted_) return;
    std::int32_t continuePrinting = 1;
    platform::com::CheckHr(reportPrinted_->PreparePrinting(&continuePrinting, Address(info)),
                           "the report could not prepare printing");
}

void COrvPropertySheetBase::OnBeginPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info)
{
    if (reportPrinted_)
        platform::com::CheckHr(reportPrinted_->BeginPrinting(Address(dc), Address(info)),
                               "the report could not begin printing");
}

void COrvPropertySheetBase::OnPrint(platform::gdi::CDC* dc, platform::print::CPrintInfo* info)
{
    if (reportPrinted_)
        platform::com::CheckHr(reportPrinted_->Print(Address(dc), Address(info)),
                               "the report could not print a page");
}

void COrvPropertySheetBase::OnEndPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info)
{
    if (reportPrinted_)
        platform::com::CheckHr(reportPrinted_->EndPrinting(Address(dc), Address(info)),
                               "the report could not end printing");
}
