/*
 * Runs a set of property pages as one modal sheet and keeps the keyboard focus going round a ring
 * of page, left button panel, right button panel and page again. Pages are added before DoModal,
 * which builds the frame and initialises them before the modal loop starts. Tab keys, Qt's own
 * focus requests and the pages' notifications all lead to the same focus steps. Either panel may
 * be absent, and the placing and focus code passes over it.
 */
#include "app/shell/COrvPropertySheetBase.h"

#include "platform/locale/SatelliteBundle.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/ModalRunner.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

COrvPropertySheetBase::COrvPropertySheetBase(const QString& caption, platform::gdi::HPALETTE palette,
                                             unsigned long locale, QWidget* parent, int firstPage)
    : CDlgOrvBase(palette, locale, 0, parent, 0, HF_APPLICATION), frame_(this), firstPage_(firstPage)
{
    setWindowTitle(caption);
}

void COrvPropertySheetBase::AddPage(COrvPropertyPage* page)
{
    // All pages get the same control id, by which OnNotify recognises them. The title is read
    // after Create, so one set during it reaches the frame.
    page->Create(this, page->GetTemplateId(), COrvPropertyPage::kNotifyId);
    frame_.AddPage(page, page->windowTitle());
}

bool COrvPropertySheetBase::OnInitDialog()
{
    frame_.Build(firstPage_);
    // Every page is initialised here, not just the first one shown, and only once the frame is
    // built.
    for (int i = 0; i < GetPageCount(); ++i) GetPage(i)->OnInitDialog();
    if (resources_) {
        // Without a bundle or a readable picture the image stays null, and paintEvent leaves the
        // plain back colour.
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
    // A failed initialisation skips the modal loop and returns the result set so far.
    if (!OnInitDialog()) return result();
    return platform::ui::RunModal(*this);
}

COrvPropertyPage* COrvPropertySheetBase::GetPage(int index) const
{
    // The cast holds because AddPage takes nothing but COrvPropertyPage objects.
    return static_cast<COrvPropertyPage*>(frame_.GetPage(index));
}

COrvPropertyPage* COrvPropertySheetBase::GetActivePage() const
{
    return static_cast<COrvPropertyPage*>(frame_.GetActivePage());
}

void COrvPropertySheetBase::HideStandardButtons()
{
    for (int id : {1, 2, platform::ui::PropertySheetFrame::kApplyId, platform::ui::PropertySheetFrame::kHelpId})
        if (QPushButton* button = frame_.GetButton(id)) button->hide();
}

void COrvPropertySheetBase::PlaceLeftButtons()
{
    if (!leftPanel_) return;
    // Bottom left corner, worked out from the current heights: a 38 high panel in a 400 high sheet
    // goes to y = 362. A later resize of the sheet needs another call.
    leftPanel_->move(0, height() - leftPanel_->height());
    leftPanel_->show();
}

void COrvPropertySheetBase::PlaceRightButtons()
{
    if (!rightPanel_) return;
    rightPanel_->move(width() - rightPanel_->width(), height() - rightPanel_->height());
    rightPanel_->show();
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
    // A changed focus widget is the sign that the panel took the focus. An absent panel changes
    // nothing and so falls through to the next step. Each chain ends at the page after at most one
    // more panel: left forward tries right, then the page's first control; right backward tries
    // left, then the page's last.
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
    // A desktop of exactly 800 by 600 still counts as small; one larger in either direction leaves
    // the window where it is.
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
    // Notifications from other children, such as the button panels, are left to derived sheets.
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
        // The key is consumed even when it gives no step, so it does not move the focus a second
        // time.
        return true;
    }
    if (key->key() != Qt::Key_F1) return CDlgOrvBase::PreTranslateKey(receiver, key);
    // Other F1 events, such as the release, are swallowed too, so one stroke shows the help once.
    if (key->type() == QEvent::KeyPress) ShowPageHelp();
    return true;
}

bool COrvPropertySheetBase::focusNextPrevChild(bool next)
{
    next ? FocusForward() : FocusBackward();
    // True tells Qt that the focus has been dealt with, so it does not search for a next widget
    // itself.
    return true;
}

bool COrvPropertySheetBase::event(QEvent* event)
{
    if (event->type() == platform::ui::NotifyEvent::EventType()) {
        // The event type checked above makes the cast valid. The event counts as handled whatever
        // OnNotify returns.
        OnNotify(static_cast<platform::ui::NotifyEvent*>(event)->Header());
        return true;
    }
    return CDlgOrvBase::event(event);
}
