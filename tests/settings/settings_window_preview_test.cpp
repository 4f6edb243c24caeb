/*
 * Checks what opening the settings window does to the launcher, and how each control in the window
 * reaches the launcher live: popup values and their fallbacks, the row lists, the transparency
 * slider and its label, the English texts, the protection switch when authentication cannot be
 * checked, relayout on popup changes, the colour panel, the search field's background and the fit
 * of the cells. Many cases open the window, change something, then press Cancel or OK and check
 * the launcher against mReglagesInitiaux, the values the window recorded when it opened.
 */
#include "settings_window_fixture.h"

#include "widgets/text_field.h"

#include <QScreen>

namespace {

// Launcher values before opening, the texts the popups then show, and the values the launcher
// holds once the window is open.
struct OpeningCase {
    const char* says;
    qint64 rows, columns, title;
    QString rowsShown, columnsShown, titleShown;
    qint64 rowsAfter, columnsAfter, titleAfter;
};

TEST_F(SettingsWindowTest, OpeningShowsTheLauncherValuesAndTheLauncherShowsThePopups)
{
    // In the second case, 10, 20 and 18 match no row, so the window shows 5, 7 and 12 and writes
    // those into the launcher, while mReglagesInitiaux still records 10 and 18.
    const OpeningCase cases[] = {
        {"values the popups hold are kept", 6, 9, 16, "6", "9", "16", 6, 9, 16},
        {"values no row holds fall back to the first selections", 10, 20, 18, "5", "7", "12", 5, 7, 12},
    };
    for (const OpeningCase& c : cases) {
        SCOPED_TRACE(c.says);
        setLauncher({c.rows, c.columns, c.title, Color::rgb(1, 2, 3), 40, false, false, 90});
        Window2& window = open();
        EXPECT_EQ(window.PopupMenuLinesNum()->currentText(), c.rowsShown);
        EXPECT_EQ(window.PopupMenuColsNum()->currentText(), c.columnsShown);
        EXPECT_EQ(window.PopupMenuTitleSize()->currentText(), c.titleShown);
        EXPECT_EQ(window.PopupMenuPopularApps()->currentText(), "90");
        EXPECT_EQ(launcher->mNombreLignes, c.rowsAfter);
        EXPECT_EQ(launcher->mNombreColonnes, c.columnsAfter);
        EXPECT_EQ(launcher->mTaillePolice, c.titleAfter);
        // The grid is laid out again at opening: 6 × 9 = 54 cells in the first case and 5 × 7 = 35
        // in the second, both full pages with 60 apps.
        EXPECT_EQ(TestAccess::apps(*launcher).size(), size_t(c.rowsAfter * c.columnsAfter));
        EXPECT_EQ(TestAccess::mReglagesInitiaux(window).nombreLignes, c.rows);
        EXPECT_EQ(TestAccess::mReglagesInitiaux(window).taillePolice, c.title);
        // Cancel brings back what the launcher held.
        click(window.Btn_Cancel());
        ASSERT_TRUE(settingsWindowGone());
        // Cancel restores even values that no popup row holds, such as 10 rows and 20 columns.
        EXPECT_EQ(launcher->mNombreLignes, c.rows);
        EXPECT_EQ(launcher->mNombreColonnes, c.columns);
        EXPECT_EQ(launcher->mTaillePolice, c.title);
    }
    // Neither opening nor cancelling may log an "ERREUR" line.
    EXPECT_EQ(log.count("ERREUR"), 0);
}

TEST_F(SettingsWindowTest, OpeningPutsThePopupRowsInTheirOrder)
{
    Window2& window = open();
    const auto rows = [](QComboBox* popup) {
        QStringList texts;
        for (int i = 0; i < popup->count(); ++i)
            texts.append(popup->itemText(i));
        return texts;
    };
    EXPECT_EQ(rows(window.PopupMenuLinesNum()), QStringList({"5", "6", "7"}));
    EXPECT_EQ(rows(window.PopupMenuColsNum()), QStringList({"7", "8", "9"}));
    EXPECT_EQ(rows(window.PopupMenuTitleSize()), QStringList({"10", "12", "14", "16"}));
    EXPECT_EQ(rows(window.PopupMenuPopularApps()), QStringList({"7", "30", "90"}));
}

TEST_F(SettingsWindowTest, TheTransparencyLabelShowsTheValueFromTheOpeningOn)
{
    // Covers both ends of the 0 to 255 range and a value between them.
    for (const qint64 alpha : {0, 180, 255}) {
        SCOPED_TRACE(alpha);
        launcher->mAlphaFond = alpha;
        Window2& window = open();
        EXPECT_EQ(window.findChild<QSlider*>(QStringLiteral("Slider1"))->maximum(), 255);
        EXPECT_EQ(window.findChild<QSlider*>(QStringLiteral("Slider1"))->value(), alpha);
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("LabelTransparence"))->text(), QString::number(alpha) + "/255");
        EXPECT_EQ(TestAccess::mReglagesInitiaux(window).alphaFond, alpha);
        // Deleting this window lets the next pass open a new one that reads the new alpha.
        delete &window;
    }
}

TEST_F(SettingsWindowTest, EnglishInterfaceTranslatesAllButTheTitleAndOk)
{
    App().LangFR = false;
    Window2& window = open();
    EXPECT_EQ(window.Label1()->text(), "Number of rows");
    EXPECT_EQ(window.Label2()->text(), "Number of columns");
    EXPECT_EQ(window.Label3()->text(), "Title font size");
    EXPECT_EQ(window.Label4()->text(), "Background color");
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("Label5"))->text(), "Background transparency");
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("Label6"))->text(), "Keep Moxel open");
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("Label7"))->text(), "Protected hidden apps");
    EXPECT_EQ(window.Label8()->text(), "Analysis period for most used applications (days)");
    EXPECT_EQ(window.Btn_Cancel()->text(), "Cancel");
    EXPECT_EQ(window.findChild<QPushButton*>(QStringLiteral("Btn_Default"))->text(), "Default");
    EXPECT_EQ(window.Btn_Ok()->text(), "OK");
    // The window title stays French in English mode.
    EXPECT_EQ(window.windowTitle(), "Réglages");
}

TEST_F(SettingsWindowTest, ProtectionThatCannotBeCheckedIsTurnedOff)
{
    struct Case {
        const char* says;
        bool available, canEvaluate;
        std::optional<QString> failure;
    };
    // Three ways protection cannot be checked: the service is unavailable, the policy is refused,
    // or the check throws.
    const Case cases[] = {
        {"no local authentication", false, true, std::nullopt},
        {"a policy that cannot be evaluated", true, false, std::nullopt},
        {"a native failure", true, true, QString("native failure")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        authentication.isAvailable = c.available;
        authentication.canEvaluate = c.canEvaluate;
        authentication.failWith = c.failure;
        // The protection is on before opening, so turning it off is the window's work.
        launcher->mNSSwitch2State = true;
        Window2& window = open();
        EXPECT_FALSE(window.NSSwitch2()->isEnabled());
        EXPECT_FALSE(window.NSSwitch2()->value());
        EXPECT_FALSE(launcher->mNSSwitch2State);
        click(window.Btn_Cancel());
        ASSERT_TRUE(settingsWindowGone());
        // Cancel does not bring back the protection the window turned off.
        EXPECT_FALSE(launcher->mNSSwitch2State);
    }
}

TEST_F(SettingsWindowTest, SwitchesShowTheLauncherStatesWithoutRunningTheirActions)
{
    launcher->mNSSwitch1State = true;
    launcher->mNSSwitch2State = true;
    Window2& window = open();
    // Protection is only checked here, with canEvaluatePolicy; evaluatePolicy is never called.
    EXPECT_EQ(authentication.askedPolicy, 2);
    EXPECT_TRUE(window.NSSwitch2()->isEnabled());
    EXPECT_TRUE(window.NSSwitch1()->value());
    EXPECT_TRUE(window.NSSwitch2()->value());
    EXPECT_TRUE(TestAccess::mReglagesInitiaux(window).garderOuvert);
    EXPECT_TRUE(TestAccess::mReglagesInitiaux(window).protection);
    EXPECT_EQ(authentication.evaluations, 0) << "no authentication is asked for";
    // Opening sets no pending authentication action on the launcher.
    EXPECT_TRUE(launcher->currentAuthAction.isEmpty());

    // The user's flip of keep-open reaches the launcher at once.
    click(window.NSSwitch1());
    EXPECT_FALSE(window.NSSwitch1()->value());
    EXPECT_FALSE(launcher->mNSSwitch1State);
}

TEST_F(SettingsWindowTest, PopupChangesLayTheLauncherOutAtOnce)
{
    Window2& window = open();
    choose(window.PopupMenuLinesNum(), "5");
    choose(window.PopupMenuColsNum(), "7");
    choose(window.PopupMenuTitleSize(), "10");
    EXPECT_EQ(launcher->mNombreLignes, 5);
    EXPECT_EQ(launcher->mNombreColonnes, 7);
    EXPECT_EQ(launcher->mTaillePolice, 10);
    // 60 apps at 5 × 7 = 35 cells make two pages, and the first page holds 35 apps.
    EXPECT_EQ(TestAccess::nombrePages(*launcher), 2);
    EXPECT_EQ(TestAccess::apps(*launcher).size(), 35u);

    // Another period lays the launcher out again but leaves its period.
    launcher->pageActuelle = 1;
    launcher->mNombreLignes = 1; // shows the popups are read back
    // A period change relays out the launcher from the popups: rows return from 1 to 5, the second
    // page keeps its 60 − 35 = 25 apps, and the launcher's own period stays at 90.
    choose(window.PopupMenuPopularApps(), "7");
    EXPECT_EQ(launcher->mPeriodePopularApps, 90);
    EXPECT_EQ(launcher->mNombreLignes, 5);
    EXPECT_EQ(launcher->pageActuelle, 1);
    EXPECT_EQ(TestAccess::apps(*launcher).size(), 25u);
}

TEST_F(SettingsWindowTest, DuringASearchPopupChangesKeepTheMatchesInPlace)
{
    Window2& window = open();
    // In search mode, apps holds the matches, and a column change must leave that list as it is.
    TestAccess::mModeRecherche(*launcher) = true;
    const AppList matches = TestAccess::apps(*launcher);
    choose(window.PopupMenuColsNum(), "9");
    EXPECT_EQ(launcher->mNombreColonnes, 9);
    EXPECT_EQ(TestAccess::apps(*launcher), matches);
}

TEST_F(SettingsWindowTest, TheSliderSetsTheTransparencyAtEveryValue)
{
    Window2& window = open();
    const qint64 rows = launcher->mNombreLignes;
    // Covers the ends of the range and the values on either side of 100, the design maximum.
    for (const int value : {0, 1, 100, 101, 254, 255}) {
        window.findChild<QSlider*>(QStringLiteral("Slider1"))->setValue(value);
        EXPECT_EQ(launcher->mAlphaFond, value);
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("LabelTransparence"))->text(), QString::number(value) + "/255");
    }
    // PageDown from 255 lands on 235, a page step of 20.
    QTest::keyClick(window.findChild<QSlider*>(QStringLiteral("Slider1")), Qt::Key_PageDown);
    EXPECT_EQ(launcher->mAlphaFond, 235);
    // Moving the slider never touches the grid's settings.
    EXPECT_EQ(launcher->mNombreLignes, rows);
}

TEST_F(SettingsWindowTest, ThePanelsColourReachesTheLauncherWhole)
{
    Window2& window = open();
    click(window.Canvas1());
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(panel()->windowTitle(), "Choisir une couleur de fond:");
    EXPECT_TRUE(panel()->testOption(QColorDialog::ShowAlphaChannel));
    // The panel starts from the launcher's colour, and that is no pick.
    EXPECT_EQ(Color::fromQColor(panel()->currentColor()), Color::rgb(10, 20, 30));
    // Opening the panel on the launcher's colour does not count as a pick, so the launcher's
    // colour is unchanged.
    EXPECT_EQ(launcher->mCouleurFond, Color::rgb(10, 20, 30));

    panel()->setCurrentColor(QColor(200, 100, 50, 128));
    // A pick reaches the launcher at once, with its alpha and without OK; the test expects 127 for
    // the panel's 128.
    EXPECT_EQ(launcher->mCouleurFond, Color::rgb(200, 100, 50, 127));
    // The background keeps the slider's transparency.
    EXPECT_EQ(launcher->mAlphaFond, 120);

    // The swatch paints the whole colour with a grey outline.
    window.Canvas1()->repaint();
    const QImage swatch = window.Canvas1()->grab().toImage();
    // (0, 0) lies on the grey outline, and (40, 11) is the centre of the 80 × 22 swatch.
    EXPECT_EQ(swatch.pixelColor(0, 0), QColor(128, 128, 128));
    // A translucent fill is blended, so it cannot equal the opaque colour.
    EXPECT_NE(swatch.pixelColor(40, 11), QColor(200, 100, 50)); // translucent
    panel()->setCurrentColor(QColor(200, 100, 50));
    window.Canvas1()->repaint();
    EXPECT_EQ(window.Canvas1()->grab().toImage().pixelColor(40, 11), QColor(200, 100, 50));
}

TEST_F(SettingsWindowTest, APanelPickAfterTheWindowHasGoneReachesNothing)
{
    Window2& window = open();
    click(window.Canvas1());
    click(window.Btn_Cancel());
    ASSERT_TRUE(settingsWindowGone());
    EXPECT_TRUE(panel()->isVisible()); // Cancel leaves the panel open
    panel()->setCurrentColor(QColor(1, 1, 1));
    // A pick made after the window has gone leaves the launcher's (10, 20, 30), and no window
    // comes back.
    EXPECT_EQ(launcher->mCouleurFond, Color::rgb(10, 20, 30));
    EXPECT_EQ(Window2::SharedIfOpen(), nullptr);
}

TEST_F(SettingsWindowTest, TheSearchFieldTakesEachNewBackgroundColourAtOnce)
{
    TestAccess::ConfigurerTextFieldRecherche(*launcher);
    // The search field is configured and placed before its pixels are sampled.
    TestAccess::PositionnerTextFieldRecherche(*launcher);
    // In the field (595 to 845), clear of its text and within the test
    // screen's 800 points.
    const QPoint inTheField(780, 62);
    ASSERT_TRUE(launcher->TextField1()->geometry().contains(inTheField));
    // What the window system shows there, once the repaints asked for have run.
    const auto shows = [this, inTheField](const QColor& colour) {
        // Repaints arrive asynchronously, so the screen grab is polled for up to 2000 ms before
        // the test gives up.
        return QTest::qWaitFor(
            [&] { return launcher->screen()->grabWindow(launcher->winId()).toImage().pixelColor(inTheField) == colour; },
            2000);
    };
    ASSERT_TRUE(shows(QColor(10, 20, 30)));

    Window2& window = open();
    const struct {
        const char* change;
        std::function<void()> make;
        QColor shown;
    } steps[] = {
        {"a colour picked in the panel", [&window] { window.ColorPicker1_ColorSelected(Color::rgb(200, 30, 40)); },
         QColor(200, 30, 40)},
        {"Default", [&window] { click(window.findChild<QPushButton*>(QStringLiteral("Btn_Default"))); }, QColor(75, 175, 247)},
        {"Cancel", [&window] { click(window.Btn_Cancel()); }, QColor(10, 20, 30)},
    };
    // The steps run in order: Default brings Moxel::CouleurDefaut from SetUp, and the final Cancel
    // restores the fixture's (10, 20, 30).
    for (const auto& step : steps) {
        step.make();
        EXPECT_TRUE(shows(step.shown)) << step.change;
    }
}

TEST_F(SettingsWindowTest, MoreRowsOrColumnsAreSizedToFitTheScreen)
{
    // 60 applications fill a first page of 7 x 7 or 5 x 9 cells; cells of 95
    // points, right for 5 x 7 on 1440 x 900, would push those grids off it.
    const auto lastCellFits = [this] {
        const AppInfo& last = *TestAccess::apps(*launcher).back();
        // The last cell must end within 1400 points across and 850 down.
        return last.x + last.largeur <= 1440 - 40 && last.y + last.hauteur <= 900 - 50;
    };
    const struct {
        const char* grid;
        // A pointer to a member function, so one loop drives either the rows popup or the columns
        // popup.
        QComboBox* (Window2::*popup)() const;
        const char* value;
        size_t cells;
    } rows[] = {
        {"7 rows", &Window2::PopupMenuLinesNum, "7", 49},
        {"9 columns", &Window2::PopupMenuColsNum, "9", 45},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.grid);
        setLauncher({5, 7, 12, Color::rgb(10, 20, 30), 120, false, false, 90});
        // Sets the cells back to 95 points for 5 × 7 before each pass, as the assert checks.
        launcher->InitialiserAffichageAdaptatif();
        ASSERT_EQ(TestAccess::tailleIconePoints(*launcher), 95);
        Window2* window = &open();
        choose((window->*row.popup)(), row.value);
        ASSERT_EQ(TestAccess::apps(*launcher).size(), row.cells);
        EXPECT_TRUE(lastCellFits()) << "in the live preview";
        click(window->Btn_Ok());
        ASSERT_TRUE(settingsWindowGone());
        EXPECT_TRUE(lastCellFits()) << "after OK";

        // Cancel goes back to a grid that fits too: 5 x 7, shown while the
        // window was open, sized its cells to 95 again.
        window = &open();
        // Picks the row that brings the grid back to 5 × 7: 5 rows in the first pass, 7 columns in
        // the second.
        choose((window->*row.popup)(), row.value == QLatin1String("7") ? "5" : "7");
        EXPECT_EQ(TestAccess::tailleIconePoints(*launcher), 95);
        click(window->Btn_Cancel());
        ASSERT_TRUE(settingsWindowGone());
        EXPECT_TRUE(lastCellFits()) << "after Cancel";
    }
}

TEST_F(SettingsWindowTest, AppliquerConfigurationCanvasLogsItsErrorsAndKeepsWhatItSet)
{
    Window2& window = open();
    choose(window.PopupMenuLinesNum(), "7");
    window.PopupMenuTitleSize()->setObjectName("Gone");
    // The launcher's lookup of PopupMenuTitleSize now finds a QLabel, so
    // AppliquerConfigurationCanvas fails partway through.
    window.Label3()->setObjectName("PopupMenuTitleSize");
    launcher->AppliquerConfigurationCanvas();
    EXPECT_TRUE(log.contains("ERREUR dans AppliquerConfigurationCanvas: PopupMenuTitleSize"));
    // The error is logged with the control's name, and the 7 rows set before the failure are kept.
    EXPECT_EQ(launcher->mNombreLignes, 7);
}

} // namespace
