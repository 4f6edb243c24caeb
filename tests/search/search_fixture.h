#pragma once

#include "launcher/window1.h"
#include "platform/core/errors.h"
#include "platform/desktop/workspace.h"
#include "support/doubles.h"
#include "text/search_folding.h"
#include "widgets/canvas.h"
#include "widgets/text_field.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

// The shared launcher window on a 1440 × 900 canvas with 95-point icons, 57
// points apart, on the default 5 × 7 grid, with an empty view. Tests add the
// applications they need and type into the real search field.
class SearchWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window's opening scans an empty tree, never the machine's folders.
        qputenv("MOXEL_SYSTEM_ROOT", systemRoot.path().toLocal8Bit());
        window = openSharedWindow();
        setCanvasSize(1440, 900);
        window->mNombreLignes = 5;
        window->mNombreColonnes = 7;
        window->mCategorieSelectionnee = -1;
        window->mNSSwitch1State = false;
        window->toutesLesApps.clear();
        window->toutesLesAppsOriginales.clear();
        window->apps.clear();
        window->pageActuelle = 0;
        window->nombrePages = 1;
        window->mModeRecherche = false;
        window->mFocusActif = false;
        window->mIndexFocus = -1;
        const QSignalBlocker quiet(field());
        field()->clear();
    }

    void TearDown() override
    {
        destroyWindow(window);
        qunsetenv("MOXEL_SYSTEM_ROOT");
    }

    // A shown window that the handlers reach as the shared instance, without
    // the window's whole opening sequence (menus, settings, screen, scan).
    static Window1* openSharedWindow()
    {
        auto* opened = new Window1();
        Window1::sharedInstance_ = opened;
        opened->show();
        return opened;
    }

    // Hidden first: the field's focus-lost handler must run while the whole
    // window still exists, not from the base class's destructor.
    static void destroyWindow(Window1*& w)
    {
        w->hide();
        delete w;
        w = nullptr;
    }

    void setCanvasSize(int width, int height)
    {
        window->resize(width, height);
        window->Canvas1()->setGeometry(0, 0, width, height);
        window->tailleIconePoints = 95;
        window->espacementPoints = 57;
    }

    TextField* field() const { return window->TextField1(); }

    AppInfoRef addApp(const QString& nom, qint64 categorie = 3, const QString& chemin = QString())
    {
        auto app = std::make_shared<AppInfo>();
        app->nom = nom;
        app->nomPlie = PlierPourRecherche(nom);
        app->categorieApp = categorie;
        app->chemin = chemin.isEmpty() ? QStringLiteral("/Applications/") + nom + QStringLiteral(".app") : chemin;
        app->typeApp = kTypeThirdParty;
        app->categorieString = QStringLiteral("public.app-category.utilities");
        app->bundleIdentifier = QStringLiteral("org.example.") + nom;
        app->launchCount = 4;
        window->toutesLesAppsOriginales.push_back(app);
        window->toutesLesApps.push_back(app);
        return app;
    }

    // Types each character into the field as key presses.
    void type(const QString& text)
    {
        for (const QChar c : text) {
            QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field(), &event);
        }
    }

    // Presses a key in the field; true when the launcher consumed it.
    bool press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        bool consumed = false;
        const auto handler = field()->onKeyDown;
        field()->onKeyDown = [&](const QString& k) { return consumed = handler(k); };
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(field(), &event);
        field()->onKeyDown = handler;
        return consumed;
    }

    void focusField()
    {
        window->activateWindow();
        field()->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }

    QStringList names() const
    {
        QStringList result;
        for (const AppInfoRef& app : window->apps)
            result.append(app->nom);
        return result;
    }

    QTemporaryDir systemRoot;
    Window1* window = nullptr;
};

// An application bundle whose executable leaves a mark file when it runs.
struct SampleBundle {
    explicit SampleBundle(const QString& folder, const QString& name)
        : path(folder + QLatin1Char('/') + name + QStringLiteral(".app")),
          mark(folder + QLatin1Char('/') + name + QStringLiteral(".launched"))
    {
        QDir().mkpath(path + QStringLiteral("/Contents/MacOS"));
        QFile plist(path + QStringLiteral("/Contents/Info.plist"));
        plist.open(QIODevice::WriteOnly);
        plist.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                    "<plist version=\"1.0\"><dict>"
                    "<key>CFBundleExecutable</key><string>sample</string>"
                    "</dict></plist>\n");
        QFile executable(path + QStringLiteral("/Contents/MacOS/sample"));
        executable.open(QIODevice::WriteOnly);
        executable.write("#!/bin/sh\ntouch '" + mark.toUtf8() + "'\n");
        executable.close();
        executable.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString path;
    QString mark;
};
