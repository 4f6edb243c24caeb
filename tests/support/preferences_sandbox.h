#pragma once

#include "platform/core/errors.h"
#include "platform/core/service.h"
#include "platform/system/preferences_folder.h"
#include "settings/launcher_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <plist/plist.h>
#include <initializer_list>
#include <optional>
#include <ostream>

// A Preferences folder of the test's own: a fresh temporary folder (or a
// subfolder of it with the name given), or a failure to raise.
class PreferencesSandbox : public platform::PreferencesFolder {
public:
    explicit PreferencesSandbox(const QString& subfolder = QString())
        : folder_(subfolder.isEmpty() ? root_.path() : root_.path() + QLatin1Char('/') + subfolder), scope_(*this)
    {
        QDir().mkpath(folder_);
    }

    QString path() override
    {
        if (failure)
            throw *failure;
        return folder_;
    }

    // The preferences file, named after the fixed identifier.
    QString file() const { return folder_ + QStringLiteral("/fr.moxel.launcher.plist"); }

    void write(const QByteArray& bytes) const
    {
        QFile out(file());
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
    }

    QByteArray read() const
    {
        QFile in(file());
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    std::optional<IOError> failure;

private:
    QTemporaryDir root_;
    QString folder_;
    platform::ScopedService<platform::PreferencesFolder> scope_;
};

// An XML property list whose dictionary holds the given lines as they are.
inline QByteArray PlistWithEntries(const QString& entries)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                           "<plist version=\"1.0\">\n<dict>\n")
            + entries + QStringLiteral("</dict>\n</plist>\n"))
        .toUtf8();
}

// A folder of applications deep down: paths in it make lines of about 170
// bytes, and a file of megabytes of them an array of tens of thousands.
inline const QByteArray kDeepApplicationsFolder =
    QStringLiteral("/Applications/Utilitaires partagés par l'équipe/Projets en cours de révision/"
                   "Versions archivées et conservées")
        .toUtf8();

// An XML preferences file of exactly `bytes` bytes (from about a kilobyte
// up): the given settings entries, then as many hidden paths in `folder` as
// fit, the last one lengthened to fill. The paths go to `paths` when given.
// A long folder makes fewer paths: libplist grows an array's index by 64
// entries at a time, which the sanitizer builds make slow on large ones.
inline QByteArray PreferencesOfSize(qint64 bytes, const QString& settings, QStringList* paths = nullptr,
                                    const QByteArray& folder = "/Applications")
{
    const QByteArray head = PlistWithEntries(settings + QStringLiteral("  <key>AppsMasquees</key>\n  <array>\n"))
                                .replace("</dict>\n</plist>\n", "");
    const QByteArray tail = "  </array>\n</dict>\n</plist>\n";
    const auto line = [](const QByteArray& path) { return "    <string>" + path + "</string>\n"; };
    const auto path = [&folder](int n, qsizetype padding) {
        return folder + "/Application " + QByteArray::number(n).rightJustified(6, '0') + QByteArray(padding, 'x')
               + " de test.app";
    };
    QByteArray document = head;
    document.reserve(bytes);
    const qsizetype shortest = line(path(0, 0)).size();
    int n = 0;
    while (document.size() + tail.size() + 2 * shortest <= bytes) {
        document += line(path(n, 0));
        if (paths)
            paths->append(QString::fromUtf8(path(n, 0)));
        ++n;
    }
    const qsizetype padding = bytes - document.size() - tail.size() - shortest;
    document += line(path(n, padding));
    if (paths)
        paths->append(QString::fromUtf8(path(n, padding)));
    return document + tail;
}

// A binary property list whose dictionary takes the given nodes.
inline QByteArray BinaryPlist(std::initializer_list<std::pair<const char*, plist_t>> entries)
{
    plist_t dict = plist_new_dict();
    for (const auto& [key, node] : entries)
        plist_dict_set_item(dict, key, node);
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(dict, &bytes, &length);
    QByteArray result(bytes, length);
    free(bytes);
    plist_free(dict);
    return result;
}

inline void PrintTo(const ReglagesLanceur& r, std::ostream* out)
{
    *out << "{rows " << r.nombreLignes << ", columns " << r.nombreColonnes << ", title " << r.taillePolice
         << ", colour " << int(r.couleurFond.red) << "/" << int(r.couleurFond.green) << "/"
         << int(r.couleurFond.blue) << "/" << int(r.couleurFond.alpha) << ", transparency " << r.alphaFond
         << ", keep open " << r.garderOuvert << ", protection " << r.protection << ", period "
         << r.periodePopularApps << "}";
}
