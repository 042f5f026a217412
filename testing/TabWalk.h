#pragma once
// Walks a shown window's Tab order with real key presses: each press goes to
// the widget holding the focus, through the window's own keyboard rules, and
// the walk names the control reached after it. UI thread only.
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

namespace beacon_testing {

// A control the walk may reach, by the name the expectations use.
using NamedStop = std::pair<std::string, const QWidget*>;

// The name of the stop holding the focus (the stop itself or a widget inside
// it); else the focused widget's class and object name and those of the
// widgets it lies in, so that a failure says where the focus went.
inline std::string FocusedStop(const std::vector<NamedStop>& stops)
{
    const QWidget* focus = QApplication::focusWidget();
    if (!focus) return "(nothing)";
    for (const auto& [name, stop] : stops)
        if (stop && (stop == focus || stop->isAncestorOf(focus))) return name;
    auto named = [](const QWidget* w) {
        return std::string(w->metaObject()->className()) + " '" + w->objectName().toStdString() + "'";
    };
    std::string where = "(" + named(focus);
    for (const QWidget* p = focus->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) where += " in " + named(p);
    return where + ")";
}

// Presses `key` `count` times on whatever holds the focus and answers the
// stop reached after each press, in order.
inline std::vector<std::string> TabWalk(const std::vector<NamedStop>& stops, int count, Qt::Key key = Qt::Key_Tab,
                                        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    std::vector<std::string> reached;
    for (int i = 0; i < count; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus) break;
        QTest::keyClick(focus, key, modifiers);
        reached.push_back(FocusedStop(stops));
    }
    return reached;
}

} // namespace beacon_testing
