#include "preferences/preferences_saving.h"

#include "platform/core/errors.h"
#include "platform/core/file_replacement.h"
#include "platform/property_lists/preferences_values.h"
#include "platform/system/preferences_folder.h"
#include "preferences/preferences_file.h"
#include "preferences/preferences_keys.h"
#include "preferences/preferences_reading.h"

#include <cerrno>

namespace preferences {

namespace {

using platform::StoredValue;

const QString kLaisse = QStringLiteral(", laissé tel quel");

// A settings value written back in its own form.
QByteArray lignesValeur(const QString& chemin, const QString& cle, const StoredValue& valeur)
{
    switch (valeur.kind) {
    case StoredValue::Kind::Integer:
        return LigneEntier(valeur.integer).toUtf8();
    case StoredValue::Kind::Real:
        return LigneReel(valeur.real).toUtf8();
    case StoredValue::Kind::Boolean:
        return LigneBooleen(valeur.boolean).toUtf8();
    case StoredValue::Kind::String:
        return LigneChaine(valeur.bytes);
    case StoredValue::Kind::Other:
        break;
    }
    if (valeur.bytes.isEmpty())
        throw IOError(chemin + QStringLiteral(": la valeur de ") + cle
                          + QStringLiteral(" ne peut pas être reprise") + kLaisse,
                      EFBIG);
    return "  " + valeur.bytes;
}

Contenu lireContenu(const QString& chemin, const std::optional<QByteArray>& octets, bool reprendreReglages)
{
    Contenu contenu;
    if (!octets || SansContenu(*octets))
        return contenu;
    contenu.vide = false;
    const std::optional<platform::PreferencesValues> valeurs =
        ValeursDuFichier(*octets, reprendreReglages ? std::optional(platform::ValueForm::Stored) : std::nullopt);
    if (!valeurs)
        throw IOError(chemin + QStringLiteral(": n'est pas une liste de propriétés lisible") + kLaisse,
                      EINVAL);
    for (const Cle& cle : kClesReglages) {
        if (const auto trouvee = valeurs->values.constFind(cle.nom); trouvee != valeurs->values.cend())
            contenu.reglages += LigneCle(cle.nom).toUtf8() + lignesValeur(chemin, cle.nom, *trouvee);
    }
    if (const std::optional<ElementsBruts> liste = ElementsAppsMasquees(*octets, valeurs)) {
        QList<QByteArray> elements;
        elements.reserve(liste->elements.size());
        for (const QByteArrayView element : liste->elements)
            elements.append(liste->echappes ? element.toByteArray() : EchapperXmlOctets(element));
        contenu.appsMasquees = std::move(elements);
    }
    return contenu;
}

// The next start must read what is written: within the file's bound, and a
// property list its parser takes.
void verifierDocument(const QString& chemin, const QByteArray& document)
{
    if (document.size() > platform::kMaxPreferencesFileBytes)
        throw IOError(chemin
                          + QStringLiteral(": le fichier dépasserait %1 Mo").arg(platform::kMaxPreferencesFileBytes >> 20)
                          + kLaisse,
                      EFBIG);
    if (!platform::ReadPreferencesValues(document, {}, platform::ValueForm::Stored))
        throw IOError(chemin
                          + QStringLiteral(": le fichier ne serait pas lisible au prochain démarrage (plus de %1 "
                                           "éléments, ou mal formé)")
                                .arg(platform::kMaxPreferencesElements)
                          + kLaisse,
                      EINVAL);
}

} // namespace

void MettreAJourFichier(const QString& chemin, const ComposerDocument& composer, bool reprendreReglages)
{
    platform::UpdateFile(chemin, platform::kMaxPreferencesFileBytes,
                         [&](std::optional<QByteArray> octets) -> std::optional<QByteArray> {
                             Contenu contenu = lireContenu(chemin, octets, reprendreReglages);
                             // A file at the bound is megabytes: held once at a time.
                             octets.reset();
                             const std::optional<QByteArray> document = composer(contenu);
                             contenu = Contenu();
                             if (document)
                                 verifierDocument(chemin, *document);
                             return document;
                         });
}

} // namespace preferences
