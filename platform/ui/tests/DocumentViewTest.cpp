/*
 * Checks how documents and views hold on to each other: who deletes the document, what a view sees
 * once it is gone, and which views hear an update. The views and documents write to the fixture's
 * log, and the tests compare it whole, so an extra or missing call shows up as well. Tests that
 * own their document switch auto-delete off first; the others leave the deletion to the last view.
 * Two tests delete the document in the middle of an update round.
 */
#include "DocViewTestParts.h"

#include "platform/ui/WindowHandles.h"
#include "platform/ui/WindowMessages.h"

#include "testing/WidgetApplication.h"

#include <QImage>
#include <gtest/gtest.h>

#include <memory>

using namespace docview_testing;
using namespace platform::ui;

namespace {

class DocumentView : public ::testing::Test {
protected:
    void SetUp() override { beacon_testing::EnsureWidgetApplication(); }
    // A fixture member, so it outlives the documents and views that the test bodies create and
    // that refer to it.
    Log log;
};

struct LifetimeCase {
    const char* what;
    bool autoDelete;
    int views;
    // Views are destroyed from the front, so with 2 views and 1 destroyed it is v1 that remains.
    int destroyed;
    bool documentDeleted;
};

class DocumentLifetime : public DocumentView, public ::testing::WithParamInterface<LifetimeCase> {};

TEST_P(DocumentLifetime, AnAutoDeleteDocumentGoesWithItsLastView)
{
    const LifetimeCase& c = GetParam();
    bool deleted = false;
    // Owned by itself once auto-delete is on; the test deletes it otherwise.
    auto* document = new LoggingDocument(log, &deleted);
    // Set before a view is added, so the rule is in force by the time the first view goes.
    document->SetAutoDelete(c.autoDelete);
    std::vector<std::unique_ptr<LoggingView>> views;
    for (int i = 0; i < c.views; ++i) {
        views.push_back(std::make_unique<LoggingView>("v" + std::to_string(i), log));
        document->AddView(views.back().get());
    }
    for (int i = 0; i < c.destroyed; ++i) views[i].reset();
    EXPECT_EQ(deleted, c.documentDeleted) << c.what;
    // The document may be used only if it still exists. With one of two views destroyed, one is
    // left in the list, and it must still point to the document.
    if (!deleted) {
        EXPECT_EQ(document->GetViews().size(), static_cast<std::size_t>(c.views - c.destroyed)) << c.what;
        for (int i = c.destroyed; i < c.views; ++i) EXPECT_EQ(views[i]->GetDocument(), document);
        // With auto-delete on, this removes the last view and the document with it, so the
        // explicit delete below is for the other case only; doing both would delete it twice.
        views.clear();
        if (!c.autoDelete) delete document;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DocumentLifetime,
                         ::testing::Values(LifetimeCase{"one of two views goes", true, 2, 1, false},
                                           LifetimeCase{"both views go", true, 2, 2, true},
                                           LifetimeCase{"the only view goes", true, 1, 1, true},
                                           LifetimeCase{"no auto-delete", false, 2, 2, false},
                                           LifetimeCase{"views stay", true, 2, 0, false}));

TEST_F(DocumentView, ADeletedDocumentLeavesItsViewsWithout)
{
    auto document = std::make_unique<LoggingDocument>(log);
    // The unique_ptr owns the document, so the document must not delete itself as well.
    document->SetAutoDelete(false);
    LoggingView a("a", log);
    document->AddView(&a);
    document.reset();
    EXPECT_EQ(a.GetDocument(), nullptr);
}

TEST_F(DocumentView, AViewMovesToAnotherDocument)
{
    LoggingDocument first(log), second(log);
    // Both documents live on the stack. Losing its last view would otherwise make the first one
    // delete itself when the view moves on.
    first.SetAutoDelete(false);
    second.SetAutoDelete(false);
    LoggingView a("a", log);
    first.AddView(&a);
    // Adding the view to the second document is enough to take it out of the first; no RemoveView
    // call comes before it.
    second.AddView(&a);
    EXPECT_TRUE(first.GetViews().empty());
    EXPECT_EQ(a.GetDocument(), &second);
    second.RemoveView(&a);
    EXPECT_EQ(a.GetDocument(), nullptr);
}

struct HintCase {
    const char* what;
    bool fromA;
    LPARAM hint;
    bool object;
    Log expected;
};

class Hints : public DocumentView, public ::testing::WithParamInterface<HintCase> {};

TEST_P(Hints, EveryViewButTheSenderHearsTheHint)
{
    const HintCase& c = GetParam();
    LoggingDocument document(log);
    document.SetAutoDelete(false);
    LoggingView a("a", log), b("b", log);
    document.AddView(&a);
    document.AddView(&b);
    // Only its address matters: the log notes whether an object was passed, not its value.
    int object = 0;
    // The sender is skipped because it made the change. In the second case a sends hint 7 with an
    // object, so the log holds b's entry alone, with a named as sender.
    document.UpdateAllViews(c.fromA ? &a : nullptr, c.hint, c.object ? &object : nullptr);
    EXPECT_EQ(log, c.expected) << c.what;
    document.RemoveView(&a);
    document.RemoveView(&b);
}

INSTANTIATE_TEST_SUITE_P(Cases, Hints,
                         ::testing::Values(HintCase{"no sender", false, 0, false, {"a:update(none,0,none)", "b:update(none,0,none)"}},
                                           HintCase{"sender skipped", true, 7, true, {"b:update(a,7,object)"}},
                                           HintCase{"hint value only", false, 3, false, {"a:update(none,3,none)", "b:update(none,3,none)"}}));

TEST_F(DocumentView, ADocumentDeletedWhileAViewUpdatesEndsTheRound)
{
    bool deleted = false;
    auto document = std::make_unique<LoggingDocument>(log, &deleted);
    document->SetAutoDelete(false);
    LoggingView a("a", log), b("b", log);
    document->AddView(&a);
    document->AddView(&b);
    a.onUpdate = [&document] { document.reset(); };
    // The call goes through a plain pointer because the hook resets the unique_ptr while
    // UpdateAllViews is still running.
    LoggingDocument* raw = document.get();
    raw->UpdateAllViews(nullptr, 1);
    EXPECT_TRUE(deleted);
    // View b was next in line but hears nothing, since the round must stop once its document is
    // gone.
    EXPECT_EQ(log, Log{"a:update(none,1,none)"});
    EXPECT_EQ(b.GetDocument(), nullptr);
}

TEST_F(DocumentView, AnAutoDeleteDocumentWhoseViewsGoDuringTheRound)
{
    bool deleted = false;
    // SetAutoDelete is not called, so the test relies on auto-delete being on from the start.
    auto* document = new LoggingDocument(log, &deleted);
    auto a = std::make_unique<LoggingView>("a", log);
    auto b = std::make_unique<LoggingView>("b", log);
    document->AddView(a.get());
    document->AddView(b.get());
    a->onUpdate = [&] {
        b.reset(); // the other view goes first: it is skipped
        a.reset(); // then the last one, and the document with it
    };
    document->UpdateAllViews(nullptr, 2);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(log, Log{"a:update(none,2,none)"});
}

TEST_F(DocumentView, InitialUpdateArrivesAsAMessage)
{
    LoggingDocument document(log);
    document.SetAutoDelete(false);
    LoggingView a("a", log);
    document.AddView(&a);
    // The message alone produces one update with no sender and hint 0; the document's own call
    // then adds an identical entry.
    SendMessage(WindowHandle(&a), WM_INITIALUPDATE, 0, 0);
    document.SendInitialUpdate();
    EXPECT_EQ(log, (Log{"a:update(none,0,none)", "a:update(none,0,none)"}));
    document.RemoveView(&a);
}

TEST_F(DocumentView, AViewDrawsThroughADeviceContext)
{
    LoggingView a("a", log);
    a.resize(20, 20);
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    a.render(&image);
    EXPECT_EQ(image.pixelColor(5, 5), QColor(255, 0, 0));
    // This point lies outside the 10 by 10 square that the view paints, so the drawing must not
    // have spread over the whole view.
    EXPECT_NE(image.pixelColor(15, 15), QColor(255, 0, 0));
}

} // namespace
