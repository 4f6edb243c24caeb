#include "launcher/window1.h"

#include "launcher/required.h"
#include "platform/core/errors.h"
#include "platform/desktop/presentation.h"
#include "platform/desktop/screen.h"
#include "widgets/canvas.h"

#include <QAction>

void Window1::Event_Opening()
{
    RegisterWithApp();
    ChargerConfiguration();
    InitialiserAffichageAdaptatif();
    // The hidden view's item shows only while Option is held.
    Required(mnuFilterMaskedApps(), "mnuFilterMaskedApps").setVisible(false);
    Required(FilterAllApps(), "FilterAllApps").setChecked(true);
    PlacerSurEcranPrincipal();
    platform::use<platform::Presentation>().setPresentationOptions(
        *this, platform::Presentation::kAutoHideDock | platform::Presentation::kAutoHideMenuBar);
    ConfigurerTextFieldRecherche();
    ChargerBadgeSuppression();
    PositionnerTextFieldRecherche();
    // The scan leaves out every hidden application, so the list comes first.
    ChargerAppsMasquees();
    LoadApplicationsGrid(mNombreLignes, mNombreColonnes);
}

void Window1::PlacerSurEcranPrincipal()
{
    const QRectF frame = platform::use<platform::Screens>().mainScreenFrame();
    move(0, 0);
    // Width, then height: each size change runs the resize handler, so the
    // cells and the canvas match the full-screen window before the scan. A
    // hidden window would get its resize event only once shown.
    const auto resizeTo = [this](int newWidth, int newHeight) {
        resize(newWidth, newHeight);
        if (!isVisible())
            Event_Resized();
    };
    resizeTo(static_cast<int>(frame.width()), height());
    resizeTo(width(), static_cast<int>(frame.height()));
}

void Window1::Event_Resized()
{
    Canvas& canvas = Required(Canvas1(), "Canvas1");
    canvas.resize(width(), canvas.height());
    canvas.resize(canvas.width(), height());
    InitialiserAffichageAdaptatif();
    PositionnerTextFieldRecherche();
}

void Window1::Timer1_Action()
{
    if (mFermetureEnCours)
        return;
    const QList<QRect> screens = platform::use<platform::Screens>().screens();
    if (screens.isEmpty())
        throw NilObjectError(QStringLiteral("There is no screen 0"));
    // The screen's whole size, not the part its own bars leave free.
    Required(Canvas1(), "Canvas1").setGeometry(0, 0, screens.first().width(), screens.first().height());
}
