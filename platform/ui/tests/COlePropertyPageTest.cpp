// The page base: fields bound to properties by name, numbers checked against
// their range before anything is written, every object written on Apply.
#include "platform/ui/COlePropertyPage.h"

#include "platform/com/DispatchTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalAnswers.h"

#include "testing/WidgetApplication.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>

using namespace platform;

namespace {

// Declares no methods of its own; the properties are reached by name through the dispatch map.
struct _DLabel : IDispatch {
    BEACON_INTERFACE_ID("{3C8F64B2-5A1D-4E0B-9B57-6D2E41A7C001}")
};

// An object with a ranged number, a text, a choice, a flag and a long count.
class CoLabel : public com::ComObjectRoot, public com::DispatchImpl<CoLabel, _DLabel> {
public:
    static const com::InterfaceEntry* InterfaceMap()
    {
        return com::InterfaceMapOf<CoLabel, _DLabel, com::Via<IDispatch, _DLabel>>();
    }
    static const com::DispatchTable& DispatchMap()
    {
        // Built once, on the first call, and shared by all labels. The names given here are the
        // ones the page's fields bind to, so a name changed here must change in LabelPage::Fields
        // as well.
        static const com::DispatchTable table = com::DispatchTableBuilder<CoLabel>("Label")
                                                    .Property(1, "Width", &CoLabel::GetWidth, &CoLabel::SetWidth)
                                                    .Property(2, "Title", &CoLabel::GetTitle, &CoLabel::SetTitle)
                                                    .Property(3, "Style", &CoLabel::GetStyle, &CoLabel::SetStyle)
                                                    .Property(4, "Visible", &CoLabel::GetVisible, &CoLabel::SetVisible)
                                                    .Property(5, "Count", &CoLabel::GetCount, &CoLabel::SetCount)
                                                    .Build();
        return table;
    }
    SHORT GetWidth() const { return width; }
    void SetWidth(SHORT v) { width = v; }
    std::string GetTitle() const { return title; }
    void SetTitle(const std::string& v) { title = v; }
    LONG GetStyle() const { return style; }
    void SetStyle(LONG v) { style = v; }
    bool GetVisible() const { return visible; }
    void SetVisible(bool v) { visible = v; }
    LONG GetCount() const { return count; }
    void SetCount(LONG v) { count = v; }

    // Public, so that tests can set and read the values directly without going through the page
    // under test.
    SHORT width = 5;
    std::string title = "Label";
    LONG style = 1;
    bool visible = true;
    LONG count = 0;
};

class LabelPage : public ui::COlePropertyPage {
public:
    static const com::InterfaceEntry* InterfaceMap() { return com::InterfaceMapOf<LabelPage, IPropertyPage>(); }
    LabelPage() : COlePropertyPage("Look", 300, {200, 100}, "Labels") {}

protected:
    const std::vector<Field>& Fields() const override
    {
        // Each entry starts with the control id that Item looks up, then the property's name. The
        // last two numbers of a Number field are its inclusive limits. Width's 1 to 99 lies well
        // within the SHORT its setter takes; Count's limits are those of LONG itself, so they shut
        // out no value the property can hold.
        static const std::vector<Field> fields{
            {11, "Width", FieldKind::Number, "Width", {}, 1, 99},
            {12, "Title", FieldKind::Text, "Title", {}},
            {13, "Style", FieldKind::List, "Style", {"Flat", "Raised", "Sunken"}},
            {14, "Visible", FieldKind::Check, "Visible", {}},
            {15, "Count", FieldKind::Number, "Count", {}, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()},
            {16, "", FieldKind::Check, "Retired", {}},
        };
        return fields;
    }
};

// Runs each test on an active page that edits two labels at once, which start with different
// widths (5 and 60).
class COlePropertyPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        for (auto& label : labels) {
            com::ComObject<CoLabel>* made = nullptr;
            // A fatal failure in SetUp keeps the test body from running, so the tests use the
            // labels and the page without checking them again.
            ASSERT_EQ(com::ComObject<CoLabel>::Create(&made), S_OK);
            label.Attach(made);
        }
        labels[1]->width = 60; // the page shows the first object's values
        com::ComObject<LabelPage>* made = nullptr;
        ASSERT_EQ(com::ComObject<LabelPage>::Create(&made), S_OK);
        page.Attach(made);
        // The cast to _DLabel settles which interface base supplies the IUnknown pointer.
        IUnknown* objects[] = {static_cast<_DLabel*>(labels[0].Get()), static_cast<_DLabel*>(labels[1].Get())};
        // The objects are set before the page is activated, so its controls have values to show
        // from the start.
        ASSERT_EQ(page->SetObjects(2, objects), S_OK);
        ASSERT_EQ(page->Activate(0, nullptr, TRUE), S_OK);
    }
    // Runs before the fixture's members are destroyed, so the page is deactivated while it and its
    // labels still exist.
    void TearDown() override { page->Deactivate(); }
    template <class W>
    W* Item(int id) const
    {
        // Gives null when the control is of another type than W, so a test that names the wrong
        // type fails at once.
        return qobject_cast<W*>(page->Item(id));
    }

    // Declared before the page and therefore released after it.
    com::ComPtr<com::ComObject<CoLabel>> labels[2];
    com::ComPtr<com::ComObject<LabelPage>> page;
};

TEST_F(COlePropertyPageTest, ShowsTheFirstObjectAndDescribesItself)
{
    EXPECT_EQ(Item<QLineEdit>(11)->text(), "5");
    EXPECT_EQ(Item<QLineEdit>(12)->text(), "Label");
    // The list's index is the property's value counted from zero: Style 1 selects "Raised".
    EXPECT_EQ(Item<QComboBox>(13)->currentIndex(), 1);
    EXPECT_TRUE(Item<QCheckBox>(14)->isChecked());
    // Filling the controls from the object does not count as an edit.
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    PROPPAGEINFO info{};
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    EXPECT_EQ(std::u16string(info.pszTitle), u"Look");
    EXPECT_EQ(info.size.cx, 200);
    // The title was allocated for the caller, who has to free it.
    CoTaskMemFree(info.pszTitle);
}

struct ApplyCase {
    const char* width;
    HRESULT hr;
    // Read only when hr is S_OK; the -1 of the refused cases is never compared.
    SHORT applied; // both objects' Width afterwards
    const char* message;
};

TEST_F(COlePropertyPageTest, NumbersOutsideTheirRangeAreRefusedAndNothingIsWritten)
{
    // Blanks around a number are accepted, but the whole text has to be a number: "7x" is refused
    // although it starts with one. 0 and 100 lie just outside the limits 1 and 99.
    const ApplyCase cases[] = {
        {"12", S_OK, 12, ""},
        {" 42 ", S_OK, 42, ""},
        {"0", E_FAIL, -1, "Please enter an integer between 1 and 99."},
        {"100", E_FAIL, -1, "Please enter an integer between 1 and 99."},
        {"7x", E_FAIL, -1, "Please enter an integer between 1 and 99."},
    };
    for (const ApplyCase& c : cases) {
        // Each round starts from the same values, since an accepted round has written to both
        // labels.
        labels[0]->width = 5;
        labels[1]->width = 60;
        labels[0]->title = labels[1]->title = "Label";
        // A valid edit beside the number under test. If Apply wrote fields as it checked them, a
        // refused width could still let "Sign" through to the title.
        Item<QLineEdit>(12)->setText("Sign");
        Item<QLineEdit>(11)->setText(c.width);
        ui::ScopedModalAnswers answers;
        QString shown;
        // Stands in for the user: notes the message box's text and closes it, so that Apply can
        // return. When the number is accepted no box appears, and shown stays empty and equals the
        // expected "".
        answers->Push([&](QDialog& box) {
            if (auto* m = qobject_cast<QMessageBox*>(&box)) shown = m->text();
            box.done(ui::IDOK);
        });
        EXPECT_EQ(page->Apply(), c.hr) << c.width;
        EXPECT_EQ(shown, c.message) << c.width;
        if (c.hr == S_OK) {
            for (auto& label : labels) {
                EXPECT_EQ(label->width, c.applied) << c.width;
                EXPECT_EQ(label->title, "Sign") << c.width;
            }
        } else {
            EXPECT_EQ(labels[0]->width, 5) << c.width;
            EXPECT_EQ(labels[1]->width, 60) << c.width;
            EXPECT_EQ(labels[0]->title, "Label") << c.width;
            // The refused edits are still pending, so the page stays dirty.
            EXPECT_EQ(page->IsPageDirty(), S_OK) << c.width;
        }
    }
}

// A long number takes any 32-bit value and asks for an integer otherwise.
TEST_F(COlePropertyPageTest, LongNumbersTakeTheirWholeRange)
{
    // -2147483648 is the smallest LONG and is taken; 2147483648 is one above the largest and is
    // refused. The message names no limits here, unlike the one for Width.
    const std::pair<const char*, const char*> cases[] = {
        {"70000", ""}, {"-2147483648", ""}, {"2147483648", "Please enter an integer."}, {"x", "Please enter an integer."}};
    for (const auto& [input, message] : cases) {
        // 3 is the value that must still be there after a refusal.
        labels[0]->count = labels[1]->count = 3;
        Item<QLineEdit>(15)->setText(input);
        ui::ScopedModalAnswers answers;
        QString shown;
        answers->Push([&](QDialog& box) {
            if (auto* m = qobject_cast<QMessageBox*>(&box)) shown = m->text();
            box.done(ui::IDOK);
        });
        const bool taken = *message == '\0';
        EXPECT_EQ(page->Apply(), taken ? S_OK : E_FAIL) << input;
        EXPECT_EQ(shown, message) << input;
        // The text is converted only when it was accepted; std::stoll would throw on "x".
        const LONG expected = taken ? LONG(std::stoll(input)) : 3;
        for (auto& label : labels) EXPECT_EQ(label->count, expected) << input;
    }
}

// A field without a property is shown disabled and takes no part in Apply.
TEST_F(COlePropertyPageTest, AFieldWithoutAPropertyIsDisabledAndExchangesNothing)
{
    auto* retired = Item<QCheckBox>(16);
    ASSERT_NE(retired, nullptr);
    EXPECT_FALSE(retired->isEnabled());
    Item<QLineEdit>(12)->setText("Sign");
    EXPECT_EQ(page->Apply(), S_OK);
    // The second label is checked, which shows that the disabled field did not keep the edit from
    // reaching every object.
    EXPECT_EQ(labels[1]->title, "Sign");
}

} // namespace
