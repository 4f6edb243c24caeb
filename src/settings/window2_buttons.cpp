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
        lanceur->mNombreLignes = mLignesInitiales;
        lanceur->mNombreColonnes = mColonnesInitiales;
        lanceur->mTaillePolice = mTailleInitiale;
        lanceur->mCouleurFond = mCouleurInitiale;
        lanceur->mAlphaFond = mAlphaInitial;
        lanceur->mNSSwitch1State = mNSSwitch1Initial;
        // Put back directly, without authentication.
        lanceur->mNSSwitch2State = mNSSwitch2Initial;
        Required(NSSwitch1(), "NSSwitch1").setValue(mNSSwitch1Initial);
        Required(NSSwitch2(), "NSSwitch2").setValue(mNSSwitch2Initial);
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
        // Each selection that changes runs its popup's handler, as the user's would.
        SelectionnerPremiereValeur(Required(PopupMenuLinesNum(), "PopupMenuLinesNum"), 5);
        SelectionnerPremiereValeur(Required(PopupMenuColsNum(), "PopupMenuColsNum"), 7);
        SelectionnerPremiereValeur(Required(PopupMenuTitleSize(), "PopupMenuTitleSize"), 14);
        Required(Slider1(), "Slider1").setValue(0);
        // Painted after this handler, so the swatch shows the colour set below.
        Required(Canvas1(), "Canvas1").update();
        Required(NSSwitch1(), "NSSwitch1").setValue(false);

        Window1* lanceur = Window1::Shared();
        lanceur->mNombreLignes = 5;
        lanceur->mNombreColonnes = 7;
        lanceur->mTaillePolice = 14;
        lanceur->mCouleurFond = Moxel::CouleurDefaut;
        lanceur->mAlphaFond = 0;
        lanceur->mPeriodePopularApps = 30;
        Required(PopupMenuPopularApps(), "PopupMenuPopularApps").setCurrentIndex(1);
        lanceur->mNSSwitch1State = false;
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
