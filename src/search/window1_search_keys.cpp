#include "launcher/window1.h"
#include "platform/core/errors.h"
#include "platform/desktop/workspace.h"
#include "platform/system/system_log.h"
#include "widgets/canvas.h"
#include "widgets/text_field.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// The key text of the keys the launcher acts on (see TextField::keyText).
enum KeyCode : char16_t {
    kHome = 1,
    kEnter = 3,
    kEnd = 4,
    kReturn = 13,
    kEscape = 27,
    kLeft = 28,
    kRight = 29,
    kUp = 30,
    kDown = 31,
};

// Opens the item's bundle with activation, as a click on it does; false when
// there is nothing on disk to open (not an error: the launcher stays as it is).
bool ouvrirSiPresent(const AppInfoRef& app)
{
    if (!app || app->chemin.isEmpty())
        return false;
    const QFileInfo bundle(app->chemin); // aliases followed
    if (!bundle.exists())
        return false;
    platform::use<platform::Workspace>().openWithActivation(bundle.canonicalFilePath());
    return true;
}

} // namespace

bool Window1::TextField1_KeyDown(const QString& key)
{
    // Every key press of the launcher passes here: typed letters leave at once.
    if (key.size() != 1 || key.at(0).unicode() > kDown)
        return false;

    try {
        TextField* field = TextField1();
        if (!field)
            throw NilObjectError(QStringLiteral("The search field does not exist"));

        switch (key.at(0).unicode()) {
        case kEscape:
            // One rung per press: the focus, then the search, then the launcher.
            if (mFocusActif) {
                mFocusActif = false;
                mIndexFocus = -1;
                Canvas1()->update();
            } else if (field->text().trimmed().isEmpty()) {
                FermetureSecurisee();
            } else {
                field->setText(QString());
                mModeRecherche = false;
                mTextRecherche.clear();
                AfficherPage(pageActuelle);
            }
            return true;

        case kReturn:
        case kEnter: {
            const qint64 nombre = static_cast<qint64>(apps.size());
            AppInfoRef cible;
            if (mModeRecherche && nombre == 1)
                cible = apps.front();
            else if (mFocusActif && mIndexFocus >= 0 && mIndexFocus < nombre)
                cible = apps[static_cast<size_t>(mIndexFocus)];
            else if (nombre > 0) {
                mFocusActif = true;
                mIndexFocus = 0;
                Canvas1()->update();
                return true;
            } else {
                return true;
            }
            // `cible` holds the item: emptying the field rebuilds `apps`.
            if (ouvrirSiPresent(cible)) {
                field->setText(QString());
                if (!Window1::Shared()->mNSSwitch1State)
                    FermetureSecurisee();
            }
            return true;
        }

        case kLeft:
            if (mFocusActif)
                DeplacerFocus(-1, 0);
            else if (!mModeRecherche)
                PagePrecedente();
            else
                return false;
            return true;

        case kRight:
            if (mFocusActif)
                DeplacerFocus(1, 0);
            else if (!mModeRecherche)
                PageSuivante();
            else
                return false;
            return true;

        case kUp:
        case kDown:
            if (!mFocusActif)
                return false;
            DeplacerFocus(0, key.at(0).unicode() == kUp ? -1 : 1);
            return true;

        case kHome:
        case kEnd:
            if (mModeRecherche)
                return false;
            if (key.at(0).unicode() == kHome)
                PremierePage();
            else
                DernierePage();
            return true;

        default:
            return false;
        }
    } catch (const std::exception& error) {
        // A MoxelError's what() is its message in UTF-8.
        SystemLogWrite(QStringLiteral("Erreur dans TextField1.KeyDown: ") + QString::fromUtf8(error.what()));
        try {
            FermetureSecurisee();
        } catch (...) {
            QCoreApplication::exit(0);
        }
        return true;
    }
}
