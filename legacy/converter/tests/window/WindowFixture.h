#pragma once
// The converter's windows offscreen: the installed text library, a registry
// of the test's own, message boxes and the factor dialog answered through
// the modal seam, each message box's text recorded.
#include <QMessageBox>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TextLibrary.h"
#include "platform/ui/ModalAnswers.h"
#include "testing/TempRegistry.h"
#include "testing/WidgetApplication.h"

namespace VelKjfConv::testing {

inline TextLibrary InstalledTexts() {
    TextLibrary texts;
    const char* bin = std::getenv("BEACON_BIN_DIR");
    EXPECT_TRUE(bin && texts.Load(std::string(bin) + "/" + TextLibrary::kFileName));
    return texts;
}

// Answers the next message box by clicking `button`, keeping its text.
inline platform::ui::ModalAnswers::Answer Message(std::vector<std::string>& seen,
                                                  QMessageBox::StandardButton button = QMessageBox::Ok) {
    return [&seen, button](QDialog& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        ASSERT_NE(box, nullptr) << "not a message box: " << dialog.windowTitle().toStdString();
        seen.push_back(box->text().toStdString());
        if (QAbstractButton* b = box->button(button)) b->click();
    };
}

class WindowTest : public ::testing::Test {
protected:
    WindowTest() { beacon_testing::EnsureWidgetApplication(); }
    beacon::testing::TempRegistry registry_;
    platform::ui::ScopedModalAnswers answers_;
    TextLibrary texts_ = InstalledTexts();
    std::vector<std::string> messages_;
};

} // namespace VelKjfConv::testing
