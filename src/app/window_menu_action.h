#pragma once

#include "launcher/window1.h"

#include <QPointer>

// A handler value made from a launcher window and one of its menu actions;
// it runs the action with that window as receiver.
struct WindowMenuAction {
    QPointer<Window1> target;
    bool (Window1::*method)();

    bool operator()() const { return target && (target.data()->*method)(); }
};
