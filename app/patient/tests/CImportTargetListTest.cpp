// The import's list of target patients: its rows sorted by name however the
// patients come, each row's data word naming its patient, and a patient put
// in again taking her new name's place rather than a second row.
#include "app/patient/CImportTargetList.h"

#include "platform/com/Bstr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using VELMETAPATIENTLib::_S_PATIENT_INFO;
using platform::com::Bstr;
using platform::com::BstrToUtf8;

namespace {

struct Person {
    std::uint32_t id;
    Bstr first, last;
};

_S_PATIENT_INFO Info(const Person& who)
{
    _S_PATIENT_INFO info{};
    info.orvyPatientID = who.id;
    info.pszFirstName = who.first.Get();
    info.pszLastName = who.last.Get();
    return info;
}

// Each row's last name and its patient's id, in the list's order.
std::vector<std::string> Shown(const CImportTargetList& list)
{
    std::vector<std::string> shown;
    for (std::size_t row = 0; row < list.Rows().size(); ++row)
        shown.push_back(list.Rows().Cell(row, 0) + "=" +
                        std::to_string(list.Patient(list.Rows().GetData(row)).orvyPatientID));
    return shown;
}

TEST(CImportTargetList, RowsAreSortedAndNameTheirPatients)
{
    const Person smith{7, Bstr("Sam"), Bstr("Smith")}, adams{3, Bstr("Al"), Bstr("adams")},
        clark{5, Bstr("Cy"), Bstr("Clark")};
    const _S_PATIENT_INFO patients[] = {Info(smith), Info(adams), Info(clark)};
    CImportTargetList list(1033);
    list.Assign(patients, 3);
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"adams=3", "Clark=5", "Smith=7"}));
    EXPECT_EQ(list.Rows().Cell(0, 1), "Al");

    const Person baker{9, Bstr("Bo"), Bstr("Baker")};
    EXPECT_TRUE(list.Put(Info(baker)));
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"adams=3", "Baker=9", "Clark=5", "Smith=7"}));

    // Smith renamed: her row moves; no second row, no other patient touched.
    const Person renamed{7, Bstr("Sam"), Bstr("Archer")};
    EXPECT_FALSE(list.Put(Info(renamed)));
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"adams=3", "Archer=7", "Baker=9", "Clark=5"}));
    EXPECT_EQ(list.size(), 4u);
    EXPECT_EQ(BstrToUtf8(list.Patient(list.Rows().GetData(1)).pszLastName), "Archer");

    list.Assign(nullptr, 0);
    EXPECT_EQ(list.size(), 0u);
    EXPECT_TRUE(list.Rows().empty());
}

} // namespace
