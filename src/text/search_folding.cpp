#include "text/search_folding.h"

#include <array>

namespace {


struct AccentPair {
    char16_t accented;
    char16_t plain;
};

// The folding table, in the order it is applied.
constexpr std::array<AccentPair, 54> kAccentPairs{{
    {u'à', u'a'}, {u'á', u'a'}, {u'â', u'a'}, {u'ã', u'a'}, {u'ä', u'a'}, {u'å', u'a'},
    {u'À', u'A'}, {u'Á', u'A'}, {u'Â', u'A'}, {u'Ã', u'A'}, {u'Ä', u'A'}, {u'Å', u'A'},
    {u'è', u'e'}, {u'é', u'e'}, {u'ê', u'e'}, {u'ë', u'e'},
    {u'È', u'E'}, {u'É', u'E'}, {u'Ê', u'E'}, {u'Ë', u'E'},
    {u'ì', u'i'}, {u'í', u'i'}, {u'î', u'i'}, {u'ï', u'i'},
    {u'Ì', u'I'}, {u'Í', u'I'}, {u'Î', u'I'}, {u'Ï', u'I'},
    {u'ò', u'o'}, {u'ó', u'o'}, {u'ô', u'o'}, {u'õ', u'o'}, {u'ö', u'o'},
    {u'Ò', u'O'}, {u'Ó', u'O'}, {u'Ô', u'O'}, {u'Õ', u'O'}, {u'Ö', u'O'},
    {u'ù', u'u'}, {u'ú', u'u'}, {u'û', u'u'}, {u'ü', u'u'},
    {u'Ù', u'U'}, {u'Ú', u'U'}, {u'Û', u'U'}, {u'Ü', u'U'},
    {u'ý', u'y'}, {u'ÿ', u'y'},
    {u'Ý', u'Y'}, {u'Ÿ', u'Y'},
    {u'ñ', u'n'},
    {u'Ñ', u'N'},
    {u'ç', u'c'},
    {u'Ç', u'C'},
}};

// Every replacement yields a plain ASCII letter that no later pair replaces,
// so applying the pairs one after the other equals one pass that maps each
// character through the table.
struct AccentMap {
    static constexpr char16_t kFirst = 0x00C0;
    static constexpr char16_t kLast = 0x00FF;
    static constexpr char16_t kYDiaeresis = 0x0178;
    std::array<char16_t, kLast - kFirst + 1> plainOf{};
    char16_t plainOfYDiaeresis = 0;

    constexpr AccentMap()
    {
        for (const AccentPair& pair : kAccentPairs) {
            if (pair.accented == kYDiaeresis)
                plainOfYDiaeresis = pair.plain;
            else
                plainOf[pair.accented - kFirst] = pair.plain;
        }
    }

    // The plain letter for c, or 0 when c is not in the table.
    constexpr char16_t fold(char16_t c) const
    {
        if (c >= kFirst && c <= kLast)
            return plainOf[c - kFirst];
        return c == kYDiaeresis ? plainOfYDiaeresis : 0;
    }
};

constexpr AccentMap kAccentMap;

} // namespace

QString FoldAccents(const QString& texte)
{
    const char16_t* begin = reinterpret_cast<const char16_t*>(texte.constData());
    const qsizetype size = texte.size();
    qsizetype first = 0;
    while (first < size && kAccentMap.fold(begin[first]) == 0)
        ++first;
    if (first == size)
        return texte; // nothing to fold: share the text, no copy

    QString plie = texte;
    char16_t* out = reinterpret_cast<char16_t*>(plie.data());
    for (qsizetype i = first; i < size; ++i) {
        if (const char16_t plain = kAccentMap.fold(out[i]))
            out[i] = plain;
    }
    return plie;
}

QString PlierPourRecherche(const QString& texte)
{
    QString plie = FoldAccents(texte.toLower());
    // Case folded unit by unit, as the platform's case-insensitive comparison
    // folds each character: two folded texts then compare as plain text.
    // Lower case folds to itself but for a few letters (ſ, ς, ϐ, Cherokee...);
    // a surrogate folds to itself here as there.
    char16_t* unit = reinterpret_cast<char16_t*>(plie.data());
    for (qsizetype i = 0; i < plie.size(); ++i)
        unit[i] = char16_t(QChar::toCaseFolded(char32_t(unit[i])));
    return plie;
}
