#include "launcher/window1.h"

#include <algorithm>
#include <optional>

namespace {

// Calls `unit` with each UTF-16 unit of the path's comparison key: the path
// with each code point replaced by its simple case folding, the very mapping
// by which QString::compare(..., Qt::CaseInsensitive) matches two texts, so
// two paths are equal ignoring case exactly when their keys are equal.
// QString::toCaseFolded is not used, since it may fold one character to
// several; a lone surrogate is kept as it is, as the comparison does.
template <typename Unit>
void foldedUnits(const QString& path, Unit&& unit)
{
    for (qsizetype i = 0; i < path.size(); ++i) {
        char32_t codePoint = path.at(i).unicode();
        if (QChar::isHighSurrogate(codePoint) && i + 1 < path.size() && path.at(i + 1).isLowSurrogate())
            codePoint = QChar::surrogateToUcs4(char16_t(codePoint), path.at(++i).unicode());
        const char32_t folded = QChar::toCaseFolded(codePoint);
        if (QChar::requiresSurrogates(folded)) {
            unit(QChar::highSurrogate(folded));
            unit(QChar::lowSurrogate(folded));
        } else {
            unit(char16_t(folded));
        }
    }
}

QString comparisonKey(const QString& path)
{
    QString key;
    key.reserve(path.size());
    foldedUnits(path, [&key](char16_t unit) { key.append(QChar(unit)); });
    return key;
}

// A hash of the comparison key (FNV-1a), made without building the key.
quint64 comparisonHash(const QString& path)
{
    quint64 hash = 14695981039346656037ull;
    foldedUnits(path, [&hash](char16_t unit) { hash = (hash ^ unit) * 1099511628211ull; });
    return hash;
}

} // namespace

bool Window1::EstAppMasquee(const QString& chemin)
{
    // Hashed once per version of the list rather than compared with every
    // entry: a long list would make the scan cost its length per bundle. The
    // hashes are kept, not the keys: a key per entry of a list of a hundred
    // thousand would be as many strings to make at start. A list changed in
    // any way no longer shares the hashed one's data.
    if (appsMasquees.constData() != appsMasqueesSource.constData() || appsMasquees.size() != appsMasqueesSource.size()) {
        appsMasqueesRepliees.clear();
        appsMasqueesRepliees.reserve(size_t(appsMasquees.size()));
        for (qsizetype i = 0; i < appsMasquees.size(); ++i)
            appsMasqueesRepliees.emplace_back(comparisonHash(appsMasquees.at(i)), i);
        std::sort(appsMasqueesRepliees.begin(), appsMasqueesRepliees.end());
        appsMasqueesSource = appsMasquees;
    }
    const quint64 hash = comparisonHash(chemin);
    std::optional<QString> key;
    for (auto it = std::lower_bound(appsMasqueesRepliees.cbegin(), appsMasqueesRepliees.cend(), std::pair(hash, qsizetype(0)));
         it != appsMasqueesRepliees.cend() && it->first == hash; ++it) {
        if (!key)
            key = comparisonKey(chemin);
        if (comparisonKey(appsMasqueesSource.at(it->second)) == *key)
            return true;
    }
    return false;
}
