/*
 * Holds the code tree as one flat array in tree order and reads subtrees as runs of that array by
 * comparing levels and parent codes. Queries collect pointers to matching entries in m_Result and
 * hand that list out through Answer, without copying entries. Methods that insert or erase can
 * move entries in memory, so they clear m_Result, and lists or entry pointers obtained earlier
 * must not be used after them.
 */
#include "Coding.h"

#include <cstring>
#include <string>

#include "LegacyValues.h"
#include "VelUtilities/Registration.h"
#include "platform/com/ComModule.h"
#include "platform/locale/Locale.h"

namespace JXComObj {

namespace {

// GetCodingListVisible picks this group's list by code, from kLargeCodesFrom up, whatever the
// entries' parents and flags.
constexpr ULONG kLargeCodeGroup = 194;
constexpr std::uint32_t kLargeCodesFrom = 1000000000u;

bool Hidden(const tagCODINGENTRY& e) { return (e.m_dwFlags & kCodingHidden) != 0; }
bool Listed(const tagCODINGENTRY& e) { return (e.m_dwFlags & kCodingListed) != 0; }

} // namespace

HRESULT CCoding::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 104, registering);
}

std::size_t CCoding::FirstChild(ULONG group) const
{
    std::size_t i = 0;
    while (i < m_Entries.size() && m_Entries[i].m_dwPCID != group) ++i;
    return i;
}

// `first` must be a valid index, since its level sets the limit. Deeper entries and further
// children of `group` stay in the run. With group 5 and the entries 10 (parent 5, level 2), 20
// (parent 10, level 3), 11 (parent 5, level 2) and 6 (parent 1, level 1), a start at index 0
// passes 20 and 11 and stops at 6, so the result is 3.
std::size_t CCoding::SubtreeEnd(std::size_t first, ULONG group) const
{
    const std::uint16_t level = m_Entries[first].m_wLevel;
    std::size_t i = first + 1;
    while (i < m_Entries.size() && !(m_Entries[i].m_wLevel <= level && m_Entries[i].m_dwPCID != group)) ++i;
    return i;
}

std::size_t CCoding::ChildRunEnd(std::size_t after, ULONG parent) const
{
    std::size_t i = after + 1;
    while (i < m_Entries.size() && m_Entries[i].m_dwPCID == parent) ++i;
    return i;
}

HRESULT CCoding::Answer(tagCODINGENTRY*** pCodingList, INT* pnCount)
{
    // The caller borrows m_Result's own array, which the next query or change reuses; an empty
    // list is answered as null with a count of 0.
    if (pCodingList) *pCodingList = m_Result.empty() ? nullptr : m_Result.data();
    if (pnCount) *pnCount = static_cast<INT>(m_Result.size());
    return S_OK;
}

HRESULT CCoding::Add(tagCODINGENTRY* pEntries, INT nCount)
{
    for (INT n = 0; pEntries && n < nCount; ++n) {
        const tagCODINGENTRY& entry = pEntries[n];
        // The first entry is taken without a parent check. After 1 (parent 0), entry 2 (parent 1)
        // is inserted behind 1, while 3 (parent 0) meets a sibling first and goes to the end.
        if (m_Entries.empty()) {
            m_Entries.push_back(entry);
            continue;
        }
        std::size_t i = 0;
        while (i < m_Entries.size() && m_Entries[i].m_dwPCID != entry.m_dwPCID &&
               m_Entries[i].m_dwCID != entry.m_dwPCID)
            ++i;
        if (i == m_Entries.size()) continue; // neither parent nor sibling held: dropped
        if (m_Entries[i].m_dwPCID == entry.m_dwPCID) {
            m_Entries.push_back(entry);
        } else {
            const std::size_t end = ChildRunEnd(i, entry.m_dwPCID);
            m_Entries.insert(m_Entries.begin() + static_cast<std::ptrdiff_t>(end), entry);
        }
    }
    m_Result.clear();
    return S_OK;
}

HRESULT CCoding::GetCodingList(ULONG Group, LONG bAll, tagCODINGENTRY*** pCodingList, INT* pnCount)
{
    m_Result.clear();
    // Without bAll only direct children with the listed flag count, hidden ones included; with it
    // the whole subtree is searched and hidden entries are left out.
    if (!bAll) {
        for (tagCODINGENTRY& e : m_Entries)
            if (e.m_dwPCID == Group && Listed(e)) m_Result.push_back(&e);
    } else if (const std::size_t first = FirstChild(Group); first < m_Entries.size()) {
        for (std::size_t i = first, end = SubtreeEnd(first, Group); i < end; ++i)
            if (Listed(m_Entries[i]) && !Hidden(m_Entries[i])) m_Result.push_back(&m_Entries[i]);
    }
    return Answer(pCodingList, pnCount);
}

HRESULT CCoding::GetCodingListVisible(ULONG Group, LONG bAll, tagCODINGENTRY*** pCodingList, INT* pnCount)
{
    m_Result.clear();
    if (Group == kLargeCodeGroup) {
        for (tagCODINGENTRY& e : m_Entries)
            if (e.m_dwCID >= kLargeCodesFrom) m_Result.push_back(&e);
    } else if (!bAll) {
        for (tagCODINGENTRY& e : m_Entries)
            if (e.m_dwPCID == Group && !Hidden(e)) m_Result.push_back(&e);
    } else if (const std::size_t first = FirstChild(Group); first < m_Entries.size()) {
        // The run's first entry is taken even when hidden. Each later one is tested by its own
        // flag, so a child below a hidden entry can still appear.
        for (std::size_t i = first, end = SubtreeEnd(first, Group); i < end; ++i)
            if (i == first || !Hidden(m_Entries[i])) m_Result.push_back(&m_Entries[i]);
    }
    return Answer(pCodingList, pnCount);
}

HRESULT CCoding::UpdateCodingList(ULONG Group, INT, tagCODINGENTRY** pEntries, INT nNewCount)
{
    const std::size_t first = FirstChild(Group);
    std::size_t end = first;
    std::vector<tagCODINGENTRY> hidden;
    if (first < m_Entries.size()) {
        const std::uint16_t level = m_Entries[first].m_wLevel;
        end = first + 1;
        while (end < m_Entries.size() && !(m_Entries[end].m_dwPCID != Group && m_Entries[end].m_wLevel < level)) ++end;
        // Hidden entries are saved before the erase and put back behind the new ones; without this
        // a replacement would delete them.
        for (std::size_t i = first; i < end; ++i)
            if (Hidden(m_Entries[i])) hidden.push_back(m_Entries[i]);
    }
    // A group not held: its new entries go to the head of the tree.
    const std::size_t at = first < m_Entries.size() ? first : 0;
    if (first < m_Entries.size())
        m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(first),
                        m_Entries.begin() + static_cast<std::ptrdiff_t>(end));
    std::vector<tagCODINGENTRY> run;
    // pEntries leads to one contiguous array of records, not to an array of pointers as the
    // queries give out. It is read after the erase, so it must lie outside m_Entries. Null or a
    // count of 0 or less leaves only the hidden entries.
    if (pEntries && *pEntries)
        run.assign(*pEntries, *pEntries + (nNewCount > 0 ? nNewCount : 0));
    run.insert(run.end(), hidden.begin(), hidden.end());
    m_Entries.insert(m_Entries.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
    m_Result.clear();
    return S_OK;
}

// The answer points into the tree, so writing through it changes the held entry; *pCodingEntry is
// left alone when the code is not found.
HRESULT CCoding::GetCodingEntry(ULONG dwCID, tagCODINGENTRY** pCodingEntry)
{
    for (tagCODINGENTRY& e : m_Entries)
        if (e.m_dwCID == dwCID) {
            if (pCodingEntry) *pCodingEntry = &e;
            return S_OK;
        }
    return S_FALSE;
}

HRESULT CCoding::GetCodingID(char* szText, ULONG* dwCID)
{
    if (dwCID) *dwCID = 0;
    if (!szText) return S_FALSE;
    const std::string wanted = TableText(szText);
    // When several entries have a matching text, the first in tree order wins.
    for (const tagCODINGENTRY& e : m_Entries)
        if (platform::locale::CompareText(TableText(e.m_szText), wanted, 0) == 0) {
            if (dwCID) *dwCID = e.m_dwCID;
            return S_OK;
        }
    return S_FALSE;
}

HRESULT CCoding::InsertCodingEntry(tagCODINGENTRY* pEntry)
{
    // S_OK comes back even when nothing is inserted: for null, an empty tree or a parent not held.
    if (!pEntry || m_Entries.empty()) return S_OK;
    std::size_t parent = 0;
    while (parent < m_Entries.size() && m_Entries[parent].m_dwCID != pEntry->m_dwPCID) ++parent;
    if (parent == m_Entries.size()) return S_OK;
    const std::size_t end = ChildRunEnd(parent, pEntry->m_dwPCID);
    // The position is written into the caller's record too. It is 1 for a first child, otherwise
    // one above the last entry of the run, so 4 there gives 5.
    pEntry->m_wPosition = end == parent + 1 ? 1 : static_cast<std::uint16_t>(m_Entries[end - 1].m_wPosition + 1);
    m_Entries.insert(m_Entries.begin() + static_cast<std::ptrdiff_t>(end), *pEntry);
    m_Result.clear();
    return S_OK;
}

} // namespace JXComObj
