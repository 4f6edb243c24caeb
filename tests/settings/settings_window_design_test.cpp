/*
 * Checks the settings window as it is built from its design, before it is ever opened: the named
 * children in creation order with their exact class, geometry and text, then the window's title,
 * size and title-bar buttons, the empty popups and the slider's first range. The later tests check
 * that a typed accessor rejects a control of the wrong class, that Tab follows the design order,
 * and how the one shared window is reused, closed and built again. Windows come either from the
 * launcher's settings action or from the fixture's open(). The tests that close a window confirm
 * that it is gone by flushing deferred deletions.
 */
#include "settings_window_fixture.h"

#include "widgets/color_picker.h"

#include <QFrame>

namespace {

// One expected control. The geometry is compared only when the control is a QWidget, and an empty
// text stands for a control whose class textOf does not read.
struct ControlDesign {
    const char* name;
    const char* kind;
    QRect geometry;
    QString text;
};

// Reads the text of labels and push buttons only. Every other class gives an empty string, so rows
// for popups, sliders, separators and switches expect {}.
QString textOf(QObject* control)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<QPushButton*>(control))
        return button->text();
    return QString();
}

TEST_F(SettingsWindowTest, ControlsComeInTheirOrderWithTheirDesign)
{
    Window2 window; // built, not opened
    // The rows follow creation order, not screen or tab order. For example, PopupMenuTitleSize at
    // y 104 is listed before PopupMenuLinesNum at y 20.
    const QList<ControlDesign> design{
        {"ColorPicker1", "ColorPicker", {}, {}},
        {"PopupMenuTitleSize", "QComboBox", {352, 104, 80, 20}, {}},
        {"PopupMenuLinesNum", "QComboBox", {352, 20, 80, 20}, {}},
        {"PopupMenuColsNum", "QComboBox", {352, 61, 80, 20}, {}},
        {"Btn_Ok", "QPushButton", {312, 440, 120, 20}, "OK"},
        {"Btn_Cancel", "QPushButton", {180, 440, 120, 20}, "Annuler"},
        {"Label1", "QLabel", {43, 20, 290, 20}, "Nombre de lignes"},
        {"Label2", "QLabel", {43, 61, 273, 20}, "Nombre de colonnes"},
        {"Label3", "QLabel", {43, 104, 297, 20}, "Taille de la police des titres"},
        {"Label4", "QLabel", {43, 152, 297, 20}, "Couleur du fond"},
        {"Separator1", "QFrame", {20, 241, 428, 20}, {}},
        {"Slider1", "QSlider", {298, 199, 134, 30}, {}},
        {"Label5", "QLabel", {43, 199, 243, 20}, "Transparence du fond"},
        {"LabelTransparence", "QLabel", {206, 199, 62, 20}, "0/255"},
        {"Btn_Default", "QPushButton", {43, 440, 120, 20}, "Défaut"},
        {"NSSwitch1", "SwitchControl", {390, 334, 42, 25}, {}},
        {"NSSwitch2", "SwitchControl", {390, 371, 42, 25}, {}},
        {"Separator2", "QFrame", {27, 408, 405, 20}, {}},
        {"Label6", "QLabel", {43, 339, 257, 20}, "Maintenir Moxel ouvert"},
        {"Label7", "QLabel", {43, 376, 257, 20}, "Protection des applications masquées"},
        {"Separator3", "QFrame", {20, 302, 428, 20}, {}},
        {"PopupMenuPopularApps", "QComboBox", {352, 273, 80, 20}, {}},
        {"Label8", "QLabel", {43, 265, 297, 36}, "Période d'analyse des apps populaires (jours)"},
        {"Canvas1", "Canvas", {352, 152, 80, 22}, {}},
    };
    QObjectList created = window.children();
    // Children with no name or with Qt's internal "qt_" prefix are dropped, so only designed
    // controls take part in the index-by-index match.
    created.removeIf([](QObject* o) { return o->objectName().isEmpty() || o->objectName().startsWith("qt_"); });
    // ASSERT rather than EXPECT, so a count mismatch ends the test before created[i] is read past
    // its end.
    ASSERT_EQ(created.size(), design.size());
    for (qsizetype i = 0; i < design.size(); ++i) {
        // Every failure in this pass is tagged with the expected control's name.
        SCOPED_TRACE(design[i].name);
        EXPECT_EQ(created[i]->objectName(), QString::fromLatin1(design[i].name));
        // className is the exact runtime class, so a subclass of the expected kind fails here,
        // unlike with qobject_cast.
        EXPECT_STREQ(created[i]->metaObject()->className(), design[i].kind);
        if (auto* widget = qobject_cast<QWidget*>(created[i]))
            EXPECT_EQ(widget->geometry(), design[i].geometry);
        EXPECT_EQ(textOf(created[i]), design[i].text);
    }
    EXPECT_EQ(window.windowTitle(), "Réglages");
    EXPECT_EQ(window.size(), QSize(468, 480));
    // The AND is zero only when neither the minimise hint nor the maximise hint is set.
    EXPECT_FALSE(window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    // Until the opening, the popups are empty and the slider runs to 100.
    for (QComboBox* popup : {window.PopupMenuLinesNum(), window.PopupMenuColsNum(), window.PopupMenuTitleSize(),
                             window.PopupMenuPopularApps()}) {
        EXPECT_EQ(popup->count(), 0);
        EXPECT_EQ(popup->currentIndex(), -1);
    }
    // The design maximum of 100 holds only until opening; an opened window shows 255.
    EXPECT_EQ(window.findChild<QSlider*>(QStringLiteral("Slider1"))->maximum(), 100);
    EXPECT_EQ(window.findChild<QSlider*>(QStringLiteral("Slider1"))->value(), 0);
    EXPECT_TRUE(window.ColorPicker1()->AllowAlpha);
    EXPECT_EQ(window.Canvas1()->focusPolicy(), Qt::NoFocus);
}

TEST_F(SettingsWindowTest, AnAccessorOfTheWrongKindRaisesATypeError)
{
    Window2 window;
    // With Btn_Ok renamed and a QLabel given its name, the lookup by name finds a label, and the
    // accessor must throw IllegalCastError rather than hand it back as a button.
    window.Btn_Ok()->setObjectName("Btn_Gone");
    window.Label1()->setObjectName("Btn_Ok");
    EXPECT_THROW(window.Btn_Ok(), IllegalCastError);
}

TEST_F(SettingsWindowTest, TabGoesInTheDesignOrder)
{
    Window2 window;
    QStringList order;
    QWidget* w = window.PopupMenuTitleSize();
    // Takes ten focus stops starting at PopupMenuTitleSize. The inner loop skips widgets with
    // NoFocus and unnamed or "qt_" widgets, so Canvas1, labels and separators never appear in the
    // order.
    for (int i = 0; i < 10; ++i, w = w->nextInFocusChain()) {
        while (w->focusPolicy() == Qt::NoFocus || w->objectName().isEmpty() || w->objectName().startsWith("qt_"))
            w = w->nextInFocusChain();
        order.append(w->objectName());
    }
    EXPECT_EQ(order, QStringList({"PopupMenuTitleSize", "PopupMenuLinesNum", "PopupMenuColsNum", "Btn_Ok",
                                  "Btn_Cancel", "Slider1", "Btn_Default", "NSSwitch1", "NSSwitch2",
                                  "PopupMenuPopularApps"}));
}

TEST_F(SettingsWindowTest, OneWindowAtATimeAndANewOneAfterClosing)
{
    // The launcher's settings action opens the shared window, which SharedIfOpen returns only
    // while it is open.
    EXPECT_TRUE(launcher->_mnuReglages_Action());
    Window2* first = Window2::SharedIfOpen();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    choose(first->PopupMenuLinesNum(), "7");

    // Settings again: the same window, with the user's unsaved choice.
    EXPECT_TRUE(launcher->_mnuReglages_Action());
    // A second settings action brings back the same object, not a new window, so the unsaved "7"
    // is still selected.
    EXPECT_EQ(Window2::SharedIfOpen(), first);
    EXPECT_EQ(first->PopupMenuLinesNum()->currentText(), "7");

    click(first->Btn_Cancel());
    // settingsWindowGone runs the pending deferred deletions before it checks, so a window closed
    // with deleteLater is really destroyed.
    ASSERT_TRUE(settingsWindowGone());
    // The launcher is changed between the two windows to show that the new window takes its
    // initial settings from the launcher when it opens.
    launcher->mNombreLignes = 5;
    Window2& second = open();
    EXPECT_EQ(TestAccess::mReglagesInitiaux(second).nombreLignes, 5);
    EXPECT_EQ(second.PopupMenuLinesNum()->currentText(), "5");
}

TEST_F(SettingsWindowTest, ClosingByTheTitleBarNeitherSavesNorRestores)
{
    Window2& window = open();
    choose(window.PopupMenuColsNum(), "9");
    window.findChild<QSlider*>(QStringLiteral("Slider1"))->setValue(77);
    // Closing by the title bar leaves the live-previewed 9 columns and alpha 77 in the launcher
    // and writes no preferences file.
    window.close();
    ASSERT_TRUE(settingsWindowGone());
    EXPECT_EQ(launcher->mNombreColonnes, 9);
    EXPECT_EQ(launcher->mAlphaFond, 77);
    EXPECT_FALSE(QFile::exists(preferences.file()));
}

TEST_F(SettingsWindowTest, EscapePressesCancel)
{
    Window2& window = open();
    choose(window.PopupMenuLinesNum(), "5");
    // Escape acts as Cancel: the previewed 5 rows are undone, and the launcher goes back to the 6
    // rows the fixture set.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(settingsWindowGone());
    EXPECT_EQ(launcher->mNombreLignes, 6);
}

} // namespace
