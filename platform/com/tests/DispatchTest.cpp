/*
 * Tests late-bound automation calls against CoGauge, an object whose members are described by a
 * dispatch table. A call passes an id, flags and variants to Invoke, which finds the member in the
 * table, converts the arguments to the parameter types, calls the method and converts the result
 * back. The Gauge helper creates the object and packs arguments in the order that Invoke expects,
 * while keeping a direct pointer for checking the state. The last test repeats such calls through
 * DispatchDriver, which turns failures into exceptions.
 */
#include "platform/com/ComObject.h"
#include "platform/com/DispatchDriver.h"
#include "platform/com/DispatchTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

using namespace platform::com;

namespace {

// Adds no methods to IDispatch, only an interface id of its own, so members are reached through
// Invoke alone.
struct _DGauge : IDispatch {
    BEACON_INTERFACE_ID("{5E0A2B10-0000-4000-8000-00000000D001}")
};

// An automation object with properties of several types, a read-only one, an
// alias, methods with and without results and by-reference arguments, and
// members that fail.
class CoGauge : public ComObjectRoot, public DispatchImpl<CoGauge, _DGauge> {
public:
    // The Via entry answers requests for IDispatch with the _DGauge pointer. The casts in the
    // Gauge helper depend on that.
    static const InterfaceEntry* InterfaceMap() { return InterfaceMapOf<CoGauge, _DGauge, Via<IDispatch, _DGauge>>(); }
    static const DispatchTable& DispatchMap()
    {
        // Built once on first use and shared by all instances. The alias makes id 0 act on member
        // 1, so reading or writing either reaches level_. Stamp names VT_DATE because its getter
        // returns a plain double, which would otherwise be reported as VT_R8, as Scale is.
        static const DispatchTable table = DispatchTableBuilder<CoGauge>("Gauge")
                                               .Alias(0, "_Level", 1)
                                               .Property(1, "Level", &CoGauge::GetLevel, &CoGauge::SetLevel)
                                               .Property(2, "Caption", &CoGauge::GetCaption, &CoGauge::SetCaption)
                                               .Property(3, "Visible", &CoGauge::GetVisible, &CoGauge::SetVisible)
                                               .Property(4, "Scale", &CoGauge::GetScale, &CoGauge::SetScale)
                                               .ReadOnly(5, "Count", &CoGauge::GetCount)
                                               .Property(6, "Stamp", &CoGauge::GetStamp, &CoGauge::SetStamp, VT_DATE)
                                               .Property(7, "Colour", &CoGauge::GetColour, &CoGauge::SetColour)
                                               .Method(10, "Add", &CoGauge::Add)
                                               .Method(11, "Reset", &CoGauge::Reset)
                                               .Method(12, "Twice", &CoGauge::Twice)
                                               .Method(13, "Fail", &CoGauge::Fail)
                                               .Method(14, "Crash", &CoGauge::Crash)
                                               .Build();
        return table;
    }

    SHORT GetLevel() const { return level_; }
    void SetLevel(SHORT v) { level_ = v; }
    std::string GetCaption() const { return caption_; }
    void SetCaption(const std::string& v) { caption_ = v; }
    bool GetVisible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    double GetScale() const { return scale_; }
    void SetScale(double v) { scale_ = v; }
    // The table registers no setter for this, so an attempt to write it is answered with
    // DISP_E_MEMBERNOTFOUND.
    LONG GetCount() const { return 42; }
    double GetStamp() const { return stamp_; }
    void SetStamp(double v) { stamp_ = v; }
    ULONG GetColour() const { return colour_; }
    void SetColour(ULONG v) { colour_ = v; }
    LONG Add(LONG a, SHORT b) { return a + b; }
    void Reset() { level_ = 0; }
    // Pointer parameters stand for by-reference arguments: the method gets converted values, and
    // what it leaves in them goes back to the caller's variables.
    void Twice(SHORT* value, std::string* text)
    {
        *value = static_cast<SHORT>(*value * 2);
        *text += *text;
    }
    // Carries its own code and text, both of which must reach the caller through EXCEPINFO.
    void Fail() { ThrowComError(E_INVALIDARG, "level out of range"); }
    // An ordinary C++ exception must not cross the COM boundary; it is reported as E_FAIL with its
    // message as the description.
    void Crash() { throw std::runtime_error("gauge broke"); }

    // The tests rely on these starting values: a put that fails must leave the level at 5 and the
    // caption at "Gauge".
    SHORT level_ = 5;
    std::string caption_ = "Gauge";
    bool visible_ = true;
    double scale_ = 1.5;
    double stamp_ = 0;
    ULONG colour_ = 0;
};

struct Gauge {
    Gauge()
    {
        // A failed creation throws from the constructor, so a test never goes on with an empty
        // pointer.
        CheckHr(CreateComInstance<CoGauge>(nullptr, IID_IDispatch, dispatch.ReleaseAndGetVoidAddress()));
        // Goes down in two steps, from IDispatch to _DGauge and on to the class. The result holds
        // no reference and is valid only as long as the dispatch member.
        object = static_cast<CoGauge*>(static_cast<_DGauge*>(dispatch.Get()));
    }
    // Takes the arguments in written order, and by value, so that reversing them here does not
    // disturb the caller's list.
    HRESULT Invoke(DISPID id, WORD flags, std::vector<Variant> args, Variant* result = nullptr,
                   EXCEPINFO* exception = nullptr, UINT* argError = nullptr)
    {
        // DISPPARAMS holds the last argument first: a call of Add with 40 and "2" is passed on as
        // "2", 40.
        std::reverse(args.begin(), args.end());
        // A property put must name its new value with this special id as the one named argument;
        // other calls have no named arguments.
        DISPID putId = DISPID_PROPERTYPUT;
        bool put = flags & DISPATCH_PROPERTYPUT;
        DISPPARAMS params{args.data(), put ? &putId : nullptr, static_cast<UINT>(args.size()), put ? 1u : 0u};
        return dispatch->Invoke(id, IID_NULL, 0, flags, &params, result, exception, argError);
    }
    ComPtr<IDispatch> dispatch;
    CoGauge* object = nullptr;
};

TEST(Dispatch, NamesAreFoundWithoutRegardToCase)
{
    Gauge g;
    struct Case {
        const char16_t* name;
        DISPID id;
        HRESULT hr;
    } cases[] = {
        {u"Level", 1, S_OK}, {u"LEVEL", 1, S_OK}, {u"caption", 2, S_OK}, {u"_level", 0, S_OK},
        {u"aDd", 10, S_OK},  {u"Nothing", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME},
    };
    for (const Case& c : cases) {
        OLECHAR* names[] = {const_cast<OLECHAR*>(c.name)};
        // Starts at 99 so that the unknown name also proves that DISPID_UNKNOWN was written and
        // not left over.
        DISPID id = 99;
        EXPECT_EQ(g.dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), c.hr);
        EXPECT_EQ(id, c.id);
    }
    UINT count = 9;
    EXPECT_EQ(g.dispatch->GetTypeInfoCount(&count), S_OK);
    // Zero means that the object offers no type information, so clients have to look names up at
    // run time.
    EXPECT_EQ(count, 0u);
}

TEST(Dispatch, PutsConvertTheValueOrKeepTheProperty)
{
    // Level and caption give the state expected after the put. The value 2.5 becomes 2 because
    // halves round to the even number, while 70000 exceeds the 32767 that a SHORT can hold and
    // must change nothing.
    struct Case {
        const char* what;
        DISPID id;
        Variant value;
        HRESULT hr;
        SHORT level;
        const char* caption;
    } cases[] = {
        {"short as short", 1, Variant(SHORT(7)), S_OK, 7, "Gauge"},
        {"text into a short", 1, Variant("5"), S_OK, 5, "Gauge"},
        {"long into a short", 1, Variant(LONG(-12)), S_OK, -12, "Gauge"},
        {"double rounds", 1, Variant(2.5), S_OK, 2, "Gauge"},
        {"through the alias", 0, Variant(SHORT(9)), S_OK, 9, "Gauge"},
        {"not a number", 1, Variant("five"), DISP_E_TYPEMISMATCH, 5, "Gauge"},
        {"too big for a short", 1, Variant(LONG(70000)), DISP_E_OVERFLOW, 5, "Gauge"},
        {"an object is no number", 1, Variant(static_cast<IUnknown*>(nullptr)), DISP_E_TYPEMISMATCH, 5, "Gauge"},
        {"number into text", 2, Variant(LONG(12)), S_OK, 5, "12"},
        {"read-only member", 5, Variant(LONG(1)), DISP_E_MEMBERNOTFOUND, 5, "Gauge"},
        {"unknown member", 77, Variant(LONG(1)), DISP_E_MEMBERNOTFOUND, 5, "Gauge"},
    };
    for (const Case& c : cases) {
        // A fresh object per case keeps one put from influencing the next.
        Gauge g;
        UINT argError = 99;
        EXPECT_EQ(g.Invoke(c.id, DISPATCH_PROPERTYPUT, {c.value}, nullptr, nullptr, &argError), c.hr) << c.what;
        EXPECT_EQ(g.object->level_, c.level) << c.what;
        EXPECT_EQ(g.object->caption_, c.caption) << c.what;
        // The argument index is checked just for type mismatches. A put has a single argument, so
        // the index can only be 0, and the 99 set above would show that nothing was reported.
        if (c.hr == DISP_E_TYPEMISMATCH) {
            EXPECT_EQ(argError, 0u) << c.what;
        }
    }
}

TEST(Dispatch, ColoursTakeLongsWithEveryBitKept)
{
    // Clients pass colours as longs: 0xFFFFFFFF ("no colour") arrives as -1.
    const std::pair<Variant, ULONG> cases[] = {{Variant(LONG(-1)), 0xFFFFFFFFu},
                                               {Variant(LONG(0x02FF00FF)), 0x02FF00FFu},
                                               {Variant(LONG(0x80000005)), 0x80000005u},
                                               {Variant(SHORT(12)), 12u}};
    // The integer's bits are taken over unchanged: -1 as a LONG is stored as 0xFFFFFFFF, and a
    // small SHORT such as 12 simply widens.
    for (const auto& [value, expected] : cases) {
        Gauge g;
        EXPECT_EQ(g.Invoke(7, DISPATCH_PROPERTYPUT, {value}), S_OK) << expected;
        EXPECT_EQ(g.object->colour_, expected);
    }
    Gauge g;
    // The bit-for-bit rule is for integers; a negative double is judged by its value and does not
    // fit an unsigned type.
    EXPECT_EQ(g.Invoke(7, DISPATCH_PROPERTYPUT, {Variant(-1.0)}), DISP_E_OVERFLOW);
}

TEST(Dispatch, GetsGiveTheDeclaredType)
{
    // Besides the value, the variant type must match the declaration. True reads as -1, the
    // automation form of a boolean, and a date of 0 is 30 December 1899, the day from which
    // automation dates count.
    struct Case {
        DISPID id;
        VARTYPE vt;
        const char* text;
    } cases[] = {
        {1, VT_I2, "5"}, {0, VT_I2, "5"}, {2, VT_BSTR, "Gauge"}, {3, VT_BOOL, "-1"},
        {4, VT_R8, "1.5"}, {5, VT_I4, "42"}, {6, VT_DATE, "12/30/1899"},
    };
    // One object serves all cases, since reading changes nothing.
    Gauge g;
    for (const Case& c : cases) {
        Variant result;
        ASSERT_EQ(g.Invoke(c.id, DISPATCH_PROPERTYGET, {}, &result), S_OK) << c.id;
        EXPECT_EQ(result.vt, c.vt) << c.id;
        std::string text;
        result.ToUtf8(text);
        EXPECT_EQ(text, c.text) << c.id;
    }
}

TEST(Dispatch, CallsCheckArgumentsAndReportFailures)
{
    // Failed calls expect an empty text because the result variant stays empty. In the first case
    // "2" is converted to the SHORT parameter and added to 40, giving "42".
    struct Case {
        const char* what;
        DISPID id;
        WORD flags;
        std::vector<Variant> args;
        HRESULT hr;
        const char* result;
    } cases[] = {
        {"method with result", 10, DISPATCH_METHOD, {Variant(LONG(40)), Variant("2")}, S_OK, "42"},
        {"as VB calls it", 10, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {Variant(LONG(1)), Variant(SHORT(1))}, S_OK,
         "2"},
        {"too few arguments", 10, DISPATCH_METHOD, {Variant(LONG(1))}, DISP_E_BADPARAMCOUNT, ""},
        {"too many arguments", 11, DISPATCH_METHOD, {Variant(LONG(1))}, DISP_E_BADPARAMCOUNT, ""},
        {"argument for a get", 1, DISPATCH_PROPERTYGET, {Variant(LONG(1))}, DISP_E_BADPARAMCOUNT, ""},
        {"second argument wrong", 10, DISPATCH_METHOD, {Variant(LONG(1)), Variant("x")}, DISP_E_TYPEMISMATCH, ""},
        {"a property is no method", 1, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND, ""},
        {"a method is no property", 11, DISPATCH_PROPERTYPUT, {Variant(LONG(1))}, DISP_E_MEMBERNOTFOUND, ""},
        {"unknown member", -4711, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND, ""},
    };
    // The flags decide which kind of member may answer: a property refuses a pure method call and
    // a method refuses a put, both as member not found. Method and get flags combined are accepted
    // for a method.
    for (const Case& c : cases) {
        Gauge g;
        Variant result;
        UINT argError = 99;
        EXPECT_EQ(g.Invoke(c.id, c.flags, c.args, &result, nullptr, &argError), c.hr) << c.what;
        std::string text;
        result.ToUtf8(text);
        EXPECT_EQ(text, c.result) << c.what;
        if (c.hr == DISP_E_TYPEMISMATCH) {
            EXPECT_EQ(argError, 0u) << c.what;
        } // the last argument comes first
    }
}

TEST(Dispatch, ExceptionsOfMembersComeBackWithTheirText)
{
    struct Case {
        DISPID id;
        HRESULT scode;
        const char* text;
    } cases[] = {{13, E_INVALIDARG, "level out of range"}, {14, E_FAIL, "gauge broke"}};
    for (const Case& c : cases) {
        Gauge g;
        EXCEPINFO info{};
        // Invoke itself returns DISP_E_EXCEPTION in both cases; the actual code is found in scode.
        EXPECT_EQ(g.Invoke(c.id, DISPATCH_METHOD, {}, nullptr, &info), DISP_E_EXCEPTION);
        EXPECT_EQ(info.scode, c.scode);
        EXPECT_EQ(BstrToUtf8(info.bstrDescription), c.text);
        // The source is the name that was given to the table builder.
        EXPECT_EQ(BstrToUtf8(info.bstrSource), "Gauge");
        // The strings in the structure belong to the caller, so they have to be freed in every
        // round.
        ClearExcepInfo(info);
    }
}

TEST(Dispatch, ByReferenceArgumentsComeBackChanged)
{
    Gauge g;
    SHORT value = 21;
    // Must be an allocated BSTR, because the call replaces the string behind the reference and the
    // final free takes whatever is there then.
    BSTR text = AllocBstr("ab");
    Variant inner(LONG(4));
    // Twice doubles both: 21 becomes 42, and "ab" becomes "abab".
    EXPECT_EQ(g.Invoke(12, DISPATCH_METHOD, {Variant::ByRef(VT_I2, &value), Variant::ByRef(VT_BSTR, &text)}), S_OK);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(BstrToUtf8(text), "abab");
    // A reference to a VARIANT takes the value in the parameter's type.
    EXPECT_EQ(g.Invoke(12, DISPATCH_METHOD, {Variant::ByRef(VT_VARIANT, &inner), Variant::ByRef(VT_BSTR, &text)}),
              S_OK);
    // The LONG 4 was converted to SHORT for the parameter, and the doubled 8 is written back in
    // that type, so the variant's own type changes from VT_I4 to VT_I2.
    EXPECT_EQ(inner.vt, VT_I2);
    EXPECT_EQ(inner.iVal, 8);
    SysFreeString(text);
}

TEST(Dispatch, TheDriverCallsByIdOrNameAndThrows)
{
    Gauge g;
    DispatchDriver driver(g.dispatch);
    // The name is resolved to an id without regard to case, and the text "8" is converted on the
    // way to the SHORT property.
    driver.Put("level", Variant("8"));
    EXPECT_EQ(driver.Get(1).iVal, 8);
    driver.Put(2, Variant("Dial"));
    EXPECT_EQ(driver.Get("CAPTION").vt, VT_BSTR);
    EXPECT_EQ(g.object->caption_, "Dial");
    EXPECT_EQ(driver.Call("Add", {Variant(LONG(2)), Variant(LONG(3))}).lVal, 5);
    driver.Call(11);
    EXPECT_EQ(g.object->level_, 0);

    // An empty text means that the description is not checked, just the code.
    struct Case {
        std::function<void()> call;
        HRESULT code;
        const char* text;
    } cases[] = {
        {[&] { driver.Get("Missing"); }, DISP_E_UNKNOWNNAME, ""},
        {[&] { driver.Put(1, Variant("x")); }, DISP_E_TYPEMISMATCH, ""},
        {[&] { driver.Call(13); }, E_INVALIDARG, "level out of range"},
        {[&] { driver.Call(10); }, DISP_E_BADPARAMCOUNT, ""},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Records the failure and carries on, so one call that does not throw does not hide
            // the remaining cases.
            ADD_FAILURE() << "no error for " << std::hex << c.code;
        } catch (const ComError& e) {
            EXPECT_EQ(e.Code(), c.code);
            if (*c.text) {
                EXPECT_EQ(e.Description(), c.text);
            }
        }
    }
    // Still the 0 left by the Reset call above, so the rejected put of "x" changed nothing.
    EXPECT_EQ(g.object->level_, 0);
}

} // namespace
