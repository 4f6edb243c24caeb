#include "app/moxel.h"

#include "launcher/window1.h"
#include "platform/core/errors.h"
#include "platform/desktop/ending_signals.h"
#include "platform/desktop/session_bus.h"
#include "platform/system/system_log.h"

int Moxel::Run()
{
    try {
        // The hand-over's calls are each given what is left of the start's
        // bound on the bus: the watch over the waits that have no bound of
        // ours ends before them, so it never cuts a call that ends in time.
        platform::SessionBusStartIsOver();
        if (HandOverToRunningCopy())
            return 0;
        Event_Opening();
        // Late start-up: the default window, through its shared-instance accessor.
        Window1::Shared();
        // A logout's SIGTERM, or Ctrl+C in a terminal, quits as the Quit item
        // does: a hide not saved yet gets the close's last save.
        platform::QuitOnEndingSignals([] { QCoreApplication::quit(); });
        return exec();
    } catch (const MoxelError& error) {
        ReportUnhandledError(error.message());
    } catch (const std::exception& error) {
        ReportUnhandledError(QString::fromUtf8(error.what()));
    }
    return 1;
}

bool Moxel::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const MoxelError& error) {
        ReportUnhandledError(error.message());
    } catch (const std::exception& error) {
        ReportUnhandledError(QString::fromUtf8(error.what()));
    }
    return false;
}

void Moxel::ReportUnhandledError(const QString& what)
{
    SystemLogWrite(QStringLiteral("Unhandled error: ") + what);
}
