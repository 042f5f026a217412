#pragma once
// The program's application object: Qt's widget application, which also
// runs the idle pass (IdlePass.h) after each event that calls for one.
// Programs and widget tests make this one in place of QApplication.
#include <QApplication>

#include <vector>

namespace platform::ui {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    // The windows whose triggering events are being handled, innermost last.
    std::vector<const QWidget*> handling_;
};

} // namespace platform::ui
