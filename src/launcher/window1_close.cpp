#include "launcher/window1.h"

#include "launcher/required.h"
#include "platform/core/errors.h"
#include "platform/desktop/event_loop.h"
#include "platform/system/system_log.h"
#include "widgets/canvas.h"
#include "widgets/text_field.h"

#include <QThread>
#include <QTimer>

namespace {

// Stops a running timer with its log line and a short pause; a timer that
// has already stopped (the one-shot timer after it fired) is left alone.
void stopTimer(QTimer& timer, const QString& line)
{
    if (!timer.isActive())
        return;
    timer.stop();
    SystemLogWrite(line);
    QThread::msleep(50);
}

void quitApplication()
{
    platform::use<platform::EventLoop>().quit(0);
}

} // namespace

void Window1::FermetureSecurisee()
{
    // Runs once: a click or key handled before the quit takes effect must not
    // run the sequence again.
    if (mFermetureEnCours)
        return;
    mFermetureEnCours = true;
    // A hide or unhide that could not be saved yet has its last chance now.
    SauvegarderAppsMasqueesAvantFermeture();

    try {
        stopTimer(Required(Timer1(), "Timer1"), QStringLiteral("Timer1 (redimensionnement) arrêté"));
        stopTimer(Required(TimerOptionKey(), "TimerOptionKey"),
                  QStringLiteral("TimerOptionKey (détection Option) arrêté"));
        if (mModeRecherche) {
            mModeRecherche = false;
            mTextRecherche.clear();
            SystemLogWrite(QStringLiteral("Mode recherche désactivé"));
        }
        Required(Canvas1(), "Canvas1").setEnabled(false);
        SystemLogWrite(QStringLiteral("Canvas désactivé"));
        Required(TextField1(), "TextField1").setEnabled(false);
        SystemLogWrite(QStringLiteral("TextField désactivé"));

        const qint64 shown = static_cast<qint64>(apps.size());
        apps.clear();
        SystemLogWrite(QStringLiteral("Collection apps vidée (") + QString::number(shown)
                       + QStringLiteral(" éléments)"));
        const qint64 active = static_cast<qint64>(toutesLesApps.size());
        toutesLesApps.clear();
        SystemLogWrite(QStringLiteral("Collection toutesLesApps vidée (") + QString::number(active)
                       + QStringLiteral(" éléments)"));
        pageActuelle = 0;
        nombrePages = 0;

        QThread::msleep(100);
        quitApplication();
    } catch (const std::exception& error) {
        // Errors carry no call stack here, so there is no stack line to write.
        SystemLogWrite(QStringLiteral("Erreur lors de la fermeture sécurisée: ")
                       + QString::fromUtf8(error.what()));
        quitApplication();
    }
}
