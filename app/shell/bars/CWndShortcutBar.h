#pragma once
// The docked shortcut bar at the side of the main frame: four groups, one
// open at a time, each a list of screens whose items show their screen when
// clicked (personal screens with the meter download entry, standard
// reports, custom reports, My Shortcuts). Its width is the number in string
// 61324; its height that of the parent's client area. The groups' data come
// from the navigation, which refills them through the frame after changing
// a list. UI thread only.
#include "platform/gdi/GdiObjects.h"

#include <QWidget>

#include <cstdint>
#include <string>

struct S_APP_CONTEXT;
class COrvListBar;
class COrvListCtrl;
class COrvShortcutBar;
class IShortcutBarNavigation;

class CWndShortcutBar : public QWidget {
public:
    static constexpr int kGroupCount = 4;
    static constexpr std::uint32_t kWidthStringId = 61324;
    static constexpr std::uint32_t kTitleStringIds[kGroupCount] = {61205, 61206, 61207, 61208};
    // The meter download entry: its text, command and pictures in the
    // screen groups and in My Shortcuts.
    static constexpr std::uint32_t kDownloadNameId = 61333;
    static constexpr std::uint32_t ID_DOWNLOAD_METER = 32787;
    static constexpr std::uint32_t kDownloadBitmap = 318;
    static constexpr std::uint32_t kDownloadShortcutBitmap = 359;

    CWndShortcutBar(const S_APP_CONTEXT* context, IShortcutBarNavigation* navigation);
    ~CWndShortcutBar() override;

    // Makes the bar a child of `parent` with the borders given, its width
    // read from string 61324 and its font from the scheme's shortcut-bar font
    // at weight 400; false when either cannot be had.
    bool Create(QWidget* parent, unsigned style, int left, int top, int right, int bottom, unsigned id);
    // Creates and fills the four groups and opens the first. Raises the
    // navigation's ExNavigation.
    void Build();
    // Removes every group.
    void Clear();
    void SelectGroup(int index);
    // The navigation the groups are filled from, when it came after the bar;
    // takes effect at the next Build.
    void SetNavigation(IShortcutBarNavigation* navigation) { m_pNavigation = navigation; }
    // Fills the custom reports again and, for a name that is not empty,
    // selects the first item with that text, ignoring case.
    void RefreshCustomReports(const std::string& name);
    void RefreshMyShortcuts();

    int GetBarWidth() const { return m_nWidth; }
    unsigned GetId() const { return m_nId; }
    COrvShortcutBar* GetShortcutBar() const { return m_pBar; }
    // Null while the bar is not built.
    COrvListBar* GetListBar(int index) const;
    COrvListCtrl* GetListCtrl(int index) const;

    // The width by the parent's client height.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillScreenGroup(int index);

    const S_APP_CONTEXT* m_pContext;
    IShortcutBarNavigation* m_pNavigation;
    COrvShortcutBar* m_pBar = nullptr;
    platform::gdi::CFont m_font;
    COrvListBar* m_listBars[kGroupCount] = {};
    int m_nWidth = 0;
    unsigned m_nId = 0;
};
