// A hosted report reads the container's palette again when the container
// says the palette changed, and only then.
#include "GraphFixture.h"

#include "reports/graph/src/CGraphReportControl.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/ui/GdiHandleNumbers.h"

#include <ostream>
#include <string>

using namespace graph_testing;
using namespace VELGRAPHREPORTSLib;
using namespace VELGRIDREPORTSLib;

namespace {

// A palette of one entry, deleted with the test.
struct OwnPalette {
    explicit OwnPalette(std::uint8_t red)
        : handle(platform::gdi::CreatePalette(
              platform::gdi::LOGPALETTE{0x300, {platform::gdi::PALETTEENTRY{red, 2, 3, 0}}}))
    {
    }
    ~OwnPalette() { platform::gdi::DeleteObject(handle); }
    // The ambient property carries the palette as the number of its handle, so the handle itself
    // is converted for the variant.
    LONG Number() const { return static_cast<LONG>(platform::ui::HandleNumber(handle)); }
    platform::gdi::HPALETTE handle;
};

struct ChangeCase {
    const char* name;
    DISPID changed;
    // False means the report must keep the first palette although the container already offers
    // another.
    bool readsAgain;
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class PaletteChange : public GraphFixture, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(PaletteChange, IsReadAgainOnlyWhenThePaletteChanged)
{
    const ChangeCase& c = GetParam();
    OwnPalette first(1), second(2);
    // Set before the report is shown, so that the first palette is the one it starts with; the
    // assertion on its handle below confirms this.
    container.ambients[platform::ui::DISPID_AMBIENT_PALETTE] = platform::com::Variant(first.Number());
    platform::ui::ControlSite& site = Shown(CLSID_CoTrendReport, DATERANGE_PAST_7_DAYS);
    auto* report = static_cast<CGraphReportControl*>(As<IOrvReportOnScreen>(site).Get());
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(report->OnScreen().GetPalette(), first.handle);

    // The container's value changes in every case, whatever is announced next. A report that read
    // the palette again on any notice would hold the second handle and fail the Locale and
    // BackColour cases.
    container.ambients[platform::ui::DISPID_AMBIENT_PALETTE] = platform::com::Variant(second.Number());
    site.AmbientPropertyChanged(c.changed);
    EXPECT_EQ(report->OnScreen().GetPalette(), c.readsAgain ? second.handle : first.handle);
    // The report is still shown.
    EXPECT_NE(ChartSet(site), nullptr);
    // Destroyed while both palettes still exist: they are deleted when the test body ends, and the
    // report may hold either handle until then.
    site.Destroy();
}

INSTANTIATE_TEST_SUITE_P(Ambients, PaletteChange,
                         ::testing::Values(ChangeCase{"Palette", platform::ui::DISPID_AMBIENT_PALETTE, true},
                                           ChangeCase{"Locale", platform::ui::DISPID_AMBIENT_LOCALEID, false},
                                           ChangeCase{"BackColour", platform::ui::DISPID_AMBIENT_BACKCOLOR, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
