#pragma once
// The shortcut bar: groups (ListBar) stacked with their title buttons, one
// group open at a time, its list filling the space between the titles above
// and those below it. UI thread only.
#include <QWidget>

#include <memory>
#include <vector>

class QVBoxLayout;

namespace platform::ui {

class ListBar;
class ShortcutList;

class ShortcutBar : public QWidget {
public:
    explicit ShortcutBar(QWidget* parent = nullptr);
    ~ShortcutBar() override;

    // Takes in a group with its title and list at the end; answers its index.
    // The first group added opens.
    int AddBar(std::unique_ptr<ListBar> bar, std::unique_ptr<ShortcutList> list, const QString& title);
    int GetBarCount() const { return static_cast<int>(bars_.size()); }
    // Null for an index out of range.
    ListBar* GetBar(int index) const;
    // Opens group `index` and closes the open one; nothing for an index out of range.
    void ActivateBar(int index);
    int GetActiveIndex() const { return active_; }
    // Removes and destroys every group.
    void RemoveAllBars();

private:
    QVBoxLayout* layout_;
    std::vector<ListBar*> bars_;
    int active_ = -1;
};

} // namespace platform::ui
