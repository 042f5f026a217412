/*
 * Builds the insulin table at compile time, finds positions in it, and holds the rules for old
 * values and for the Tessera meter. The order of the add calls is the order in which CInsulins
 * lists the insulins, and a position from Find is the index into its cached names.
 */
#include "events/CInsulinCatalogue.h"

namespace OrviaData {

namespace {

using namespace VELORVIADATALib;

constexpr std::array<CInsulinCatalogue::Entry, CInsulinCatalogue::c_count> BuildCatalogue()
{
    std::array<CInsulinCatalogue::Entry, CInsulinCatalogue::c_count> entries{};
    std::size_t n = 0;
    auto add = [&](int insulin, std::uint32_t nameId, std::uint32_t abbrId) {
        entries[n++] = {static_cast<_E_INSULIN>(insulin), nameId, abbrId};
    };
    for (int i = INSULIN_NONE; i <= INSULIN_NPH; ++i) add(i, 145 + i, 161 + i);
    add(INSULIN_LENTE, 157, 176);
    add(INSULIN_ULTRALENTE, 158, 173);
    add(INSULIN_HUMALOG, 159, 174);
    add(INSULIN_25_75, 177, 179);
    add(INSULIN_75_25, 178, 180);
    add(INSULIN_GLARGINE, 181, 183);
    add(INSULIN_LANTUS, 182, 184);
    add(INSULIN_OTHER, 160, 175);
    // The unnamed insulins have consecutive values and text ids: the second one gets name 229 and
    // abbreviation 233.
    for (int i = 0; i < INSULIN_NUMBER_OF_UNK; ++i) add(INSULIN_UNK_ONE + i, 228 + i, 232 + i);
    return entries;
}

constexpr auto c_catalogue = BuildCatalogue();

} // namespace

const std::array<CInsulinCatalogue::Entry, CInsulinCatalogue::c_count>& CInsulinCatalogue::Entries()
{
    return c_catalogue;
}

std::optional<std::size_t> CInsulinCatalogue::Find(std::int32_t insulin)
{
    for (std::size_t i = 0; i < c_catalogue.size(); ++i)
        if (c_catalogue[i].insulin == insulin) return i;
    return std::nullopt;
}

std::int32_t CInsulinCatalogue::ConvertOld(std::int32_t insulin)
{
    // Old values count downwards and new ones upwards, hence the subtraction: with INSULIN_UNK_ONE
    // at 16, -1 gives 16 - 1 + 1 = 16 and -4 gives 19. Current values pass unchanged, so
    // converting twice does no harm.
    if (insulin <= -1 && insulin >= -INSULIN_NUMBER_OF_UNK) return INSULIN_UNK_ONE - 1 - insulin;
    return insulin;
}

bool CInsulinCatalogue::IsTesseraSupported(std::int32_t insulin)
{
    // The unsupported insulins form one block of values, both ends included. This is a range test
    // alone and does not check that the value is catalogued.
    return insulin < INSULIN_UNK_ONE || insulin > INSULIN_LANTUS;
}

} // namespace OrviaData
