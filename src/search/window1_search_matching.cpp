#include "launcher/canvas.h"
#include "launcher/window1.h"
#include "platform/errors.h"
#include "platform/system_log.h"

#include <array>
#include <cmath>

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
// character through the table: the search folds every name at each keystroke.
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

// Lower case without a locale, then accents folded.
QString plierPourRecherche(Window1& window, const QString& texte)
{
    return window.SupprimerAccents(texte.toLower());
}

} // namespace

QString Window1::SupprimerAccents(const QString& texte)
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

void Window1::FiltrerEtAfficherRecherche(const QString& texte)
{
    try {
        apps.clear();
        if (texte.trimmed().isEmpty()) {
            mModeRecherche = false;
            AfficherPage(pageActuelle);
            return;
        }
        mModeRecherche = true;

        AppList parCategorie;
        const AppList* source = &toutesLesApps;
        if (mCategorieSelectionnee != -1) {
            for (const AppInfoRef& app : toutesLesApps) {
                if (!app)
                    throw NilObjectError(QStringLiteral("An application record is missing"));
                if (app->categorieApp == mCategorieSelectionnee)
                    parCategorie.push_back(app);
            }
            source = &parCategorie;
        }

        // The needle keeps the blanks around it; only the emptiness test trims.
        const QString aiguille = plierPourRecherche(*this, texte);

        Canvas* canvas = Canvas1();
        if (!canvas)
            throw NilObjectError(QStringLiteral("The canvas does not exist"));
        // The origin comes from the configured grid, whatever the number of matches.
        const qint64 pas = tailleIconePoints + espacementPoints;
        const qint64 gridW = mNombreColonnes * tailleIconePoints + (mNombreColonnes - 1) * espacementPoints;
        qint64 x0 = static_cast<qint64>(std::trunc((canvas->width() - gridW) / 2.0));
        if (x0 < espacementPoints)
            x0 = espacementPoints;
        const qint64 gridH = mNombreLignes * tailleIconePoints + (mNombreLignes - 1) * espacementPoints;
        const qint64 yc = static_cast<qint64>(std::trunc(130 + (canvas->height() - 20 - 130) * RATIO_OR_HAUT));
        qint64 y0 = static_cast<qint64>(std::trunc(yc - gridH / 2.0));
        if (y0 < 130)
            y0 = 130;
        if (y0 < espacementPoints)
            y0 = espacementPoints;

        qint64 colonne = 0;
        qint64 ligne = 0;
        for (const AppInfoRef& app : *source) {
            if (!app)
                throw NilObjectError(QStringLiteral("An application record is missing"));
            // Both sides are lower case already; the platform's comparison ignores case anyway.
            if (!plierPourRecherche(*this, app->nom).contains(aiguille, Qt::CaseInsensitive))
                continue;
            auto copie = std::make_shared<AppInfo>();
            copie->icone = app->icone;
            copie->nom = app->nom;
            copie->chemin = app->chemin;
            copie->typeApp = app->typeApp;
            copie->estSysteme = app->estSysteme;
            copie->categorieApp = app->categorieApp;
            copie->x = x0 + pas * colonne;
            copie->y = y0 + pas * ligne;
            copie->largeur = tailleIconePoints;
            copie->hauteur = tailleIconePoints;
            apps.push_back(std::move(copie));
            // No limit: rows go on below the configured grid.
            if (++colonne >= mNombreColonnes) {
                colonne = 0;
                ++ligne;
            }
        }

        mFocusActif = !apps.empty();
        mIndexFocus = static_cast<qint64>(apps.size()) - 1;
        canvas->update();
    } catch (const std::exception& error) {
        // A MoxelError's what() is its message in UTF-8.
        SystemLogWrite(QStringLiteral("Erreur recherche : ") + QString::fromUtf8(error.what()));
    }
}
