#include "settings/window2.h"

#include "settings/switch_control.h"

#include <QPointer>

namespace {
QPointer<Window2> g_shared;
}

Window2::Window2()
{
    setObjectName(QStringLiteral("Window2"));
    setWindowTitle(QStringLiteral("Réglages"));
    auto* keepOpen = new SwitchControl(this);
    keepOpen->setObjectName(QStringLiteral("NSSwitch1"));
    auto* protection = new SwitchControl(this);
    protection->setObjectName(QStringLiteral("NSSwitch2"));
    protection->onAction = [this] { NSSwitch2_Action(); };
    NSSwitch2_Opening();
}

Window2::~Window2() = default;

Window2* Window2::Shared()
{
    if (!g_shared) {
        g_shared = new Window2();
        g_shared->setAttribute(Qt::WA_DeleteOnClose);
        g_shared->show();
    }
    return g_shared;
}

Window2* Window2::SharedIfOpen()
{
    return g_shared;
}

SwitchControl* Window2::NSSwitch1() const
{
    return findChild<SwitchControl*>(QStringLiteral("NSSwitch1"));
}

SwitchControl* Window2::NSSwitch2() const
{
    return findChild<SwitchControl*>(QStringLiteral("NSSwitch2"));
}
