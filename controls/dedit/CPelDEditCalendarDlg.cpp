#include "controls/dedit/CPelDEditCalendarDlg.h"

#include "platform/ui/ModalRunner.h"

#include <QCalendarWidget>
#include <QMouseEvent>

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
} // namespace

QDate DateOfOleDate(DATE date) { return kEpoch.addDays(qint64(std::trunc(date))); }

DATE OleDateOfDate(const QDate& date) { return DATE(kEpoch.daysTo(date)); }

CPelDEditCalendarDlg::CPelDEditCalendarDlg(QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint), monthView_(new QCalendarWidget(this))
{
    setObjectName("208");
    monthView_->setObjectName(kMonthViewName);
    monthView_->setMinimumDate(QDate(100, 1, 1));
    monthView_->setMaximumDate(QDate(9999, 12, 31));
    // A day clicked, or chosen with Enter, ends the run.
    connect(monthView_, &QCalendarWidget::clicked, this, [this](QDate) { Choose(); });
    connect(monthView_, &QCalendarWidget::activated, this, [this](QDate) { Choose(); });
}

void CPelDEditCalendarDlg::SetDate(DATE date)
{
    date_ = date;
    const QDate day = DateOfOleDate(date);
    monthView_->setSelectedDate(day);
    monthView_->setCurrentPage(day.year(), day.month());
}

int CPelDEditCalendarDlg::DoModal()
{
    SetDate(date_);
    return platform::ui::RunModal(*this) == IDOK ? IDOK : IDCANCEL;
}

void CPelDEditCalendarDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The pop-up holds the month view exactly, at the position the control gave.
    monthView_->adjustSize();
    monthView_->move(0, 0);
    monthView_->raise();
    resize(monthView_->size());
    move(position_);
}

void CPelDEditCalendarDlg::mousePressEvent(QMouseEvent* e)
{
    // The pop-up sees every press while open; one outside it cancels.
    if (!rect().contains(e->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(e);
}

void CPelDEditCalendarDlg::reject() { done(IDCANCEL); }

void CPelDEditCalendarDlg::Choose()
{
    date_ = OleDateOfDate(monthView_->selectedDate());
    done(IDOK);
}
