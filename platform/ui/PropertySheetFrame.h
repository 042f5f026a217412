#pragma once
// The standard parts of a property sheet laid into a sheet window: its pages
// (children of the sheet, one shown at a time), a tab strip with one tab per
// page, and the OK (1), Cancel (2), Apply (0x3021) and Help (9) buttons below
// it. Geometry is fixed, not a Qt layout, so a sheet can move the parts as it
// likes: the tab strip holds the page area, the buttons sit under it on the
// right, and the sheet is sized round them with a 7-pixel margin. Each page
// keeps the size it was given; the page area fits the largest one.
// The tab strip carries the object name "12320", each button its id as its
// object name. UI thread only.
#include <QRect>
#include <QString>

#include <vector>

class QPushButton;
class QTabBar;
class QWidget;

namespace platform::ui {

class PropertySheetFrame {
public:
    static constexpr int kStandardTabId = 0x3020;
    static constexpr int kApplyId = 0x3021;
    static constexpr int kHelpId = 9;
    static constexpr int kMargin = 7;

    // The parts are made as children of `sheet`, which must outlive the frame's use.
    explicit PropertySheetFrame(QWidget* sheet);

    // Makes `page` a hidden child of the sheet with a tab captioned `title`.
    void AddPage(QWidget* page, const QString& title);
    // Places the parts, sizes the sheet and shows page `first` (0 when out of range).
    void Build(int first);

    int GetPageCount() const { return int(pages_.size()); }
    QWidget* GetPage(int index) const;
    int GetPageIndex(const QWidget* page) const;
    // The page shown, or null before Build.
    QWidget* GetActivePage() const { return GetPage(active_); }
    int GetActiveIndex() const { return active_; }
    // Shows page `index` where the active page is and hides the one shown;
    // false (nothing changes) for an index outside the pages.
    bool SetActivePage(int index);

    QTabBar* GetTabControl() const { return tabs_; }
    // Button 1, 2, 0x3021 or 9; null for any other id.
    QPushButton* GetButton(int id) const;

private:
    QWidget* sheet_;
    QTabBar* tabs_;
    std::vector<QPushButton*> buttons_;
    std::vector<QWidget*> pages_;
    int active_ = -1;
};

} // namespace platform::ui
