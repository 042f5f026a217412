// The notice that the connected meter is not the patient's, offscreen on the
// fixture's open patient: both of its texts are shown whole, however long
// the patient's name.
#include "DialogDriving.h"
#include "MeterOperationFixture.h"

#include "app/meter/CDlgUnassignedMeter.h"
#include "platform/ui/MessageBox.h"
#include "testing/ImageInk.h"

namespace meter_testing {
namespace {

using platform::ui::ModalAnswers;

struct NameCase {
    const char* name;
    const char* first;
    const char* last;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class UnassignedMeterTexts : public MeterOperationFixture, public ::testing::WithParamInterface<NameCase> {};

// Each text's ink keeps off the edges of its box: no line runs past the
// box at either end, none is cut at the bottom.
TEST_P(UnassignedMeterTexts, ShowBothTextsWhole)
{
    const NameCase& c = GetParam();
    platform::com::ComPtr<VELMETAPATIENTLib::IPatient> personal;
    ASSERT_EQ(env.patient.As(personal), S_OK);
    CPatientInfoHolder info;
    ASSERT_EQ(personal->GetPatientInfo(&info.Get()), S_OK);
    SysFreeString(info->pszFirstName); // the stored names give way
    SysFreeString(info->pszLastName);
    info->pszFirstName = platform::com::Bstr(c.first).Detach();
    info->pszLastName = platform::com::Bstr(c.last).Detach();
    ASSERT_EQ(personal->PutPatientInfo(&info.Get()), S_OK);

    std::vector<std::pair<int, QImage>> texts;
    answers->On(CDlgUnassignedMeter::IDD, [&](QDialog& dialog) {
        for (int id : {CDlgUnassignedMeter::IDC_TEXT1, CDlgUnassignedMeter::IDC_TEXT2})
            texts.emplace_back(id, meter_dialogs_testing::Grab(dialog, id));
        dialog.done(platform::ui::IDCANCEL);
    });
    CDlgUnassignedMeter dialog(&context, nullptr);
    dialog.SetPatient(env.patient.Get());
    EXPECT_EQ(dialog.DoModal(), platform::ui::IDCANCEL);
    ASSERT_EQ(texts.size(), 2u);
    for (const auto& [id, image] : texts) {
        SCOPED_TRACE(id);
        const QRect ink = beacon_testing::InkBox(image, image.rect(), image.pixel(0, 0));
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(image.rect().adjusted(1, 1, -1, -1).contains(ink))
            << "ink " << ink.left() << "," << ink.top() << " to " << ink.right() << "," << ink.bottom() << " in "
            << image.width() << "x" << image.height();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, UnassignedMeterTexts,
    ::testing::Values(NameCase{"Short", "Ann", "Archer"},
                      NameCase{"Longest", "Maximiliane Konstantina Wilhelmina Graf",
                               "Oberhausen-Wittgenstein-Mühlenbergerstal"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace meter_testing
