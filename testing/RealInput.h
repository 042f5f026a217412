#pragma once
// Real pointer and key events on an X server (the xcb platform under Xvfb),
// sent through the X test extension by xdotool, so grabs, focus and modal
// blocking act as they do for a user. Each call waits until Qt has taken
// the events in. Header-only: link Qt6::Test and Qt6::Widgets.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace beacon::testing {

// Whether the program runs on an X server; tests skip themselves otherwise.
inline bool OnX() { return QGuiApplication::platformName() == "xcb"; }

// Runs xdotool with `args`; a failure names the command.
inline void XDoTool(const QStringList& args)
{
    ASSERT_EQ(QProcess::execute("xdotool", args), 0) << "xdotool " << args.join(' ').toStdString();
    QTest::qWait(150);
}

// `count` real clicks of the left button at `p` in `widget` (3: a triple click).
inline void RealClick(const QWidget* widget, QPoint p, int count = 1)
{
    const QPoint at = widget->mapToGlobal(p);
    // No --sync: it waits for a pointer motion, which never comes when the
    // pointer already stands there (a second click on one spot).
    XDoTool({"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.05", "click", "--repeat",
             QString::number(count), "--delay", "40", "1"});
}

// Real typing of `text` into the focused window.
inline void RealType(const char* text) { XDoTool({"type", "--delay", "20", text}); }

// Real presses of the named keys ("Return", "shift+Tab", "Down").
inline void RealKeys(const QStringList& keys) { XDoTool(QStringList{"key", "--delay", "40"} + keys); }

} // namespace beacon::testing
