/*
 * Takes a control's state through PropertyBag and PropExchange and back. One Settings::Exchange
 * serves both directions: over PropExchange::Saving it writes the fields to the bag, over
 * PropExchange::Loading it fills them from the bag, with the default given in each call replacing
 * a value that is missing or does not convert. Save and Load turn the bag into bytes and back, so
 * a full trip runs from Settings to bag, stream, second bag and Settings. Nested objects join in
 * through IPersistBag.
 */
#include "platform/com/ComObject.h"
#include "platform/com/PropExchange.h"

#include <gtest/gtest.h>

using namespace platform::com;

namespace {

// A control's persistent state with one property of every kind controls keep.
struct Settings {
    SHORT border = 2;
    LONG width = 100;
    ULONG color = 0xA4A0A0;
    BYTE charset = 0;
    float ratio = 0.5f;
    double value = 0.0;
    // CY counts ten-thousandths, so 120000 stands for 12.
    CY size{120000};
    std::string caption = "PelFrame";
    BOOL showTop = TRUE;
    bool useAmbientFont = true;
    BagVersion version;

    void Exchange(PropExchange& px)
    {
        // On loading this gives the version stored in the bag, or the 1.12 passed in when the bag
        // has none.
        version = px.ExchangeVersion({1, 12});
        // The defaults in these calls repeat the member initialisers; AnEmptyBagGivesTheDefaults
        // compares with Settings() and fails when the two drift apart.
        px.Exchange("Border", border, SHORT(2));
        px.Exchange("Width", width, LONG(100));
        px.Exchange("Color", color, ULONG(0xA4A0A0));
        px.Exchange("Charset", charset, BYTE(0));
        px.Exchange("Ratio", ratio, 0.5f);
        px.Exchange("Value", value, 0.0);
        px.Exchange("Size", size, CY{120000});
        px.Exchange("Caption", caption, std::string("PelFrame"));
        px.ExchangeBool("ShowTop", showTop, TRUE);
        px.Exchange("UseAmbientFont", useAmbientFont, true);
    }
    // Leaves version out, so the tests check it on its own.
    bool operator==(const Settings& o) const
    {
        return border == o.border && width == o.width && color == o.color && charset == o.charset &&
               ratio == o.ratio && value == o.value && size.int64 == o.size.int64 && caption == o.caption &&
               showTop == o.showTop && useAmbientFont == o.useAmbientFont;
    }
};

// Each exchanged field differs from its default, so a property that falls back to its default
// shows up in a comparison. Some values sit at the edge of their type (0xFFFFFFFF, 255), and the
// caption holds umlauts and quotes to test the text encoding.
Settings Changed()
{
    Settings s;
    s.border = -7;
    s.width = -123456;
    s.color = 0xFFFFFFFF;
    s.charset = 255;
    s.ratio = -1.25f;
    s.value = 45123.5;
    s.size = CY{105000};
    s.caption = "Größe \"x\"";
    s.showTop = FALSE;
    s.useAmbientFont = false;
    return s;
}

// Takes a copy because Exchange needs writable fields and assigns version even while saving.
std::vector<std::uint8_t> SaveSettings(Settings s)
{
    PropertyBag bag;
    PropExchange px = PropExchange::Saving(bag);
    s.Exchange(px);
    return bag.Save();
}

Settings LoadSettings(const std::vector<std::uint8_t>& stream)
{
    PropertyBag bag;
    EXPECT_EQ(bag.Load(stream), S_OK);
    Settings s = Changed();
    PropExchange px = PropExchange::Loading(bag);
    s.Exchange(px);
    return s;
}

TEST(PropertyBag, EveryKindRoundTripsThroughTheStream)
{
    Settings loaded = LoadSettings(SaveSettings(Changed()));
    EXPECT_TRUE(loaded == Changed());
    EXPECT_EQ(loaded.version, (BagVersion{1, 12}));
}

TEST(PropertyBag, AnEmptyBagGivesTheDefaults)
{
    PropertyBag empty;
    // Starts away from the defaults, so equality with Settings() proves that the missing
    // properties were overwritten and not just left alone.
    Settings s = Changed();
    PropExchange px = PropExchange::Loading(empty);
    s.Exchange(px);
    EXPECT_TRUE(s == Settings());
    EXPECT_EQ(s.version, (BagVersion{1, 12})); // no version: the control's own
}

TEST(PropertyBag, AnOlderBagShowsItsVersion)
{
    PropertyBag bag;
    bag.SetVersion({1, 10});
    bag.Write("Border", Variant("4"));
    PropertyBag reloaded;
    ASSERT_EQ(reloaded.Load(bag.Save()), S_OK);
    PropExchange px = PropExchange::Loading(reloaded);
    // The stored 1.10 wins over the 1.12 offered here. It also ranks above 1.9, since the second
    // part is compared as a number and not as text.
    EXPECT_EQ(px.ExchangeVersion({1, 12}), (BagVersion{1, 10}));
    EXPECT_GT(px.Version(), (BagVersion{1, 9}));
    EXPECT_LT(px.Version(), (BagVersion{1, 12}));
    SHORT border = 0;
    EXPECT_TRUE(px.Exchange("Border", border, SHORT(2))); // stored as text, taken as a number
    EXPECT_EQ(border, 4);
}

TEST(PropertyBag, AValueThatDoesNotConvertGivesTheDefault)
{
    PropertyBag bag;
    bag.Write("Border", Variant("thick"));
    PropExchange px = PropExchange::Loading(bag);
    SHORT border = 9;
    // A false result does not mean that the variable is untouched: the 9 is replaced by the
    // default 2.
    EXPECT_FALSE(px.Exchange("Border", border, SHORT(2)));
    EXPECT_EQ(border, 2);
}

TEST(PropertyBag, ForeignOrDamagedStreamsAreRefusedAndChangeNothing)
{
    const std::vector<std::uint8_t> good = SaveSettings(Changed());
    // Gives the first n bytes; n must not exceed the size of the good stream.
    auto cut = [&](size_t n) { return std::vector<std::uint8_t>(good.begin(), good.begin() + n); };
    auto patched = [&](size_t at, std::uint8_t b) {
        auto s = good;
        s[at] = b;
        return s;
    };
    // A stream that ends too early is a read fault, even when it stops cleanly after six bytes,
    // while a wrong byte at index 4 makes the header invalid. Index 23 (6 + 9 + 2 + 6) in the
    // unknown kind case is tied to the layout that Save writes, so a change of format has to move
    // it.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> stream;
        HRESULT hr;
    } cases[] = {
        {"foreign", {'P', 'K', 3, 4, 0, 0}, STG_E_INVALIDHEADER},
        {"other format", patched(4, 2), STG_E_INVALIDHEADER},
        {"empty", {}, STG_E_READFAULT},
        {"half a header", cut(3), STG_E_READFAULT},
        {"no bag", cut(6), STG_E_READFAULT},
        {"cut in an entry", cut(good.size() - 3), STG_E_READFAULT},
        {"unknown kind", patched(6 + 9 + 2 + 6, 0x77), STG_E_DOCFILECORRUPT},
        {"bytes after the end", [&] { auto s = good; s.push_back(0); return s; }(), STG_E_DOCFILECORRUPT},
    };
    for (const Case& c : cases) {
        PropertyBag bag;
        // The bag is filled before the failing Load, so the checks below notice both a Load that
        // clears it and one that leaves entries of the damaged stream behind, such as Border.
        bag.SetVersion({1, 3});
        bag.Write("Kept", Variant(LONG(7)));
        EXPECT_EQ(bag.Load(c.stream), c.hr) << c.what;
        EXPECT_EQ(bag.Version(), (BagVersion{1, 3})) << c.what;
        // Stops the test on null, because the next check dereferences the pointer.
        ASSERT_NE(bag.Find("Kept"), nullptr) << c.what;
        EXPECT_EQ(bag.Find("Kept")->lVal, 7) << c.what;
        EXPECT_EQ(bag.Find("Border"), nullptr) << c.what;
    }
}

TEST(PropertyBag, InterfacesAreNoValues)
{
    PropertyBag bag;
    // Refused although the pointer is null: the variant's type decides, not its value.
    EXPECT_EQ(bag.Write("Font", Variant(static_cast<IUnknown*>(nullptr))), DISP_E_BADVARTYPE);
    EXPECT_TRUE(bag.Empty());
}

// An object kept in a bag of its own inside its owner's.
class CoTag : public ComObjectRoot, public IPersistBag {
public:
    static const InterfaceEntry* InterfaceMap() { return InterfaceMapOf<CoTag, IPersistBag>(); }
    HRESULT SaveToBag(PropertyBag& bag) override { return bag.Write("Text", Variant(text)); }
    HRESULT LoadFromBag(const PropertyBag& bag) override
    {
        PropExchange px = PropExchange::Loading(bag);
        // A bag without Text resets the member to "none" instead of keeping the old text.
        px.Exchange("Text", text, std::string("none"));
        return S_OK;
    }
    std::string text = "none";
};

TEST(PropertyBag, ObjectsKeepTheirOwnBags)
{
    ComPtr<IPersistBag> tag;
    ASSERT_EQ(CreateComInstance<CoTag>(nullptr, IPersistBag::Iid, tag.ReleaseAndGetVoidAddress()), S_OK);
    static_cast<CoTag*>(tag.Get())->text = "Picture of a pump";
    PropertyBag bag;
    PropExchange saving = PropExchange::Saving(bag);
    // The tag writes itself through SaveToBag into a bag that is kept under "Tag" in the outer
    // one. Loading fills an object that already exists, which is why copy is created before its
    // ExchangeObject call.
    EXPECT_TRUE(saving.ExchangeObject("Tag", tag.Get()));

    PropertyBag reloaded;
    ASSERT_EQ(reloaded.Load(bag.Save()), S_OK);
    ComPtr<IPersistBag> copy;
    ASSERT_EQ(CreateComInstance<CoTag>(nullptr, IPersistBag::Iid, copy.ReleaseAndGetVoidAddress()), S_OK);
    PropExchange loading = PropExchange::Loading(reloaded);
    EXPECT_TRUE(loading.ExchangeObject("Tag", copy.Get()));
    // The copy began with "none", so this text can only have come out of the reloaded stream.
    EXPECT_EQ(static_cast<CoTag*>(copy.Get())->text, "Picture of a pump");
}

} // namespace
