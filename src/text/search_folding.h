#pragma once

#include <QString>

// The accented Latin letters of a text folded to plain letters, by the
// search's table of 54 letters; other letters stay as they are.
QString FoldAccents(const QString& texte);

// A name or a search text as the search compares them: in lower case
// without a locale, then with accents folded, then case folded so that a
// case-sensitive search for one folded text in another finds what the
// platform's case-insensitive search finds.
QString PlierPourRecherche(const QString& texte);
