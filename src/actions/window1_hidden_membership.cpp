#include "launcher/window1.h"

namespace {

// The path with each code point replaced by its simple case folding, the
// very mapping by which QString::compare(..., Qt::CaseInsensitive) matches
// two texts: two paths are equal ignoring case exactly when their keys are
// equal. QString::toCaseFolded is not used, since it may fold one character
// to several; a lone surrogate is kept as it is, as the comparison does.
QString comparisonKey(const QString& path)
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

} // namespace

bool Window1::EstAppMasquee(const QString& chemin)
{
    // Folded once per version of the list rather than compared with every
    // entry: a long list would make the scan cost its length per bundle.
    // A list changed in any way no longer shares the folded one's data.
    if (appsMasquees.constData() != appsMasqueesSource.constData() || appsMasquees.size() != appsMasqueesSource.size()) {
        appsMasqueesRepliees.clear();
        for (const QString& entry : std::as_const(appsMasquees))
            appsMasqueesRepliees.insert(comparisonKey(entry));
        appsMasqueesSource = appsMasquees;
    }
    return appsMasqueesRepliees.contains(comparisonKey(chemin));
}
