#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The preferences property list shared by the settings writer and the
// hidden-applications writer: its place, its XML lines, and safe reading.
// Each writer replaces the whole file through platform::ReplaceFile and
// carries the other writer's entries over.
namespace preferences {

// The file named after `identifiant` (the fixed identifier when empty) in the
// user's Preferences folder. Raises IOError when that folder cannot be had.
QString CheminFichier(const QString& identifiant);

// Element text: "&", "<" and ">" become entities, so that a path holding them
// keeps the document well-formed. A text without them is unchanged.
QString EchapperXml(const QString& texte);
// The reverse, for the three entities EchapperXml writes.
QString DesechapperXml(const QString& texte);

// The first four lines of the document (XML declaration, document type,
// "<plist ...>", "<dict>"), each with its line end.
QString EnTeteDocument();
QString LigneCle(const QString& cle);       // "  <key>CLE</key>\n"
QString LigneEntier(qint64 valeur);        // "  <integer>N</integer>\n"
QString LigneReel(double valeur);          // "  <real>N</real>\n", shortest exact text
QString LigneBooleen(bool valeur);         // "  <true/>\n" or "  <false/>\n"
QString LigneChaine(const QString& texte); // "  <string>TEXT</string>\n", escaped
// The AppsMasquees key and its array, one escaped string element per path.
QString EntreeAppsMasquees(const QStringList& chemins);

// The hidden-applications array found by a plain text scan (markers matched
// ignoring case), entities turned back into characters. Nothing when the
// text has no AppsMasquees key followed by "<array>" and "</array>".
std::optional<QStringList> TrouverAppsMasquees(const QString& texte);

// The file's text (UTF-8); nothing when there is no file. Raises IOError
// when something is there but cannot be read, is no regular file, or holds
// more than a preferences file ever does (8 MB).
std::optional<QString> LireTexteSiPresent(const QString& chemin);

// "plutil -lint CHEMIN": whether the file parses as a property list.
bool EstListeProprietes(const QString& chemin);

// "defaults read CHEMIN CLE": the tool's standard output when it exits with 0.
std::optional<QString> LireValeurDefaults(const QString& chemin, const QString& cle);

} // namespace preferences
