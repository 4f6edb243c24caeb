#include "preferences/preferences_file.h"

#include "platform/system/preferences_folder.h"
#include "preferences/preferences_keys.h"

#include <QLocale>
#include <algorithm>

namespace preferences {

namespace {

// Where `marque`, an ASCII marker that starts with "<", first stands in the
// text from `depuis` on, ignoring the case of its letters; -1 when nowhere.
qsizetype trouver(QByteArrayView texte, QByteArrayView marque, qsizetype depuis)
{
    for (qsizetype at = texte.indexOf('<', depuis); at >= 0; at = texte.indexOf('<', at + 1)) {
        if (texte.size() - at >= marque.size() && qstrnicmp(texte.data() + at, marque.data(), marque.size()) == 0)
            return at;
    }
    return -1;
}

} // namespace

QString CheminFichier(const QString& identifiant)
{
    const QString nom = identifiant.isEmpty() ? QString(kIdentifiantFixe) : identifiant;
    return platform::use<platform::PreferencesFolder>().path() + QLatin1Char('/') + nom + QStringLiteral(".plist");
}

QByteArray EchapperXmlOctets(QByteArrayView octets)
{
    QByteArray resultat;
    resultat.reserve(octets.size());
    for (const char c : octets) {
        if (c == '&')
            resultat += "&amp;";
        else if (c == '<')
            resultat += "&lt;";
        else if (c == '>')
            resultat += "&gt;";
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

QByteArray LigneChaine(QByteArrayView octets)
{
    return "  <string>" + EchapperXmlOctets(octets) + "</string>\n";
}

QByteArray EntreeAppsMasqueesBrute(const QList<QByteArray>& elements, QByteArrayView avant, QByteArrayView apres)
{
    constexpr QByteArrayView kOuverture = "    <string>";
    constexpr QByteArrayView kFermeture = "</string>\n";
    const QByteArray debut = LigneCle(kCleAppsMasquees).toUtf8() + "  <array>\n";
    constexpr QByteArrayView kFin = "  </array>\n";
    qsizetype taille = avant.size() + debut.size() + kFin.size() + apres.size();
    for (const QByteArray& element : elements)
        taille += kOuverture.size() + element.size() + kFermeture.size();
    QByteArray entree;
    entree.reserve(taille);
    entree.append(avant).append(debut);
    for (const QByteArray& element : elements)
        entree.append(kOuverture).append(element).append(kFermeture);
    return entree.append(kFin).append(apres);
}

std::optional<QList<QByteArrayView>> TrouverAppsMasqueesBrutes(QByteArrayView texte)
{
    constexpr QByteArrayView kOuvertureChaine = "<string>";
    constexpr QByteArrayView kFermetureChaine = "</string>";
    const qsizetype cle = trouver(texte, "<key>AppsMasquees</key>", 0);
    if (cle < 0)
        return std::nullopt;
    const qsizetype debut = trouver(texte, "<array>", cle);
    if (debut < 0)
        return std::nullopt;
    const qsizetype fin = trouver(texte, "</array>", debut);
    if (fin < 0)
        return std::nullopt;

    const QByteArrayView section = texte.sliced(debut, fin - debut);
    QList<QByteArrayView> elements;
    qsizetype position = 0;
    for (;;) {
        const qsizetype ouverture = trouver(section, kOuvertureChaine, position);
        if (ouverture < 0)
            break;
        const qsizetype contenu = ouverture + kOuvertureChaine.size();
        const qsizetype fermeture = trouver(section, kFermetureChaine, contenu);
        if (fermeture < 0)
            break;
        elements.append(section.sliced(contenu, fermeture - contenu));
        position = fermeture;
    }
    return elements;
}

QString CheminDeElement(QByteArrayView element)
{
    // Most paths hold no entity: they are taken as they are.
    if (!element.contains('&'))
        return QString::fromUtf8(element);
    return DesechapperXml(QString::fromUtf8(element));
}

QStringList CheminsDeElements(const QList<QByteArrayView>& elements)
{
    QStringList chemins;
    chemins.reserve(elements.size());
    for (const QByteArrayView element : elements)
        chemins.append(CheminDeElement(element));
    return chemins;
}

bool SansContenu(QByteArrayView octets)
{
    return std::all_of(octets.begin(), octets.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    });
}

} // namespace preferences
