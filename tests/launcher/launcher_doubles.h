#pragma once

#include "support/doubles.h"

#include "platform/core/service.h"
#include "platform/desktop/event_loop.h"
#include "platform/desktop/presentation.h"
#include "platform/desktop/screen.h"
#include "platform/desktop/workspace.h"

#include <QList>
#include <QStringList>

class QWidget;

// Records the requests to quit instead of ending the test program's loop.
class FakeEventLoop : public platform::EventLoop {
public:
    FakeEventLoop() : scope_(*this) {}
    void quit(int exitCode) override { quits.append(exitCode); }
    QList<int> quits;

private:
    platform::ScopedService<platform::EventLoop> scope_;
};

class FakeScreens : public platform::Screens {
public:
    FakeScreens() : scope_(*this) {}
    QRectF mainScreenFrame() override;
    QList<QRect> screens() override { return list; }
    QRectF mainFrame{0, 0, 1440, 900};
    bool hasMainScreen = true;
    QList<QRect> list{QRect(0, 0, 1440, 900)};

private:
    platform::ScopedService<platform::Screens> scope_;
};

class FakePresentation : public platform::Presentation {
public:
    FakePresentation() : scope_(*this) {}
    void setPresentationOptions(QWidget& window, quint64 options) override
    {
        windows.append(&window);
        optionsSet.append(options);
    }
    QList<QWidget*> windows;
    QList<quint64> optionsSet;

private:
    platform::ScopedService<platform::Presentation> scope_;
};
