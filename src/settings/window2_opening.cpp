#include "settings/window2.h"

#include "app/moxel.h"
#include "launcher/required.h"
#include "launcher/window1.h"
#include "platform/authentication/local_authentication.h"
#include "platform/system/system_log.h"
#include "widgets/canvas.h"
#include "widgets/switch_control.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

namespace {


void RemplacerLignes(QComboBox& popup, const QStringList& lignes, int selection)
{
    popup.clear();
    popup.addItems(lignes);
    popup.setCurrentIndex(selection);
}

} // namespace

bool Window1::_mnuReglages_Action()
{
    // Not modal: the launcher behind keeps repainting the live preview.
    Window2* reglages = Window2::Shared();
    reglages->show();
    reglages->raise();
    reglages->activateWindow();
    return true;
}

void Window2::Event_Opening()
{
    if (!App().LangFR)
        AppliquerTextesAnglais();

    Window1* lanceur = Window1::Shared();
    // Nothing of the opening below changes the switches or the period: the
    // snapshot is taken whole here.
    mReglagesInitiaux = ReglagesLanceur::Du(*lanceur);

    // The range first, so that a transparency above the design's 100 is not cut.
    QSlider* slider = Slider1();
    slider->setMinimum(0);
    slider->setMaximum(255);
    slider->setValue(int(lanceur->mAlphaFond));
    // Also when the value did not change and so raised no change event.
    LabelTransparence()->setText(QString::number(slider->value()) + QStringLiteral("/255"));

    {
        // The opening's own selections do not reach the launcher one by one;
        // it takes the three sizes once, below.
        const QSignalBlocker quietLines(PopupMenuLinesNum());
        const QSignalBlocker quietColumns(PopupMenuColsNum());
        const QSignalBlocker quietTitle(PopupMenuTitleSize());
        const QSignalBlocker quietPeriod(PopupMenuPopularApps());
        RemplirPopups();
        SelectionnerValeursCourantes();
    }
    Window1::Shared()->AppliquerConfigurationCanvas();

    NSSwitch1()->setValue(Window1::Shared()->mNSSwitch1State);
    NSSwitch2()->setValue(Window1::Shared()->mNSSwitch2State);

    VerifierDisponibiliteAuthentification();

    // Protection that cannot be checked on this machine is off until the program quits.
    SwitchControl* protection = NSSwitch2();
    if (!protection->isEnabled() && protection->value()) {
        protection->setValue(false);
        Window1::Shared()->mNSSwitch2State = false;
        mReglagesInitiaux.protection = false;
    }
}

void Window2::AppliquerTextesAnglais()
{
    Label1()->setText(QStringLiteral("Number of rows"));
    Label2()->setText(QStringLiteral("Number of columns"));
    Label3()->setText(QStringLiteral("Title font size"));
    Label4()->setText(QStringLiteral("Background color"));
    Label5()->setText(QStringLiteral("Background transparency"));
    Label6()->setText(QStringLiteral("Keep Moxel open"));
    Label7()->setText(QStringLiteral("Protected hidden apps"));
    Label8()->setText(QStringLiteral("Analysis period for most used applications (days)"));
    Btn_Cancel()->setText(QStringLiteral("Cancel"));
    Btn_Default()->setText(QStringLiteral("Default"));
}

void Window2::RemplirPopups()
{
    RemplacerLignes(*PopupMenuLinesNum(), {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")}, 0);
    RemplacerLignes(*PopupMenuColsNum(), {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")}, 0);
    RemplacerLignes(*PopupMenuTitleSize(),
                    {QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16")}, 1);
    RemplacerLignes(*PopupMenuPopularApps(), {QStringLiteral("7"), QStringLiteral("30"), QStringLiteral("90")}, 1);
}

void Window2::SelectionnerValeursCourantes()
{
    // The period has no snapshot: the launcher's current value.
    SelectionnerPremiereValeur(*PopupMenuPopularApps(), Window1::Shared()->mPeriodePopularApps);
    SelectionnerPremiereValeur(*PopupMenuLinesNum(), mReglagesInitiaux.nombreLignes);
    SelectionnerPremiereValeur(*PopupMenuColsNum(), mReglagesInitiaux.nombreColonnes);
    SelectionnerPremiereValeur(*PopupMenuTitleSize(), mReglagesInitiaux.taillePolice);
}

void Window2::VerifierDisponibiliteAuthentification()
{
    SwitchControl* protection = NSSwitch2();
    auto& authentification = platform::use<platform::LocalAuthentication>();
    try {
        if (!authentification.available()) {
            protection->setEnabled(false);
        } else {
            std::optional<QString> refus;
            protection->setEnabled(authentification.makeContext()->canEvaluatePolicy(
                platform::kPolicyDeviceOwnerAuthentication, refus));
        }
    } catch (const platform::AuthenticationException&) {
        protection->setEnabled(false);
    }
}

bool SelectionnerPremiereValeur(QComboBox& popup, qint64 valeur)
{
    for (int row = 0; row < popup.count(); ++row) {
        if (popup.itemText(row).toLongLong() == valeur) {
            popup.setCurrentIndex(row);
            return true;
        }
    }
    return false;
}

qint64 Window2::ValeurPopup(const QComboBox& popup)
{
    return popup.currentText().toLongLong();
}

// The grid laid out again on its current page and repainted. The cells are
// sized again for the grid, as at the opening: the last sizing's cells would
// push a taller or wider grid off the screen. Icons smaller than the new
// cells are rendered again, or they would be drawn enlarged and blurred.
void Window1::ReafficherGrille()
{
    InitialiserAffichageAdaptatif();
    RendreIconesAgrandies();
    CalculerDimensionsCanvas();
    AfficherPage(pageActuelle);
    Required(Canvas1(), "Canvas1").update();
}

void Window1::AppliquerConfigurationCanvas()
{
    try {
        mNombreLignes = Window2::ValeurPopup(Required(Window2::Shared()->PopupMenuLinesNum(), "PopupMenuLinesNum"));
        mNombreColonnes = Window2::ValeurPopup(Required(Window2::Shared()->PopupMenuColsNum(), "PopupMenuColsNum"));
        mTaillePolice = Window2::ValeurPopup(Required(Window2::Shared()->PopupMenuTitleSize(), "PopupMenuTitleSize"));
        ReafficherGrille();
    } catch (const std::exception& error) {
        SystemLogWrite(QStringLiteral("ERREUR dans AppliquerConfigurationCanvas: ") + QString::fromUtf8(error.what()));
    }
}
