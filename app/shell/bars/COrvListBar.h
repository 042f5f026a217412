#pragma once
// One group of the shortcut bar in the scheme's colours: its title button on
// the frame colour, and the group menu (Paste disabled, the first item the
// default) on a right click of the title. UI thread only.
#include "platform/ui/ListBar.h"
#include "platform/ui/OwnerDrawMenu.h"

#include <memory>

struct S_APP_CONTEXT;

class COrvListBar : public platform::ui::ListBar {
public:
    static constexpr unsigned kMenuId = 275;

    COrvListBar();
    ~COrvListBar() override;

    // Loads the group menu from the context's bundle and takes the scheme's
    // colours and the font (not owned).
    void Initialize(const S_APP_CONTEXT* context, platform::gdi::HFONT font);

private:
    std::unique_ptr<platform::ui::OwnerDrawMenu> menu_;
};
