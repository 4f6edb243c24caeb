#include "actions/hidden_path_key.h"

namespace {

// Calls `unit` with each UTF-16 unit of the path's key. QString::toCaseFolded
// is not used, since it may fold one character to several; a lone surrogate
// is kept as it is, as the comparison does.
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

} // namespace

QString HiddenPathKey(const QString& path)
{
    QString key;
    key.reserve(path.size());
    foldedUnits(path, [&key](char16_t unit) { key.append(QChar(unit)); });
    return key;
}

quint64 HiddenPathHash(const QString& path)
{
    quint64 hash = 14695981039346656037ull;
    foldedUnits(path, [&hash](char16_t unit) { hash = (hash ^ unit) * 1099511628211ull; });
    return hash;
}
