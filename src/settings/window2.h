#pragma once

#include "platform/core/color.h"
#include "settings/launcher_settings.h"

#include <QWidget>

class Canvas;
class ColorPicker;
class SwitchControl;
class QComboBox;
class QFrame;
class QLabel;
class QPainter;
class QPushButton;
class QSlider;

// The settings window: one instance, reached through Shared(); not modal.
// Every change made in it reaches the launcher at once (live preview); OK
// saves, Cancel restores the launcher as it was at the opening.
// Its operations are defined in settings/, but for the protection switch's
// handlers, which belong to the hidden applications (actions/).
class Window2 : public QWidget {
    Q_OBJECT
    friend class TestAccess; // the tests' one way in
public:
    // Builds the window's design and controls; Shared() then shows it and
    // runs its opening.
    Window2();
    ~Window2() override;

    // The open settings window, made and opened on first use.
    static Window2* Shared();
    // The open settings window, or none; never makes one.
    static Window2* SharedIfOpen();

    // ---- Properties: the launcher's settings at the opening -----------------
    // One value, so that Cancel puts back all of it: the rows, columns, title
    // size, colour, transparency and the two switches (mLignesInitiales ...
    // mNSSwitch2Initial). Its period is not put back.
private:
    ReglagesLanceur mReglagesInitiaux;
public:
    bool mIsRestoringValues = false;

    // ---- Construction --------------------------------------------------------
    void _Layout();
    void CreateControls();
    void _CreateControls0();

    // ---- Controls ------------------------------------------------------------
    ColorPicker* ColorPicker1() const;
    QComboBox* PopupMenuTitleSize() const;
    QComboBox* PopupMenuLinesNum() const;
    QComboBox* PopupMenuColsNum() const;
    QPushButton* Btn_Ok() const;
    QPushButton* Btn_Cancel() const;
    QLabel* Label1() const;
    QLabel* Label2() const;
    QLabel* Label3() const;
    QLabel* Label4() const;
    QFrame* Separator1() const;
    SwitchControl* NSSwitch1() const;
    SwitchControl* NSSwitch2() const;
    QFrame* Separator3() const;
    QComboBox* PopupMenuPopularApps() const;
    QLabel* Label8() const;
    Canvas* Canvas1() const;

    // ---- Handlers ------------------------------------------------------------
    void ColorPicker1_ColorSelected(const Color& couleur);
    void PopupMenuTitleSize_SelectionChanged();
    void PopupMenuLinesNum_SelectionChanged();
    void PopupMenuColsNum_SelectionChanged();
    void Btn_Ok_Pressed();
    void Btn_Cancel_Pressed();
    void Slider1_ValueChanged();
    void Btn_Default_Pressed();
    void NSSwitch1_Opening();
    void NSSwitch1_Action();
    void NSSwitch2_Opening();   // actions/
    void NSSwitch2_Action();    // actions/
    void PopupMenuPopularApps_SelectionChanged();
    void Canvas1_Paint(QPainter& g);
    bool Canvas1_MouseDown(qint64 x, qint64 y);
    void Event_Opening();

    // The integer of a popup's selected row.
    static qint64 ValeurPopup(const QComboBox& popup);

private:
    QSlider* Slider1() const;
    QLabel* Label5() const;
    QLabel* LabelTransparence() const;
    QPushButton* Btn_Default() const;
    QFrame* Separator2() const;
    QLabel* Label6() const;
    QLabel* Label7() const;
    bool IsEventImplemented(const QString& eventName) const;
    void SauvegarderConfiguration();

    // Construction helpers (window2_controls.cpp).
    QComboBox* NewPopup(const char* name, int left, int top);
    QPushButton* NewButton(const char* name, int left, const QString& caption);
    QLabel* NewLabel(const char* name, int left, int top, int width, const QString& text);
    QFrame* NewSeparator(const char* name, int left, int top, int width);
    void ApplyTabOrder();

    // Opening helpers (window2_opening.cpp).
    void AppliquerTextesAnglais();
    void RemplirPopups();
    void SelectionnerValeursCourantes();
    void VerifierDisponibiliteAuthentification();

protected:
    // Escape presses Cancel; Return presses OK, the default button.
    void keyPressEvent(QKeyEvent* event) override;
};

// Selects the first row of `popup` whose value equals `valeur`; true when
// one does. Otherwise the selection stays.
bool SelectionnerPremiereValeur(QComboBox& popup, qint64 valeur);
