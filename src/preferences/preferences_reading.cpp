#include "preferences/preferences_reading.h"

#include "platform/core/bounded_read.h"
#include "platform/property_lists/preferences_values.h"
#include "platform/system/preferences_folder.h"
#include "preferences/preferences_file.h"

#include <QFile>
#include <cerrno>
#include <cstring>

namespace preferences {

namespace {

QString raison(int code)
{
    if (code == EISDIR || code == EINVAL)
        return QStringLiteral("n'est pas un fichier ordinaire");
    if (code == EFBIG)
        return QStringLiteral("fichier trop volumineux");
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

std::optional<platform::PreferencesValues> ValeursDuFichier(const QByteArray& octets,
                                                            std::optional<platform::ValueForm> forme)
{
    QStringList cles;
    if (forme) {
        for (const Cle& cle : kClesReglages)
            cles.append(cle.nom);
    }
    const QString liste = platform::IsBinaryPropertyList(octets) ? QString(kCleAppsMasquees) : QString();
    return platform::ReadPreferencesValues(octets, cles, forme.value_or(platform::ValueForm::Stored), liste);
}

std::optional<ElementsBruts> ElementsAppsMasquees(const QByteArray& octets,
                                                  const std::optional<platform::PreferencesValues>& valeurs)
{
    if (!platform::IsBinaryPropertyList(octets)) {
        if (std::optional<QList<QByteArrayView>> elements = TrouverAppsMasqueesBrutes(octets))
            return ElementsBruts{std::move(*elements), true};
        return std::nullopt;
    }
    if (!valeurs || !valeurs->strings)
        return std::nullopt;
    return ElementsBruts{QList<QByteArrayView>(valeurs->strings->cbegin(), valeurs->strings->cend()), false};
}

Lecture LirePreferences(const QString& chemin)
{
    Lecture lecture;
    lecture.chemin = chemin;
    const auto illisible = [&](int code) {
        lecture.etat = Lecture::Etat::Illisible;
        lecture.erreur = chemin + QStringLiteral(": ") + raison(code);
        return lecture;
    };

    QFile fichier;
    if (const int echec = platform::OpenRegularFile(fichier, chemin); echec == ENOENT || echec == ENOTDIR)
        return lecture;
    else if (echec != 0)
        return illisible(echec);
    lecture.empreinte = platform::StampOf(fichier);
    errno = 0;
    const std::optional<QByteArray> octets = platform::ReadAtMost(fichier, platform::kMaxPreferencesFileBytes);
    if (!octets)
        return illisible(fichier.error() == QFileDevice::NoError ? EFBIG : (errno ? errno : EIO));
    if (SansContenu(*octets))
        return lecture;

    lecture.etat = Lecture::Etat::Lue;
    const bool binaire = platform::IsBinaryPropertyList(*octets);
    const std::optional<platform::PreferencesValues> valeurs = ValeursDuFichier(*octets, platform::ValueForm::Printed);
    if (!valeurs)
        lecture.erreur = chemin + QStringLiteral(": n'est pas une liste de propriétés lisible");
    for (std::size_t i = 0; valeurs && i < kClesReglages.size(); ++i) {
        if (const auto trouvee = valeurs->values.constFind(kClesReglages[i].nom); trouvee != valeurs->values.cend())
            lecture.reponses[i] = trouvee->printed;
    }

    if (const std::optional<ElementsBruts> liste = ElementsAppsMasquees(*octets, valeurs)) {
        QStringList chemins;
        chemins.reserve(liste->elements.size());
        for (const QByteArrayView element : liste->elements)
            chemins.append(liste->echappes ? CheminDeElement(element) : QString::fromUtf8(element));
        lecture.appsMasquees = std::move(chemins);
    } else if (binaire && !valeurs) {
        lecture.erreurListe = lecture.erreur;
    }
    return lecture;
}

bool Inchangee(const Lecture& lecture)
{
    // What could not even be opened has no stamp to compare: it may be gone.
    if (lecture.etat == Lecture::Etat::Illisible && !lecture.empreinte)
        return false;
    return platform::StampOf(lecture.chemin) == lecture.empreinte;
}

} // namespace preferences
