#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

// A bundle whose executable writes a mark file when it runs.
class MarkingBundle {
public:
    explicit MarkingBundle(const QString& executableName, bool executable = true)
    {
        path = folder.filePath(QStringLiteral("Marker.app"));
        QDir().mkpath(path + QStringLiteral("/Contents/MacOS"));
        mark = folder.filePath(QStringLiteral("launched.mark"));
        write(path + QStringLiteral("/Contents/Info.plist"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>"
                  + executableName.toUtf8() + "</string></dict></plist>\n");
        const QString script = path + QStringLiteral("/Contents/MacOS/marker");
        write(script, "#!/bin/sh\necho launched >> '" + mark.toUtf8() + "'\n");
        if (executable)
            QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
    }

    // Waits up to two seconds for the mark.
    bool marked() const
    {
        for (int i = 0; i < 40 && !QFile::exists(mark); ++i)
            QThread::msleep(50);
        return QFile::exists(mark);
    }

    QTemporaryDir folder;
    QString path;
    QString mark;

private:
    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
};
