#pragma once

#include "platform/core/file_stamp.h"
#include "platform/property_lists/preferences_values.h"
#include "preferences/preferences_keys.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The preferences file as the loaders find it at start: read once, within
// its bound, and parsed once for every setting and the hidden list.
namespace preferences {

struct Lecture {
    enum class Etat {
        Absente,   // no file, or one holding nothing but white space
        Illisible, // something is there that cannot be read: `erreur` says why
        Lue,
    };
    QString chemin;
    Etat etat = Etat::Absente;
    // Why the file could not be read, or (when read) why it is no property
    // list within its bounds: "CHEMIN: raison". Empty when it was read whole.
    QString erreur;
    // What "defaults read CHEMIN CLE" prints for each settings entry, in the
    // order of kClesReglages, without its line end; nothing where the tool
    // would fail (no such key, no property list, a value too large to print).
    std::array<std::optional<QString>, kClesReglages.size()> reponses;
    // The hidden-applications list as its loader reads it: from a text file
    // by the text scan, from a binary property list through the parser;
    // nothing when the file holds no such list.
    std::optional<QStringList> appsMasquees;
    // Why the list could not be read from a binary file; empty otherwise.
    QString erreurListe;
    // The file's stamp when it was opened; nothing when there was none.
    std::optional<platform::FileStamp> empreinte;
};

// The file's bytes parsed once for the ten settings entries in `forme` (or
// none, when `forme` is nothing) and, from a binary property list, the
// hidden list (a text file's is found by the text scan); nothing when they
// are no property list within the file's bounds.
std::optional<platform::PreferencesValues> ValeursDuFichier(const QByteArray& octets,
                                                            std::optional<platform::ValueForm> forme);

// The hidden list's elements as the file holds them, views into `octets` or
// into `valeurs` (ValeursDuFichier's answer for them): a text file's found by
// the text scan, their entities kept (`echappes`); a binary list's strings
// through the parser, as they are. Nothing when the file holds no such list,
// or is a binary list that does not parse.
struct ElementsBruts {
    QList<QByteArrayView> elements;
    bool echappes = false;
};
std::optional<ElementsBruts> ElementsAppsMasquees(const QByteArray& octets,
                                                  const std::optional<platform::PreferencesValues>& valeurs);

// Reads the file at `chemin`; never raises.
Lecture LirePreferences(const QString& chemin);

// Whether the file is still the one the reading found (or still missing),
// told without opening it; never for something the reading could not open.
bool Inchangee(const Lecture& lecture);

} // namespace preferences
