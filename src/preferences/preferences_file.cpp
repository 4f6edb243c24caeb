#include "preferences/preferences_file.h"

#include "platform/core/bounded_read.h"
#include "platform/core/errors.h"
#include "platform/property_lists/command_runner.h"
#include "platform/system/preferences_folder.h"
#include "preferences/preferences_keys.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cerrno>
#include <cstring>

namespace preferences {

namespace {

constexpr QStringView kOuvertureChaine = u"<string>";

// Raised with the system's error code of the failure that just happened,
// read before anything else can change it; Qt reports some failures (a
// folder in place of a file) without one.
[[noreturn]] void leverErreurFichier(const QString& chemin, const QFileDevice& fichier)
{
    const int code = errno ? errno : EIO;
    throw IOError(chemin + QStringLiteral(": ") + fichier.errorString(), code);
}

} // namespace

QString CheminFichier(const QString& identifiant)
{
    const QString nom = identifiant.isEmpty() ? QString(kIdentifiantFixe) : identifiant;
    return platform::use<platform::PreferencesFolder>().path() + QLatin1Char('/') + nom + QStringLiteral(".plist");
}

QString EchapperXml(const QString& texte)
{
    QString resultat;
    resultat.reserve(texte.size());
    for (const QChar c : texte) {
        if (c == QLatin1Char('&'))
            resultat += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            resultat += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            resultat += QStringLiteral("&gt;");
        else
            resultat += c;
    }
    return resultat;
}

QString DesechapperXml(const QString& texte)
{
    static constexpr struct {
        QStringView entite;
        QChar caractere;
    } kEntites[] = {{u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}};

    QString resultat;
    resultat.reserve(texte.size());
    const QStringView reste(texte);
    for (qsizetype i = 0; i < reste.size();) {
        bool remplace = false;
        if (reste[i] == QLatin1Char('&')) {
            for (const auto& e : kEntites) {
                if (reste.mid(i).startsWith(e.entite)) {
                    resultat += e.caractere;
                    i += e.entite.size();
                    remplace = true;
                    break;
                }
            }
        }
        if (!remplace)
            resultat += reste[i++];
    }
    return resultat;
}

QString EnTeteDocument()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                          "<plist version=\"1.0\">\n"
                          "<dict>\n");
}

QString LigneCle(const QString& cle)
{
    return QStringLiteral("  <key>") + cle + QStringLiteral("</key>\n");
}

QString LigneEntier(qint64 valeur)
{
    return QStringLiteral("  <integer>") + QString::number(valeur) + QStringLiteral("</integer>\n");
}

QString LigneReel(double valeur)
{
    // The shortest text that reads back as the same double, so a colour byte
    // divided by 255 comes back whole after any number of saves and loads.
    return QStringLiteral("  <real>") + QString::number(valeur, 'g', QLocale::FloatingPointShortest)
           + QStringLiteral("</real>\n");
}

QString LigneBooleen(bool valeur)
{
    return valeur ? QStringLiteral("  <true/>\n") : QStringLiteral("  <false/>\n");
}

QString LigneChaine(const QString& texte)
{
    return QStringLiteral("  <string>") + EchapperXml(texte) + QStringLiteral("</string>\n");
}

QString EntreeAppsMasquees(const QStringList& chemins)
{
    QString entree = LigneCle(kCleAppsMasquees) + QStringLiteral("  <array>\n");
    for (const QString& chemin : chemins)
        entree += QStringLiteral("    <string>") + EchapperXml(chemin) + QStringLiteral("</string>\n");
    return entree + QStringLiteral("  </array>\n");
}

std::optional<QStringList> TrouverAppsMasquees(const QString& texte)
{
    constexpr auto cs = Qt::CaseInsensitive;
    const qsizetype cle = texte.indexOf(QStringLiteral("<key>AppsMasquees</key>"), 0, cs);
    if (cle < 0)
        return std::nullopt;
    const qsizetype debut = texte.indexOf(QStringLiteral("<array>"), cle, cs);
    if (debut < 0)
        return std::nullopt;
    const qsizetype fin = texte.indexOf(QStringLiteral("</array>"), debut, cs);
    if (fin < 0)
        return std::nullopt;

    const QStringView section = QStringView(texte).mid(debut, fin - debut);
    QStringList chemins;
    qsizetype position = 0;
    for (;;) {
        const qsizetype ouverture = section.indexOf(kOuvertureChaine, position, cs);
        if (ouverture < 0)
            break;
        const qsizetype contenu = ouverture + kOuvertureChaine.size();
        const qsizetype fermeture = section.indexOf(u"</string>", contenu, cs);
        if (fermeture < 0)
            break;
        chemins.append(DesechapperXml(section.mid(contenu, fermeture - contenu).toString()));
        position = fermeture;
    }
    return chemins;
}

std::optional<QString> LireTexteSiPresent(const QString& chemin)
{
    QFile fichier;
    const int echec = platform::OpenRegularFile(fichier, chemin);
    if (echec == ENOENT || echec == ENOTDIR)
        return std::nullopt;
    if (echec == EISDIR || echec == EINVAL)
        throw IOError(chemin + QStringLiteral(": n'est pas un fichier ordinaire"), echec);
    if (echec != 0)
        throw IOError(chemin + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(echec)), echec);
    const std::optional<QByteArray> octets = platform::ReadAtMost(fichier, platform::kMaxPreferencesFileBytes);
    if (!octets && fichier.error() != QFileDevice::NoError)
        leverErreurFichier(chemin, fichier);
    if (!octets)
        throw IOError(chemin + QStringLiteral(": fichier trop volumineux"), EFBIG);
    return QString::fromUtf8(*octets);
}

bool EstListeProprietes(const QString& chemin)
{
    return RunCommand({QStringLiteral("plutil"), QStringLiteral("-lint"), chemin}).exitCode == 0;
}

std::optional<QString> LireValeurDefaults(const QString& chemin, const QString& cle)
{
    const platform::CommandResult resultat =
        RunCommand({QStringLiteral("defaults"), QStringLiteral("read"), chemin, cle});
    if (resultat.exitCode != 0)
        return std::nullopt;
    return resultat.output;
}

} // namespace preferences
