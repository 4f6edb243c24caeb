#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// Saving the preferences file: each writer applies its own change to what
// the file holds at that moment, under the file-replacement helper's lock,
// and carries over the other writer's entries as they are.
namespace preferences {

// What a save found in the file.
struct Contenu {
    // No file, or one holding nothing but white space: a first save.
    bool vide = true;
    // The settings entries the file holds, key and value lines each, the
    // value in its own type and a text's bytes as they are (UTF-8 or not).
    QByteArray reglages;
    // The hidden-applications array's elements' texts, as they are to be
    // written back: a text file's unchanged, a binary list's strings
    // escaped. Nothing when the file holds no such list.
    std::optional<QList<QByteArray>> appsMasquees;
};

// Replaces the preferences file at `chemin` with the document `composer`
// makes of what the file holds now, or leaves it as it is when `composer`
// answers nothing. Refused, the file left byte for byte as it was: a file
// that is there but cannot be read, or is no property list within its
// bounds (it may hold entries the save could not carry over); and a document
// that the next start could not read, past the file's bound or not parsing.
// Every failure is raised as IOError ("CHEMIN: raison").
// A writer that writes the settings itself takes no settings entries from
// the file (`reprendreReglages` false): Contenu::reglages stays empty.
using ComposerDocument = std::function<std::optional<QByteArray>(const Contenu&)>;
void MettreAJourFichier(const QString& chemin, const ComposerDocument& composer, bool reprendreReglages = true);

} // namespace preferences
