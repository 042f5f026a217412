#pragma once
// A test dialog that also hosts its controls' bound notices: it records each
// change and refuses the edits of the properties it is told to.
#include "PelTestDialog.h"

#include "platform/ui/ControlHost.h"

#include <set>
#include <vector>

class PelHostDialog : public PelTestDialog, public platform::ui::ControlHost {
public:
    std::set<DISPID> vetoed;
    std::vector<DISPID> changed;
    void OnControlChanged(int, DISPID id) override { changed.push_back(id); }
    bool OnControlRequestEdit(int, DISPID id) override { return vetoed.count(id) == 0; }
};
