#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Points HOME at a fresh temporary folder while it lives.
class ScopedHome {
public:
    ScopedHome();
    ~ScopedHome();
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;
    QString path() const { return home_.path(); }

private:
    QTemporaryDir home_;
    QByteArray previous_;
};

// Bookmark data ("book") whose path entry holds these components.
QByteArray MakeBookmark(const QStringList& pathComponents);
// Bookmark data whose path array names one string record `times` times.
QByteArray MakeRepeatingBookmark(const QString& component, int times);

// A shared-file-list store (keyed archive, binary property list) with one item
// per bookmark; a null QByteArray makes an item without a bookmark.
QByteArray MakeSharedFileListStore(const QList<QByteArray>& bookmarks);

// Where the recent-applications store lives under `home`, with the extension.
QString RecentApplicationsStorePath(const QString& home, const QString& extension = QStringLiteral("sfl2"));

// Writes the bytes to `path`, making its folders.
void WriteFile(const QString& path, const QByteArray& bytes);

// Reads a file of the shared real-world data folder.
QByteArray TestDataFile(const QString& relativePath);
