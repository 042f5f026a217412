/*
 * Checks how message boxes and forms get their words in the user's language. The box cases queue
 * an answer with the modal seam, call MessageBoxLocal, and compare the button texts, the caption
 * and the returned number with the table. The other tests read the language setting from the
 * test's own registry and run LocaliseForm over a small tree of tagged widgets. An answer has to
 * be queued before the call that opens its box, since that call returns after the box is closed.
 */
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "LocaliseForm.h"
#include "MessageBoxLocal.h"
#include "StartFolders.h"
#include "platform/registry/RegKey.h"
#include "WindowFixture.h"

namespace VelKjfConv::testing {
namespace {

struct BoxCase {
    const char* name;
    const char* language;
    MessageKind kind;
    MessageButtons buttons;
    QMessageBox::StandardButton clicked; // NoButton: the box is closed
    std::vector<std::string> buttonTexts;
    int captionText; // -1: no caption
    int answer;
};

class MessageBoxLocalTest : public WindowTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxLocalTest, ButtonsInTheLanguageAndTheCaptionOfTheKind) {
    const BoxCase& c = GetParam();
    std::vector<std::string> texts;
    QString caption;
    // Runs while MessageBoxLocal below is still waiting, so it may hold the locals by reference;
    // what it copies out of the box is compared after the box has gone.
    answers_->Push([&](QDialog& d) {
        auto& box = static_cast<QMessageBox&>(d);
        caption = box.windowTitle();
        for (QAbstractButton* b : box.buttons()) texts.push_back(b->text().toStdString());
        if (c.clicked != QMessageBox::NoButton) box.button(c.clicked)->click();
        else box.reject();
    });
    EXPECT_EQ(MessageBoxLocal(nullptr, "text", c.kind, c.buttons, texts_, LanguageFromText(c.language)), c.answer);
    // The platform's style decides the order of a box's buttons, so both lists are sorted and just
    // the texts are compared.
    std::sort(texts.begin(), texts.end());
    std::vector<std::string> expected = c.buttonTexts;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(caption.toStdString(), c.captionText < 0 ? "" : *texts_.LoadText(c.captionText));
}

INSTANTIATE_TEST_SUITE_P(Cases, MessageBoxLocalTest, ::testing::Values(
    BoxCase{"german_yes_no", "D", MessageKind::Warning, MessageButtons::YesNo, QMessageBox::No, {"&Ja", "&Nein"}, 3269, 7},
    BoxCase{"de_stays_english", "DE", MessageKind::Warning, MessageButtons::YesNo, QMessageBox::Yes, {"&Yes", "&No"},
            3269, 6},
    BoxCase{"french_yes_no_cancel_closed", "F", MessageKind::Error, MessageButtons::YesNoCancel, QMessageBox::NoButton,
            {"&Oui", "&Non", "Annuler"}, 3268, 2},
    BoxCase{"ok_cancel_information", "USA", MessageKind::Information, MessageButtons::OkCancel, QMessageBox::Ok,
            {"OK", "Cancel"}, 3270, 1},
    BoxCase{"plain_ok", "E", MessageKind::Plain, MessageButtons::Ok, QMessageBox::Ok, {"Aceptar"}, -1, 1}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST_F(WindowTest, TheMessageLanguageIsTheOlderProgramsUserSetting) {
    // The test's own registry starts without the setting, and the language then reads as "USA".
    EXPECT_EQ(ReadLanguageText(), "USA");
    ASSERT_EQ(platform::registry::RegPutString(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Lorant Pro\\Settings",
                                               "Language", "D"),
              ERROR_SUCCESS);
    EXPECT_EQ(ReadLanguageText(), "D");
    EXPECT_EQ(ButtonText(LanguageFromText(ReadLanguageText()), MessageButton::Yes), "&Ja");
}

TEST_F(WindowTest, LocaliseFormPutsTheTextOfEachTagAndLeavesTheRest) {
    QWidget form;
    SetTag(form, 40);
    auto* tagged = new QLabel("built-in", &form);
    SetTag(*tagged, 3);
    auto* untagged = new QLabel("kept", &form);
    auto* zero = new QPushButton("zero kept", &form);
    SetTag(*zero, 0);
    auto* missing = new QPushButton("built-in", &form);
    // Number 9999 is expected to come back as "n/a", so the built-in text is replaced rather than
    // kept.
    SetTag(*missing, 9999);
    QMenu menu(&form);
    QAction* item = menu.addAction("item");
    // Zero is a real text number for an action but means "no text" for a widget, as the button
    // above shows.
    SetTag(*item, 0);
    LocaliseForm(form, texts_);
    EXPECT_EQ(form.windowTitle().toStdString(), *texts_.LoadText(40));
    EXPECT_EQ(tagged->text().toStdString(), *texts_.LoadText(3));
    EXPECT_EQ(untagged->text(), "kept");
    EXPECT_EQ(zero->text(), "zero kept");
    EXPECT_EQ(missing->text(), "n/a");
    EXPECT_EQ(item->text().toStdString(), *texts_.LoadText(0));
}

} // namespace
} // namespace VelKjfConv::testing
