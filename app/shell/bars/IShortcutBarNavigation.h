#pragma once
// What the shortcut bar asks of the navigation: the screens it lists, the My
// Shortcuts list and the operations on it and on custom screens. The
// navigation provides it to the bar; an operation that changes a list
// refills the bar's groups through the frame, as the navigation does.
#include "app/shell/screens/CScreens.h"
#include "VelOrviaData/VelOrviaData.h"

#include <cstdint>
#include <vector>

class IShortcutBarNavigation {
public:
    virtual ~IShortcutBarNavigation() = default;

    // Appends copies of the screens of `group` in list order; group 0
    // (RPTGRP_UNKNOWN) replaces `out` by a copy of the whole list.
    virtual void GetScreens(CScreens& out, _E_REPORT_GROUP group) const = 0;
    // My Shortcuts in display order.
    virtual const std::vector<VELORVIADATALib::_S_MY_ORVIA_ITEM>& GetMyShortcuts() const = 0;
    // Each may raise ExNavigation.
    virtual void AddShortcut(std::uint32_t commandId) = 0;
    // `position` -1 removes every shortcut to the command.
    virtual void RemoveShortcut(std::uint32_t commandId, std::int32_t position) = 0;
    virtual void ReorderShortcuts(const std::vector<std::uint32_t>& commandIds) = 0;
    virtual void DeleteCustomScreen(std::uint32_t commandId) = 0;
};
