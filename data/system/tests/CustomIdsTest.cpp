// Ids of custom tips and custom carbohydrate units: handed out from 100 on,
// never given again after a deletion, above every stored id, and refused
// past the highest valid one, for both kinds alike.
#include "OrviaServerFixture.h"

#include <functional>

#include "platform/com/Bstr.h"

using namespace VELORVIADATALib;
using platform::com::Bstr;
using platform::com::ComPtr;

namespace {

// One kind of custom item as the tests drive it.
struct IdKind {
    const char* name;
    const char* table;
    const char* insertStored; // a row with the id ?1, as an older database may hold it
    std::int64_t lastValid;
};

const IdKind c_kinds[] = {
    {"Tips", "CUSTOM_TIP_MESSAGES", "INSERT INTO CUSTOM_TIP_MESSAGES (TipMessageID, TipText) VALUES (?1, 'old')",
     2147483647},
    {"Units", "CUSTOM_UNIT",
     "INSERT INTO CUSTOM_UNIT (MeasCategoryId, CustomUnitId, UnitName, UnitAbbr, GramsPerUnit) "
     "VALUES (12, ?1, 'old', 'O', 10)",
     9999},
};

void PrintTo(const IdKind& kind, std::ostream* os) { *os << kind.name; }

class CustomIdsTest : public OrviaData::testing::OrviaServerFixture, public ::testing::WithParamInterface<IdKind> {
protected:
    void SetUp() override
    {
        OrviaServerFixture::SetUp();
        store = InitializedStore();
        tips = store.As<ITips>();
        units = Create<IUnits>(CLSID_CoMeasurement);
        ASSERT_TRUE(tips && units);
    }
    bool IsTips() const { return std::string(GetParam().name) == "Tips"; }

    // Adds one item; its new id, or the failure.
    HRESULT Add(std::int32_t& id)
    {
        if (IsTips()) {
            Bstr text("Drink water");
            _S_TIP_MSG tip{0, TIPMSGS_CUSTOM, text.Get()};
            HRESULT hr = tips->AddTip(&tip);
            id = tip.nTipMsgID;
            return hr;
        }
        Bstr name("Slice"), abbr("SL");
        _S_CARB_INFO carb{UNIT_NONE, CARB_CUSTOM, name.Get(), abbr.Get(), 15};
        HRESULT hr = units->AddCustomCarb(&carb);
        id = carb.eUnit;
        return hr;
    }
    std::int32_t Add()
    {
        std::int32_t id = 0;
        EXPECT_EQ(Add(id), S_OK);
        return id;
    }
    void Delete(std::int32_t id)
    {
        EXPECT_EQ(IsTips() ? tips->DeleteTip(id) : units->DeleteCustomCarb(static_cast<_E_UNIT_OF_MEAS>(id)), S_OK);
    }
    std::size_t Count() { return Rows(std::string("SELECT * FROM ") + GetParam().table).size(); }

    ComPtr<IOrvDataInit> store;
    ComPtr<ITips> tips;
    ComPtr<IUnits> units;
};

TEST_P(CustomIdsTest, DeletedIdsAreNeverGivenAgain)
{
    EXPECT_EQ(Add(), 100);
    EXPECT_EQ(Add(), 101);
    Delete(101);
    EXPECT_EQ(Add(), 102); // not 101 again: something may still refer to it
    Delete(100);
    EXPECT_EQ(Add(), 103);
    Delete(103);
    Delete(102);
    EXPECT_EQ(Count(), 0u);
    EXPECT_EQ(Add(), 104); // the table was empty, yet earlier ids stay used
}

TEST_P(CustomIdsTest, NewIdsGoAboveEveryStoredId)
{
    // Rows from an older database, written without the key sequence.
    Execute(GetParam().insertStored, {std::int64_t{500}});
    EXPECT_EQ(Add(), 501);
}

TEST_P(CustomIdsTest, NoIdPastTheHighestValidOne)
{
    Execute(GetParam().insertStored, {GetParam().lastValid - 1});
    EXPECT_EQ(Add(), GetParam().lastValid);
    const std::size_t before = Count();
    std::int32_t id = -1;
    EXPECT_EQ(Add(id), E_ODT_INVALID_ARG);
    EXPECT_EQ(Count(), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CustomIdsTest, ::testing::ValuesIn(c_kinds),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
