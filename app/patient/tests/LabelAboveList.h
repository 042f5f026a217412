#pragma once
// Whether a list's label reads as its label: the label's text lies just
// above the list, not somewhere in the space over it.
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace patient_testing {

// The most pixels between the bottom of a label's text and its list's top.
constexpr int kMostLabelGap = 10;

// The pixels from the bottom of `label`'s text (as its alignment places the
// text in the label) down to the top of `list`, in their window.
inline int LabelGap(const QLabel& label, const QWidget& list)
{
    const int line = label.fontMetrics().height();
    int textBottom = (label.height() + line) / 2;
    if (label.alignment() & Qt::AlignTop) textBottom = line;
    if (label.alignment() & Qt::AlignBottom) textBottom = label.height();
    const QWidget* window = label.window();
    return list.mapTo(window, QPoint(0, 0)).y() - label.mapTo(window, QPoint(0, textBottom)).y();
}

inline void ExpectLabelJustAbove(const QLabel* label, const QWidget* list)
{
    ASSERT_NE(label, nullptr);
    ASSERT_NE(list, nullptr);
    const int gap = LabelGap(*label, *list);
    EXPECT_GE(gap, 0) << label->text().toStdString() << " overlaps its list";
    EXPECT_LE(gap, kMostLabelGap) << label->text().toStdString() << " lies far above its list";
}

} // namespace patient_testing
