#include "settings/window2.h"

#include "app/moxel.h"
#include "launcher/required.h"
#include "launcher/window1.h"
#include "platform/desktop/colour_panel.h"
#include "platform/desktop/message_dialogs.h"
#include "platform/system/system_log.h"
#include "settings/configuration_writer.h"
#include "widgets/canvas.h"
#include "widgets/switch_control.h"

#include <QComboBox>
#include <QSlider>

namespace {

QString MessageDe(const std::exception& error)
{
    // A MoxelError's what() is its message in UTF-8.
    return QString::fromUtf8(error.what());
}

void MessageBox(const QString& francais, const QString& anglais, const std::exception& error)
{
    platform::use<platform::MessageDialogs>().messageBox((App().LangFR ? francais : anglais) + MessageDe(error));
}

} // namespace

void Window2::Btn_Ok_Pressed()
{
    try {
        platform::use<platform::ColourPanel>().close();
        Window1::Shared()->AppliquerConfigurationCanvas();
        Window1::Shared()->mPeriodePopularApps = ValeurPopup(Required(PopupMenuPopularApps(), "PopupMenuPopularApps"));
        Window1::Shared()->mNSSwitch1State = Required(NSSwitch1(), "NSSwitch1").value();
        Window1::Shared()->mNSSwitch2State = Required(NSSwitch2(), "NSSwitch2").value();
        SauvegarderConfiguration();
        close();
    } catch (const std::exception& error) {
        MessageBox(QStringLiteral("Erreur lors de la sauvegarde : "), QStringLiteral("Error saving: "), error);
    }
}

void Window2::Btn_Cancel_Pressed()
{
    try {
        mIsRestoringValues = true;
        Window1* lanceur = Window1::Shared();
        // The period has no snapshot: it stays as it is. The protection is
        // put back directly, without authentication.
        ReglagesLanceur retour = mReglagesInitiaux;
        retour.periodePopularApps = lanceur->mPeriodePopularApps;
        retour.AppliquerA(*lanceur);
        Required(NSSwitch1(), "NSSwitch1").setValue(retour.garderOuvert);
        Required(NSSwitch2(), "NSSwitch2").setValue(retour.protection);
        mIsRestoringValues = false;
        lanceur->ReafficherGrille();
        close();
    } catch (const std::exception& error) {
        mIsRestoringValues = false;
        SystemLogWrite(QStringLiteral("ERREUR lors de l'annulation: ") + MessageDe(error));
        MessageBox(QStringLiteral("Erreur lors de l'annulation : "), QStringLiteral("Error while cancelling: "), error);
        close();
    }
}

void Window2::Btn_Default_Pressed()
{
    try {
        SystemLogWrite(QStringLiteral("=== REMISE À ZÉRO - Valeurs par défaut ==="));
        ReglagesLanceur defaut = ReglagesLanceur::ParDefaut();
        // Each selection that changes runs its popup's handler, as the user's would.
        SelectionnerPremiereValeur(Required(PopupMenuLinesNum(), "PopupMenuLinesNum"), defaut.nombreLignes);
        SelectionnerPremiereValeur(Required(PopupMenuColsNum(), "PopupMenuColsNum"), defaut.nombreColonnes);
        SelectionnerPremiereValeur(Required(PopupMenuTitleSize(), "PopupMenuTitleSize"), defaut.taillePolice);
        Required(Slider1(), "Slider1").setValue(int(defaut.alphaFond));
        // Painted after this handler, so the swatch shows the colour set below.
        Required(Canvas1(), "Canvas1").update();
        Required(NSSwitch1(), "NSSwitch1").setValue(defaut.garderOuvert);

        Window1* lanceur = Window1::Shared();
        // The protection has no default: it stays as it is.
        defaut.protection = lanceur->mNSSwitch2State;
        defaut.AppliquerA(*lanceur);
        SelectionnerPremiereValeur(Required(PopupMenuPopularApps(), "PopupMenuPopularApps"), defaut.periodePopularApps);
        lanceur->ReafficherGrille();
    } catch (const std::exception& error) {
        SystemLogWrite(QStringLiteral("ERREUR lors de la remise à zéro: ") + MessageDe(error));
        MessageBox(QStringLiteral("Erreur lors de la remise aux valeurs par défaut : "),
                   QStringLiteral("Failed to reset to default values: "), error);
    }
}

void Window2::SauvegarderConfiguration()
{
    Window1* lanceur = Window1::Shared();
    EcrireConfiguration(ReglagesLanceur::Du(*lanceur), lanceur->GetBundleIdentifier());
}
