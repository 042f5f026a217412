// The module object's satellite: the first language loaded stays, a failed
// load keeps what is held, and Term lets the next Init load again.
#include "reports/common/COrvControlModuleExt.h"

#include "FrameModuleCopy.h"

#include <ostream>
#include <vector>

namespace {

// One call on the module object and what must hold after it.
struct Step {
    // Term takes no locale, so its rows give 0 for lcid.
    enum Kind { Init, SetLocale, Term } kind;
    unsigned long lcid;
    bool result;
    const char* loaded; // language of the bundle held afterwards; null: none
    // This is the locale held afterwards, not the one asked for: Init with 1033 while 2057 is held
    // still leaves 2057.
    unsigned long locale;
};

struct SequenceCase {
    const char* description;
    std::vector<std::string> bundles; // placed beside the module
    std::vector<Step> steps;
};

// GoogleTest finds this by argument-dependent lookup and prints the description for a failing
// case, so it must stay in the namespace of SequenceCase.
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.description; }

class ModuleSatellite : public FrameModuleCopy, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(ModuleSatellite, HoldsTheFirstLanguageUntilTerm)
{
    const SequenceCase& c = GetParam();
    for (const std::string& bundle : c.bundles) PlaceBundle(bundle);
    COrvControlModuleExt module(owner_); // a fresh module object, as at load
    // Constructing the module object loads nothing, even with bundles already beside the module.
    ASSERT_EQ(module.GetResourceInstance(), nullptr);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        bool result = false;
        switch (step.kind) {
        case Step::Init: result = module.Init(step.lcid); break;
        case Step::SetLocale: result = module.SetLocale(step.lcid); break;
        case Step::Term: result = module.Term(); break;
        }
        // EXPECT lets the remaining steps run after a mismatch, and the step index tells which row
        // entry failed.
        EXPECT_EQ(result, step.result) << "step " << i;
        EXPECT_EQ(module.GetLocale(), step.locale) << "step " << i;
        if (step.loaded) {
            // This is an ASSERT because the next line dereferences the pointer.
            ASSERT_NE(module.GetResourceInstance(), nullptr) << "step " << i;
            // The file path shows which bundle is really held, which the result and the locale
            // alone would not prove.
            EXPECT_EQ(module.GetResourceInstance()->FilePath(), BundlePath(step.loaded)) << "step " << i;
        } else {
            EXPECT_EQ(module.GetResourceInstance(), nullptr) << "step " << i;
        }
    }
}

// 1033 is US English, 2057 British English and 1031 German. In the second case 1031 first fails
// with only ENG present, leaving locale 0. Once 2057 has loaded ENG, the same Init(1031) returns
// true at once, because a satellite is held, and the locale stays 2057.
const SequenceCase kSequences[] = {
    {"British English first keeps ENG for US English",
     {"ENU", "ENG"},
     {{Step::Init, 2057, true, "ENG", 2057}, {Step::Init, 1033, true, "ENG", 2057}}},
    {"German without any German or US bundle fails while none is held",
     {"ENG"},
     {{Step::Init, 1031, false, nullptr, 0}, {Step::Init, 2057, true, "ENG", 2057},
      {Step::Init, 1031, true, "ENG", 2057}}},
    {"a failed switch keeps the satellite held",
     {"ENG"},
     {{Step::Init, 2057, true, "ENG", 2057}, {Step::SetLocale, 1031, false, "ENG", 2057}}},
    {"a switch to a language with a bundle swaps",
     {"ENU", "ENG"},
     {{Step::Init, 1033, true, "ENU", 1033}, {Step::SetLocale, 2057, true, "ENG", 2057},
      {Step::SetLocale, 2057, true, "ENG", 2057}}},
    {"Term then Init loads again",
     {"ENU", "ENG"},
     {{Step::Init, 2057, true, "ENG", 2057}, {Step::Term, 0, true, nullptr, 0}, {Step::Init, 1033, true, "ENU", 1033}}},
    {"no bundle at all",
     {},
     {{Step::Init, 1033, false, nullptr, 0}, {Step::Term, 0, true, nullptr, 0}}},
};

// GoogleTest allows only letters, digits and underscores in test names, so the descriptions are
// converted and must stay distinct afterwards.
INSTANTIATE_TEST_SUITE_P(Sequences, ModuleSatellite, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return beacon::testing::TestNameFrom(info.param.description); });

} // namespace
