// The meter preparation dialog on a registry of each test's own: which
// choice a saved selection brings back, what a choice shows (its pictures,
// its text and where the text goes), what OK keeps, a machine without the
// PrepareMeter key, and registry failures on the way in and out; grabs of
// what the dialog paints.
#include "DialogDriving.h"
#include "MeterOperationFixture.h"

#include "app/meter/CDlgPrepareMeter.h"
#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/PelControls.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/UserFolders.h"
#include "platform/ui/MessageBox.h"
#include "testing/TempDir.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

namespace meter_testing {
namespace {

using platform::ui::ControlSite;

constexpr std::uint32_t kPrepare = CDlgPrepareMeter::IDD, kRegistryError = 0x4F2F0028;
const std::string kPrepareKey = "Software\\Corvane\\Beacon\\CurrentVersion\\PrepareMeter";
const char* const kValue = "LastPMSelection";

// The buttons of choices 1 to 8, in choice order, and the choices with two pictures.
const int kButtons[] = {213, 214, 215, 216, 209, 217, 218, 219};
bool TwoPictures(int choice) { return choice == 1 || choice == 4; }
// The bitmaps each choice shows: first picture, second picture (0: none).
const std::map<int, std::pair<int, int>> kBitmaps = {{1, {367, 368}}, {2, {369, 0}}, {3, {370, 0}}, {4, {371, 376}},
                                                     {5, {372, 0}},   {6, {373, 0}}, {7, {374, 0}}, {8, {375, 0}}};
const std::uint32_t kTexts[] = {61398, 61400, 61401, 61402, 61403, 61404, 61405, 61406};

// What the dialog shows while it is open.
struct Shown {
    int selection = 0;
    std::vector<int> highlighted; // the choices whose button has the highlight colour
    bool secondPicture = false;   // frame 1150 visible
    std::string text;
    QRect textBox, secondFrame;
};

class PrepareMeter : public MeterOperationWithRegistry {
protected:
    // The saved selection: nullopt with no key, "" with a key but no value.
    void Save(const std::optional<std::string>& value)
    {
        if (!value) {
            ::RegDeleteTree(HKEY_LOCAL_MACHINE, kPrepareKey.c_str());
            ASSERT_FALSE(platform::registry::RegKeyExists(HKEY_LOCAL_MACHINE, kPrepareKey));
        } else if (value->empty()) {
            ASSERT_EQ(RegCreateKey(), ERROR_SUCCESS);
        } else {
            ASSERT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kPrepareKey, kValue, *value), ERROR_SUCCESS);
        }
    }
    static LONG RegCreateKey()
    {
        HKEY key = nullptr;
        const LONG err = ::RegCreateKeyEx(HKEY_LOCAL_MACHINE, kPrepareKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                          KEY_ALL_ACCESS, nullptr, &key, nullptr);
        if (key) RegCloseKey(key);
        return err;
    }
    // The saved selection as the machine hive holds it; nullopt without key or value.
    static std::optional<std::string> Saved()
    {
        std::string value;
        if (platform::registry::RegGetString(HKEY_LOCAL_MACHINE, kPrepareKey, kValue, value) != ERROR_SUCCESS)
            return std::nullopt;
        return value;
    }
    // Both error logs: the installation's, and the default one a log falls
    // back to when the machine hive cannot tell where the installation is.
    std::string AllLogs() const
    {
        return beacon::testing::ReadFile(env.Root() + "/Bin/ErrorLog.txt") +
               beacon::testing::ReadFile(platform::sys::InstallationRoot() + "/Bin/ErrorLog.txt");
    }
    std::string String(std::uint32_t id) const { return resources->FindString(id).value_or("?"); }

    Shown Look(QDialog& dialog) const
    {
        auto& prepare = dynamic_cast<CDlgPrepareMeter&>(dialog);
        Shown shown;
        shown.selection = prepare.GetSelection();
        const std::uint32_t highlight = COrvScheme::GetRGBColor(COrvScheme::CLR_LIGHT_BLUE);
        for (int n = 1; n <= 8; ++n) {
            const platform::com::Variant back =
                meter_dialogs_testing::Site(dialog, kButtons[n - 1])->Driver().Get(PelControlsLib::PelStockDisp::BackColor);
            if (static_cast<std::uint32_t>(back.lVal) == highlight) shown.highlighted.push_back(n);
        }
        ControlSite* second = meter_dialogs_testing::Site(dialog, CDlgPrepareMeter::IDC_SECOND_PICTURE);
        shown.secondPicture = second->isVisible();
        shown.secondFrame = second->geometry();
        shown.text = meter_dialogs_testing::Caption(dialog, CDlgPrepareMeter::IDC_TEXT);
        shown.textBox = meter_dialogs_testing::Site(dialog, CDlgPrepareMeter::IDC_TEXT)->geometry();
        return shown;
    }

    // What a choice shows, checked against the choice's own entry.
    void ExpectShows(const Shown& shown, int choice) const
    {
        EXPECT_EQ(shown.selection, choice);
        EXPECT_EQ(shown.highlighted, choice ? std::vector<int>{choice} : std::vector<int>{});
        if (choice == 0) {
            EXPECT_FALSE(shown.secondPicture);
            EXPECT_EQ(shown.text, "");
            return;
        }
        EXPECT_EQ(shown.secondPicture, TwoPictures(choice));
        EXPECT_EQ(shown.text, String(kTexts[choice - 1]));
        // The text gives way to the second picture, and only to it.
        if (TwoPictures(choice))
            EXPECT_LT(shown.textBox.right(), shown.secondFrame.left());
        else
            EXPECT_GE(shown.textBox.right(), shown.secondFrame.right());
    }
};

struct RecallCase {
    const char* name;
    std::optional<std::string> saved; // nullopt: no PrepareMeter key; "": the key without the value
    int preselected;
    int clicked; // the choice clicked before OK; 0: none
    const char* kept;
};

void PrintTo(const RecallCase& c, std::ostream* os) { *os << c.name; }

class PrepareRecall : public PrepareMeter, public ::testing::WithParamInterface<RecallCase> {};

TEST_P(PrepareRecall, PreselectsTheSavedChoiceAndOkKeepsTheChoiceMade)
{
    const RecallCase& c = GetParam();
    Save(c.saved);
    Shown before, after;
    answers->On(kPrepare, [&](QDialog& dialog) {
        before = Look(dialog);
        if (c.clicked) meter_dialogs_testing::Click(dialog, kButtons[c.clicked - 1]);
        after = Look(dialog);
        meter_dialogs_testing::Click(dialog, CDlgPrepareMeter::IDC_OK);
    });
    CDlgPrepareMeter prepare(&context, nullptr);

    EXPECT_EQ(prepare.DoModal(), platform::ui::IDOK);

    ExpectShows(before, c.preselected);
    ExpectShows(after, c.clicked ? c.clicked : c.preselected);
    EXPECT_EQ(Saved(), std::optional<std::string>(c.kept));
    EXPECT_EQ(answers->RunIds(), std::vector<std::uint32_t>{kPrepare}); // no message
    EXPECT_EQ(env.Log(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    SavedChoices, PrepareRecall,
    ::testing::Values(RecallCase{"One", "1", 1, 0, "1"}, RecallCase{"Two", "2", 2, 0, "2"},
                      RecallCase{"Three", "3", 3, 0, "3"}, RecallCase{"Four", "4", 4, 0, "4"},
                      RecallCase{"Five", "5", 5, 0, "5"}, RecallCase{"Six", "6", 6, 0, "6"},
                      RecallCase{"Seven", "7", 7, 0, "7"}, RecallCase{"Eight", "8", 8, 0, "8"},
                      RecallCase{"Nine", "9", 0, 0, "0"}, RecallCase{"Zero", "0", 0, 0, "0"},
                      RecallCase{"Letter", "x", 0, 0, "0"}, RecallCase{"NumberAndLetter", "3x", 0, 0, "0"},
                      RecallCase{"NoValue", "", 0, 0, "0"},
                      // A machine without the key: nothing chosen, no message, OK makes the key.
                      RecallCase{"NoKey", std::nullopt, 0, 0, "0"}, RecallCase{"NoKeyThenChoice", std::nullopt, 0, 6, "6"},
                      // A click moves the highlight, the pictures and the text.
                      RecallCase{"OneToFive", "1", 1, 5, "5"}, RecallCase{"FiveToFour", "5", 5, 4, "4"},
                      RecallCase{"FourToOne", "4", 4, 1, "1"}, RecallCase{"NoneToTwo", "", 0, 2, "2"}),
    [](const auto& info) { return std::string(info.param.name); });

// Cancel and closing the window keep nothing.
TEST_F(PrepareMeter, CancelKeepsTheSavedChoice)
{
    Save("3");
    for (bool close : {false, true}) {
        answers->On(kPrepare, [&](QDialog& dialog) {
            meter_dialogs_testing::Click(dialog, kButtons[6]);
            if (close)
                dialog.close();
            else
                meter_dialogs_testing::Click(dialog, CDlgPrepareMeter::IDC_CANCEL);
        });
        CDlgPrepareMeter prepare(&context, nullptr);
        EXPECT_EQ(prepare.DoModal(), platform::ui::IDCANCEL);
        EXPECT_EQ(Saved(), std::optional<std::string>("3"));
    }
}

enum class Fault { NumberForText, TextTooLong, HiveNotWritable };

struct FaultCase {
    const char* name;
    Fault fault;
    int code;                 // how the dialog ends
    bool shown;               // the dialog itself was shown
    std::string contextLine;  // the dialog's log line ends with this context
    std::string registryLine; // the registry object's line before it
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class PrepareFault : public PrepareMeter, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(PrepareFault, IsLoggedAndShownAndOnlyAFailedReadCancels)
{
    const FaultCase& c = GetParam();
    Save("2");
    const std::string hive = env.registry.MachineHive();
    const std::string lock = hive + ".lock";
    if (c.fault == Fault::NumberForText) {
        ASSERT_EQ(platform::registry::RegPutDword(HKEY_LOCAL_MACHINE, kPrepareKey, kValue, 2), ERROR_SUCCESS);
    }
    if (c.fault == Fault::TextTooLong) {
        ASSERT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kPrepareKey, kValue, std::string(2048, '1')),
                  ERROR_SUCCESS);
    }
    std::string hiveBefore;
    answers->On(kPrepare, [&](QDialog& dialog) {
        meter_dialogs_testing::Click(dialog, kButtons[6]);
        if (c.fault == Fault::HiveNotWritable) {
            // The hive stays readable, but no writer can take its lock.
            std::filesystem::remove(lock);
            std::filesystem::create_directory(lock);
            hiveBefore = beacon::testing::ReadFile(hive);
        }
        meter_dialogs_testing::Click(dialog, CDlgPrepareMeter::IDC_OK);
    });
    answers->On(kRegistryError, ModalAnswers::EndWith(kContinue));
    CDlgPrepareMeter prepare(&context, nullptr);

    EXPECT_EQ(prepare.DoModal(), c.code);

    std::vector<std::uint32_t> runs = {kRegistryError};
    if (c.shown) runs.insert(runs.begin(), kPrepare);
    EXPECT_EQ(answers->RunIds(), runs);
    ASSERT_FALSE(answers->Runs().empty());
    EXPECT_EQ(answers->Runs().back().type, 0x20004u);
    const std::string log = AllLogs();
    const std::size_t registryLine = log.find(c.registryLine), contextLine = log.find("[" + c.contextLine + "]");
    EXPECT_NE(registryLine, std::string::npos) << log;
    EXPECT_NE(contextLine, std::string::npos) << log;
    EXPECT_LT(registryLine, contextLine) << log;
    if (c.fault == Fault::HiveNotWritable) {
        EXPECT_EQ(beacon::testing::ReadFile(hive), hiveBefore);
        std::filesystem::remove(lock);
    }
    EXPECT_EQ(answers->Unanswered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    RegistryFailures, PrepareFault,
    ::testing::Values(
        FaultCase{"NumberForText", Fault::NumberForText, platform::ui::IDCANCEL, false,
                  "ExRegistry in CDlgPrepareMeter::RecallSavedState", "COrvRegistry::QueryValue"},
        FaultCase{"TextTooLong", Fault::TextTooLong, platform::ui::IDCANCEL, false,
                  "ExRegistry in CDlgPrepareMeter::RecallSavedState", "COrvRegistry::QueryValue"},
        FaultCase{"HiveNotWritable", Fault::HiveNotWritable, platform::ui::IDOK, true,
                  "ExRegistry in CDlgPrepareMeter::SaveState", "COrvRegistry::SetValue"}),
    [](const auto& info) { return std::string(info.param.name); });

// A machine hive that cannot be read at all names none of the dialog's
// controls: the dialog cannot be made, says so in the log and cancels, and
// the hive is left as it was.
TEST_F(PrepareMeter, ADamagedMachineHiveCancelsAndIsLeftAsItWas)
{
    Save("2");
    const std::string hive = env.registry.MachineHive();
    std::filesystem::create_directories(platform::sys::InstallationRoot() + "/Bin"); // where the log falls back to
    std::ofstream(hive, std::ios::app) << "this line is no registry entry\n";
    const std::string damaged = beacon::testing::ReadFile(hive);
    CDlgPrepareMeter prepare(&context, nullptr);

    EXPECT_EQ(prepare.DoModal(), platform::ui::IDCANCEL);

    EXPECT_EQ(answers->RunIds(), std::vector<std::uint32_t>{});
    EXPECT_NE(AllLogs().find("[a control of dialog 1004 could not be made]"), std::string::npos) << AllLogs();
    EXPECT_EQ(beacon::testing::ReadFile(hive), damaged);
}

// The most frequent colour of an image.
QRgb MainColor(const QImage& image)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y) & 0xFFFFFF];
    return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

QRgb Rgb(std::uint32_t colorref)
{
    return qRgb(int(colorref & 0xFF), int((colorref >> 8) & 0xFF), int((colorref >> 16) & 0xFF)) & 0xFFFFFF;
}

// Whether `inner` appears, pixel for pixel, somewhere in `outer`.
bool Contains(const QImage& outer, const QImage& inner)
{
    const QImage a = outer.convertToFormat(QImage::Format_RGB32), b = inner.convertToFormat(QImage::Format_RGB32);
    for (int top = 0; top + b.height() <= a.height(); ++top)
        for (int left = 0; left + b.width() <= a.width(); ++left) {
            bool same = true;
            for (int y = 0; same && y < b.height(); ++y)
                for (int x = 0; same && x < b.width(); ++x)
                    same = a.pixel(left + x, top + y) == b.pixel(x, y);
            if (same) return true;
        }
    return false;
}

TEST_F(PrepareMeter, PaintsTheChosenButtonHighlightedAndTheChoicesPictures)
{
    auto picture = [&](int id) {
        const auto bytes = resources->ReadFile("bitmaps/" + std::to_string(id) + ".png");
        QImage image;
        EXPECT_TRUE(bytes && image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), int(bytes->size())))
            << id;
        return image.copy(10, 10, image.width() - 20, image.height() - 20); // its inside, clear of any border
    };
    const QRgb normal = Rgb(COrvScheme::GetRGBColor(COrvScheme::CLR_BUTTON_FACE));
    const QRgb highlight = Rgb(COrvScheme::GetRGBColor(COrvScheme::CLR_LIGHT_BLUE));
    ASSERT_NE(normal, highlight);
    Save("0");
    for (int choice : {4, 5, 1}) {
        SCOPED_TRACE("choice " + std::to_string(choice));
        answers->On(kPrepare, [&](QDialog& dialog) {
            meter_dialogs_testing::Click(dialog, kButtons[choice - 1]);
            for (int n = 1; n <= 8; ++n)
                EXPECT_EQ(MainColor(meter_dialogs_testing::Grab(dialog, kButtons[n - 1])),
                          n == choice ? highlight : normal)
                    << "button of choice " << n;
            const auto [first, second] = kBitmaps.at(choice);
            EXPECT_TRUE(Contains(meter_dialogs_testing::Grab(dialog, CDlgPrepareMeter::IDC_FIRST_PICTURE), picture(first)));
            if (second) {
                EXPECT_TRUE(
                    Contains(meter_dialogs_testing::Grab(dialog, CDlgPrepareMeter::IDC_SECOND_PICTURE), picture(second)));
            }
            // The text is painted beside the pictures: ink in its box, between them.
            const QImage text = meter_dialogs_testing::Grab(dialog, CDlgPrepareMeter::IDC_TEXT);
            EXPECT_NE(MainColor(text), 0u);
            bool ink = false;
            for (int y = 0; !ink && y < text.height(); ++y)
                for (int x = 0; !ink && x < text.width(); ++x) ink = (text.pixel(x, y) & 0xFFFFFF) != MainColor(text);
            EXPECT_TRUE(ink);
            const QRect box = meter_dialogs_testing::Site(dialog, CDlgPrepareMeter::IDC_TEXT)->geometry();
            EXPECT_GT(box.left(), meter_dialogs_testing::Site(dialog, CDlgPrepareMeter::IDC_FIRST_PICTURE)->geometry().right());
            meter_dialogs_testing::Click(dialog, CDlgPrepareMeter::IDC_OK);
        });
        CDlgPrepareMeter prepare(&context, nullptr);
        EXPECT_EQ(prepare.DoModal(), platform::ui::IDOK);
    }
}

} // namespace
} // namespace meter_testing
