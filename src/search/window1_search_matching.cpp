#include "launcher/window1.h"
#include "platform/core/errors.h"
#include "platform/system/system_log.h"
#include "text/search_folding.h"
#include "widgets/canvas.h"

#include <cmath>

QString Window1::SupprimerAccents(const QString& texte)
{
    return FoldAccents(texte);
}

void Window1::FiltrerEtAfficherRecherche(const QString& texte)
{
    try {
        const CanvasShown avant = CanvasShownNow();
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
        const QString aiguille = PlierPourRecherche(texte);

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
            // Names are folded once, when their record is made. Both sides are
            // case folded already: a plain search gives what the platform's
            // case-insensitive one gives.
            if (!app->nomPlie.contains(aiguille, Qt::CaseSensitive))
                continue;
            auto copie = std::make_shared<AppInfo>();
            copie->icone = app->icone;
            copie->nom = app->nom;
            copie->nomPlie = app->nomPlie;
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
        // A keystroke changes a few cells, often none: only they are repainted.
        UpdateCanvasSince(avant);
    } catch (const std::exception& error) {
        // A MoxelError's what() is its message in UTF-8.
        SystemLogWrite(QStringLiteral("Erreur recherche : ") + QString::fromUtf8(error.what()));
    }
}
