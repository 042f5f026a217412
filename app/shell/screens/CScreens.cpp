#include "app/shell/screens/CScreens.h"

#include "app/shell/navigation/ExNavigation.h"
#include "platform/locale/Locale.h"

namespace {

bool InGroup(const CScreen& screen, _E_REPORT_GROUP group)
{
    return group == VELORVIADATALib::RPTGRP_UNKNOWN || screen.eGroup == group;
}

CScreen* Found(CScreen* screen)
{
    if (!screen) throw ExNavigation(E_NAV_SCREEN_NOT_FOUND);
    return screen;
}

} // namespace

CScreens::~CScreens() = default;

CScreen& CScreens::AddTail(const CScreen& screen) { return screens_.emplace_back(screen); }

template <class Match>
CScreens::iterator CScreens::FindIf(Match match)
{
    for (auto it = screens_.begin(); it != screens_.end(); ++it)
        if (match(*it)) return it;
    return screens_.end();
}

CScreens::iterator CScreens::FindCommand(std::uint32_t commandId, _E_REPORT_GROUP group)
{
    return FindIf([&](const CScreen& s) { return s.nCmdId == commandId && InGroup(s, group); });
}

CScreen* CScreens::Find(std::uint32_t commandId, _E_REPORT_GROUP group)
{
    auto it = FindCommand(commandId, group);
    return Found(it == end() ? nullptr : &*it);
}

CScreen* CScreens::FindBySequence(_E_REPORT_GROUP group, std::int32_t sequence)
{
    auto it = FindIf([&](const CScreen& s) { return s.eGroup == group && s.nSequence == sequence; });
    return Found(it == end() ? nullptr : &*it);
}

CScreen* CScreens::FindByClsid(const std::string& clsid, _E_REPORT_GROUP group)
{
    auto it =
        FindIf([&](const CScreen& s) { return InGroup(s, group) && platform::locale::EqualNoCase(s.szClsid, clsid); });
    return Found(it == end() ? nullptr : &*it);
}

CScreen* CScreens::FindByName(const std::string& name, _E_REPORT_GROUP group)
{
    auto it =
        FindIf([&](const CScreen& s) { return InGroup(s, group) && platform::locale::EqualNoCase(s.GetName(), name); });
    return it == end() ? nullptr : &*it;
}

void CScreens::Remove(std::uint32_t commandId, _E_REPORT_GROUP group)
{
    auto it = FindCommand(commandId, group);
    if (it == end()) throw ExNavigation(E_NAV_SCREEN_NOT_FOUND);
    screens_.erase(it);
}
