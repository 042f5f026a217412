#pragma once
// The screen list: screens in the order they were appended, owned by the list.
// Searches for a screen that must exist throw ExNavigation
// E_NAV_SCREEN_NOT_FOUND; a group of 0 (RPTGRP_UNKNOWN) matches any group
// where a search takes one, except FindBySequence, which compares it always.
#include "app/shell/screens/CScreen.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

class CScreens {
public:
    using iterator = std::list<CScreen>::iterator;
    using const_iterator = std::list<CScreen>::const_iterator;

    CScreens() = default;
    CScreens(const CScreens&) = default;
    CScreens& operator=(const CScreens&) = default;
    virtual ~CScreens();

    // Appends a copy of `screen` and returns it.
    CScreen& AddTail(const CScreen& screen);
    std::size_t GetCount() const { return screens_.size(); }
    void RemoveAll() { screens_.clear(); }

    iterator begin() { return screens_.begin(); }
    iterator end() { return screens_.end(); }
    const_iterator begin() const { return screens_.begin(); }
    const_iterator end() const { return screens_.end(); }

    CScreen* Find(std::uint32_t commandId, _E_REPORT_GROUP group);
    CScreen* FindBySequence(_E_REPORT_GROUP group, std::int32_t sequence);
    // Class identifier texts compare without regard to case.
    CScreen* FindByClsid(const std::string& clsid, _E_REPORT_GROUP group);
    // Compares with each screen's GetName, without regard to case; null when none.
    CScreen* FindByName(const std::string& name, _E_REPORT_GROUP group);
    // Destroys the first screen that Find would give.
    void Remove(std::uint32_t commandId, _E_REPORT_GROUP group);

private:
    template <class Match>
    iterator FindIf(Match match);
    iterator FindCommand(std::uint32_t commandId, _E_REPORT_GROUP group);

    std::list<CScreen> screens_;
};
