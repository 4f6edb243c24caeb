#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The preferences property list shared by the settings writer and the
// hidden-applications writer: its place, its XML lines, and the text scan of
// its hidden list. Reading it is preferences_reading.h's, saving it
// preferences_saving.h's.
namespace preferences {

// The file named after `identifiant` (the fixed identifier when empty) in the
// user's Preferences folder. Raises IOError when that folder cannot be had.
QString CheminFichier(const QString& identifiant);

// Element text: "&", "<" and ">" become entities, so that a path holding them
// keeps the document well-formed. The bytes need not be UTF-8: every other
// byte is kept, and a text without the three is unchanged.
QByteArray EchapperXmlOctets(QByteArrayView octets);
// The reverse, for the three entities EchapperXmlOctets writes.
QString DesechapperXml(const QString& texte);

// The first four lines of the document (XML declaration, document type,
// "<plist ...>", "<dict>"), each with its line end.
QString EnTeteDocument();
QString LigneCle(const QString& cle);       // "  <key>CLE</key>\n"
QString LigneEntier(qint64 valeur);        // "  <integer>N</integer>\n"
QString LigneReel(double valeur);          // "  <real>N</real>\n", shortest exact text
QString LigneBooleen(bool valeur);         // "  <true/>\n" or "  <false/>\n"
// "  <string>TEXT</string>\n", the bytes escaped, UTF-8 or not.
QByteArray LigneChaine(QByteArrayView octets);
// The AppsMasquees key and its array, from the elements' texts as they are to
// be written, unchanged, between `avant` and `apres`: a whole document, built
// in one buffer of its size (a list at the file's bound is megabytes).
QByteArray EntreeAppsMasqueesBrute(const QList<QByteArray>& elements, QByteArrayView avant = {},
                                   QByteArrayView apres = {});

// The texts of the hidden-applications array's string elements, as the file
// holds them (entities and any byte that is not UTF-8 kept), found by a plain
// text scan with its markers matched ignoring case: views into `texte`.
// Nothing when the text has no AppsMasquees key followed by "<array>" and
// "</array>".
std::optional<QList<QByteArrayView>> TrouverAppsMasqueesBrutes(QByteArrayView texte);
// An element's text as a path: UTF-8, the three entities turned back into
// characters.
QString CheminDeElement(QByteArrayView element);
QStringList CheminsDeElements(const QList<QByteArrayView>& elements);

// Whether a file's bytes hold nothing but white space: such a file has
// nothing to lose, and counts as missing.
bool SansContenu(QByteArrayView octets);

} // namespace preferences
