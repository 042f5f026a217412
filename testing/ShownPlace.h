#pragma once
// Where a dialog opens over the window that opens it: the owner is shown at
// a place on the screen, the dialog is run over it through the modal seam and
// cancelled at once, and the client areas of both are answered (a frame is
// the window manager's). UI thread only.
#include "platform/ui/ModalAnswers.h"

#include <QDialog>
#include <QRect>
#include <QTest>

#include <functional>

namespace beacon_testing {

struct ShownPlace {
    QRect owner, dialog;
};

// Shows an owner of `ownerSize` at `ownerAt`, runs `open` (which runs the
// dialog modally over the owner it is given) and answers where both stood.
inline ShownPlace PlaceShown(platform::ui::ModalAnswers& answers, QPoint ownerAt, QSize ownerSize,
                             const std::function<void(QWidget* owner)>& open)
{
    QDialog owner;
    owner.setGeometry(QRect(ownerAt, ownerSize));
    owner.show();
    if (!QTest::qWaitForWindowExposed(&owner)) return {};
    ShownPlace place;
    answers.Push([&place](QDialog& shown) {
        place.dialog = shown.geometry();
        shown.reject();
    });
    open(&owner);
    place.owner = owner.geometry();
    return place;
}

} // namespace beacon_testing
