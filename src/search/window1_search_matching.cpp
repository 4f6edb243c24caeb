#include "launcher/page_grid.h"
#include "launcher/window1.h"
#include "platform/core/errors.h"
#include "platform/system/system_log.h"
#include "text/search_folding.h"
#include "widgets/canvas.h"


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
        const page_grid::Cell cell{tailleIconePoints, espacementPoints};
        const page_grid::Point origine = page_grid::SearchOrigin(canvas->width(), canvas->height(), mNombreLignes,
                                                                 mNombreColonnes, cell, RATIO_OR_HAUT);

        // No limit: rows go on below the configured grid.
        qint64 rang = 0;
        for (const AppInfoRef& app : *source) {
            if (!app)
                throw NilObjectError(QStringLiteral("An application record is missing"));
            // Names are folded once, when their record is made. Both sides are
            // case folded already: a plain search gives what the platform's
            // case-insensitive one gives.
            if (!app->nomPlie.contains(aiguille, Qt::CaseSensitive))
                continue;
            apps.push_back(page_grid::SearchCopy(*app, page_grid::CellCorner(origine, cell, rang++, mNombreColonnes),
                                                 cell.side));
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
