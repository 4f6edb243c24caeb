#include "launcher/window1.h"

#include "actions/hidden_path_key.h"
#include "platform/core/errors.h"
#include "platform/system/system_log.h"
#include "preferences/preferences_file.h"
#include "preferences/preferences_keys.h"
#include "preferences/preferences_reading.h"
#include "preferences/preferences_saving.h"

#include <algorithm>
#include <cerrno>
#include <utility>

// The hidden-applications list lives in the preferences file under
// AppsMasquees, always named after the fixed identifier. Another launcher
// may save the file meanwhile: a save applies this launcher's own change to
// the list the file holds at that moment.

namespace {

using namespace preferences;

// What the list gained and lost since it was last loaded or saved. The
// program only appends to the list and removes from it, so what is left of
// the list as saved stands in its order: an entry of it that is not next in
// the list now was removed, and what follows the last one was appended.
struct Changement {
    QStringList ajoutes;
    QStringList retires;
};

Changement changementDepuis(const QStringList& enregistree, const QStringList& actuelle)
{
    Changement changement;
    qsizetype j = 0;
    for (const QString& entree : enregistree) {
        if (j < actuelle.size() && actuelle.at(j) == entree)
            ++j;
        else
            changement.retires.append(entree);
    }
    changement.ajoutes = actuelle.mid(j);
    return changement;
}

// The file's elements with the change applied: each path removed takes the
// last element equal to it ignoring case; each path added is appended,
// unless the file lists it already (another launcher hid it too). Elements
// are read as paths one at a time: a list at the file's bound is megabytes.
QList<QByteArray> appliquer(QList<QByteArray> elements, const Changement& changement)
{
    for (const QString& retire : changement.retires) {
        for (qsizetype i = elements.size() - 1; i >= 0; --i) {
            if (SameHiddenPath(CheminDeElement(elements.at(i)), retire)) {
                elements.removeAt(i);
                break;
            }
        }
    }
    const qsizetype listes = elements.size();
    for (const QString& ajoute : changement.ajoutes) {
        const auto debut = elements.cbegin();
        if (std::none_of(debut, debut + listes,
                         [&](const QByteArray& element) { return SameHiddenPath(CheminDeElement(element), ajoute); }))
            elements.append(EchapperXmlOctets(ajoute.toUtf8()));
    }
    return elements;
}

} // namespace

void Window1::ChargerAppsMasquees()
{
    appsMasquees.clear();
    appsMasqueesEnregistrees.clear();
    std::optional<Lecture> lueAuDemarrage = std::exchange(lecturePreferences, std::nullopt);
    try {
        const QString chemin = CheminFichier(kIdentifiantFixe);
        // The settings loader's reading, when it was of this file and the
        // file has not changed since: the file is read once at start, and
        // one that could not be read (past its bound, say) is not read again
        // only to fail the same way.
        const bool reprise = lueAuDemarrage && lueAuDemarrage->chemin == chemin && Inchangee(*lueAuDemarrage);
        const Lecture lecture = reprise ? std::move(*lueAuDemarrage) : LirePreferences(chemin);
        switch (lecture.etat) {
        case Lecture::Etat::Absente:
            SauvegarderAppsMasquees();
            return;
        case Lecture::Etat::Illisible:
            throw IOError(lecture.erreur, EIO);
        case Lecture::Etat::Lue:
            if (!lecture.erreurListe.isEmpty())
                throw IOError(lecture.erreurListe, EINVAL);
            if (lecture.appsMasquees)
                appsMasquees = *lecture.appsMasquees;
            appsMasqueesEnregistrees = appsMasquees;
            return;
        }
    } catch (const std::exception& error) {
        SystemLogWrite(QStringLiteral("Erreur chargement apps masquées: ") + MessageOf(error));
    }
}

void Window1::SauvegarderAppsMasquees()
{
    try {
        const Changement changement = changementDepuis(appsMasqueesEnregistrees, appsMasquees);
        QList<QByteArray> inchangee; // the file's list, when there was nothing to write
        QByteArray ecrit;            // the document written, shared with the save rather than copied
        // A file that is there but cannot be read, or read back as a property
        // list, is left alone rather than replaced without the settings it
        // may hold; the change stays in memory, and the next save applies it.
        MettreAJourFichier(CheminFichier(kIdentifiantFixe), [&](const Contenu& contenu) -> std::optional<QByteArray> {
            // Composed again when another save replaced the file meanwhile.
            inchangee.clear();
            ecrit.clear();
            QList<QByteArray> elements = appliquer(contenu.appsMasquees.value_or(QList<QByteArray>()), changement);
            // Nothing to change in a file that is there already.
            if (!contenu.vide && changement.ajoutes.isEmpty() && changement.retires.isEmpty()) {
                inchangee = std::move(elements);
                return std::nullopt;
            }
            ecrit = EntreeAppsMasqueesBrute(elements, EnTeteDocument().toUtf8() + contenu.reglages,
                                            "</dict>\n</plist>");
            return ecrit;
        });
        // The list now is the file's, another launcher's entries with it; a
        // list at the file's bound is read back from the document written
        // instead of being held twice while the save checks it.
        const QList<QByteArrayView> elements =
            ecrit.isEmpty() ? QList<QByteArrayView>(inchangee.cbegin(), inchangee.cend())
                            : TrouverAppsMasqueesBrutes(ecrit).value_or(QList<QByteArrayView>());
        const QStringList enregistree = CheminsDeElements(elements);
        appsMasquees = enregistree;
        appsMasqueesEnregistrees = enregistree;
    } catch (const std::exception& error) {
        SystemLogWrite(QStringLiteral("Erreur sauvegarde apps masquées: ") + MessageOf(error));
    }
}

void Window1::SauvegarderAppsMasqueesAvantFermeture()
{
    if (std::exchange(appsMasqueesFermees, true))
        return;
    if (appsMasquees == appsMasqueesEnregistrees)
        return;
    SauvegarderAppsMasquees();
    const Changement perdu = changementDepuis(appsMasqueesEnregistrees, appsMasquees);
    for (const QString& chemin : perdu.ajoutes)
        SystemLogWrite(QStringLiteral("Changement des apps masquées perdu: masquer ") + chemin);
    for (const QString& chemin : perdu.retires)
        SystemLogWrite(QStringLiteral("Changement des apps masquées perdu: démasquer ") + chemin);
}
