#pragma once
// The date/time edit's drop-down: a borderless pop-up holding a month
// calendar, run modally with its top-left corner where the control puts it.
// Choosing a day ends it with OK; a click outside it (or Escape) cancels.
// Moving between months inside it keeps it open.
#include "platform/sys/OleDate.h"

#include <QDialog>
#include <QPoint>

class QCalendarWidget;

class CPelDEditCalendarDlg : public QDialog {
public:
    static constexpr int IDOK = 1;
    static constexpr int IDCANCEL = 2;
    // The month view's object name (its dialog item).
    static constexpr const char* kMonthViewName = "240";

    explicit CPelDEditCalendarDlg(QWidget* parent);

    // The date shown on opening; after OK, the day chosen (at midnight).
    void SetDate(DATE date);
    DATE GetDate() const { return date_; }
    // The pop-up's top-left corner in screen coordinates.
    void SetPosition(QPoint position) { position_ = position; }
    QPoint GetPosition() const { return position_; }
    // IDOK when a day was chosen, IDCANCEL otherwise.
    int DoModal();

    QCalendarWidget* MonthView() const { return monthView_; }
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void Choose();

    QCalendarWidget* monthView_; // owned by the dialog
    QPoint position_;
    DATE date_ = 0;
};

// The calendar day of an automation date (its time of day dropped), and back.
QDate DateOfOleDate(DATE date);
DATE OleDateOfDate(const QDate& date);
