#include "actions/hidden_path_key.h"

// QString::toCaseFolded is not used, since it may fold one character to
// several; a lone surrogate is kept as it is, as the comparison does.
QString HiddenPathKey(const QString& path)
{
    QString key;
    key.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        char32_t unit = path.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < path.size() && path.at(i + 1).isLowSurrogate())
            unit = QChar::surrogateToUcs4(char16_t(unit), path.at(++i).unicode());
        const char32_t folded = QChar::toCaseFolded(unit);
        if (QChar::requiresSurrogates(folded)) {
            key.append(QChar(QChar::highSurrogate(folded)));
            key.append(QChar(QChar::lowSurrogate(folded)));
        } else {
            key.append(QChar(char16_t(folded)));
        }
    }
    return key;
}
