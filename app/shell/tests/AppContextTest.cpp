// The context hands its locale to new objects and releases them.
#include "app/shell/frame/AppContext.h"

#include "platform/com/ComError.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// An object that counts its references and answers SetLocale with `result`.
class FakeLocale : public ILocale {
public:
    explicit FakeLocale(HRESULT result) : result_(result) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++references; }
    // Only counts and deletes nothing: the object lives on the test's stack and its count is read
    // after the call.
    ULONG Release() override { return --references; }
    HRESULT SetLocale(std::uint32_t locale) override
    {
        received = locale;
        return result_;
    }

    ULONG references = 1; // the caller's
    // Empty until SetLocale is called, so a call that never came differs from one with locale 0.
    std::optional<std::uint32_t> received;

private:
    HRESULT result_;
};

} // namespace

TEST(AppContext, ApplyLocaleSetsTheLocaleAndReleasesTheObject)
{
    S_APP_CONTEXT context;
    context.lcid = 1031;
    // S_FALSE is a success code and must not raise; failure codes must come back unchanged in the
    // exception.
    const struct {
        HRESULT setLocale;
        std::optional<HRESULT> raised;
    } cases[] = {{S_OK, std::nullopt}, {S_FALSE, std::nullopt}, {E_FAIL, E_FAIL}, {E_INVALIDARG, E_INVALIDARG}};
    for (const auto& c : cases) {
        FakeLocale object(c.setLocale);
        std::optional<HRESULT> raised;
        try {
            context.ApplyLocale(&object);
        } catch (const platform::com::ComError& e) {
            raised = e.Code();
        }
        EXPECT_EQ(raised, c.raised);
        EXPECT_EQ(object.received, 1031u);
        // This holds for the failing cases too, so the reference has to be released even when
        // ApplyLocale throws.
        EXPECT_EQ(object.references, 0u) << "the caller's reference is released";
    }
    try {
        // A null object must raise an error of its own instead of being called.
        context.ApplyLocale(nullptr);
        FAIL() << "no error for a null object";
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.Code(), E_POINTER);
    }
}

TEST(AppContext, StartsEmptyWithPointerSizedHandles)
{
    S_APP_CONTEXT context;
    EXPECT_EQ(context.lcid, 0u);
    EXPECT_EQ(context.hResources, nullptr);
    EXPECT_EQ(context.hErrorModule, nullptr);
    EXPECT_EQ(context.pNavigation, nullptr);
    EXPECT_EQ(context.pMainFrame, nullptr);
    EXPECT_EQ(context.hPalette, nullptr);
    // The registry member starts without an open key as well.
    EXPECT_EQ(context.registry.GetKey(0), nullptr);
    // Checked when compiling: on a 64-bit target, a handle type narrowed to 32 bits would stop the
    // build.
    static_assert(sizeof context.hResources == sizeof(void*) && sizeof context.hPalette == sizeof(void*));
}
