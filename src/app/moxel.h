#pragma once

#include "platform/core/color.h"
#include "platform/system/text_language.h"

#include <QApplication>
#include <QPointer>
#include <QString>

class Window1;
class MainMenu;
namespace platform {
struct ActivationTokens;
}

// The version record of the application, set once when the object is made.
struct VersionRecord {
    int majorVersion = 1;
    int minorVersion = 3;
    int bugVersion = 0;
    int stageCode = 0;
    int nonReleaseVersion = 0;
    QString copyright = QStringLiteral("© Moxel developers");
    QString version = QStringLiteral("1.3");
    QString thirdText;
};

// The application object: exactly one exists, reached through App().
class Moxel : public QApplication {
    Q_OBJECT
    friend class TestAccess; // the tests' one way in
public:
    Moxel(int& argc, char** argv);
    ~Moxel() override;

    // Properties, in declared order.
    QPointer<::Window1> Window1;
    static inline Color CouleurDefaut{};
    bool LangFR = true;

    VersionRecord versionRecord;

    // The language the system's own texts (failure descriptions) are asked
    // in: the interface's.
    platform::TextLanguage SystemTextLanguage() const
    {
        return LangFR ? platform::TextLanguage::French : platform::TextLanguage::English;
    }

    // The menu bar the framework shows (the single MainMenu instance).
    MainMenu* MenuBar() const;

    void Event_Opening();
    virtual bool CheckUpdate();
    virtual bool HasFullDiskAccess();
    void Constructor() {}

    // Runs the framework's start-up (opening, default window) and the event
    // loop; or, when a launcher already runs in the session, asks it to come
    // forward and ends at once with 0, no window opened, no file touched.
    int Run();

    // The running launcher's answer to a later start: its window (or the
    // dialog the user is busy with) raised and activated; false when the
    // launcher has closed or is closing, and the later start should run.
    bool ComeForward(const platform::ActivationTokens& tokens);

    // Errors that no handler caught reach here instead of unwinding through Qt.
    bool notify(QObject* receiver, QEvent* event) override;
    static void ReportUnhandledError(const QString& what);

private:
    bool HandOverToRunningCopy();
    void DockTileBadge();
    bool VersionPlusRecente(const QString& candidate, const QString& current);
};

// The running application object.
Moxel& App();
