#include "settings_window_fixture.h"

namespace {

// The value line that follows a key in the settings document.
QString valueAfter(const QByteArray& document, const QString& key)
{
    const QStringList lines = QString::fromUtf8(document).split('\n');
    const qsizetype at = lines.indexOf("  <key>" + key + "</key>");
    return at >= 0 && at + 1 < lines.size() ? lines[at + 1].trimmed() : QString();
}

// The value lines that follow the given keys, in that order.
QStringList valuesAfter(const QByteArray& document, const QStringList& keys)
{
    QStringList values;
    for (const QString& key : keys)
        values.append(valueAfter(document, key));
    return values;
}

TEST_F(SettingsWindowTest, OkAppliesTheWindowSavesAndCloses)
{
    Window2& window = open();
    click(window.Canvas1());
    panel()->setCurrentColor(QColor(255, 0, 255));
    choose(window.PopupMenuPopularApps(), "7");
    EXPECT_EQ(launcher->mPeriodePopularApps, 90);
    choose(window.PopupMenuLinesNum(), "7");
    window.findChild<QSlider*>(QStringLiteral("Slider1"))->setValue(33);
    click(window.NSSwitch1());
    window.NSSwitch2()->setValue(true); // as a pending authentication leaves it

    click(window.Btn_Ok());
    EXPECT_FALSE(panel()->isVisible());
    ASSERT_TRUE(settingsWindowGone());
    EXPECT_EQ(launcherSettings(), (ReglagesLanceur{7, 8, 16, Color::rgb(255, 0, 255), 33, true, true, 7}));
    EXPECT_EQ(valuesAfter(preferences.read(), {"NombreLignes", "CouleurFondRouge", "CouleurFondVert", "CouleurFondAlpha",
                                               "PeriodePopularApps", "NSSwitch1State", "NSSwitch2State"}),
              QStringList({"<integer>7</integer>", "<real>1</real>", "<real>0</real>", "<integer>33</integer>",
                           "<integer>7</integer>", "<true/>", "<true/>"}));
    EXPECT_TRUE(log.contains("Configuration sauvegardée dans : " + preferences.file()));
    EXPECT_TRUE(dialogs.boxes.isEmpty());
}

TEST_F(SettingsWindowTest, OkStoresAndSavesEachSwitchFromItsOwnControl)
{
    const struct {
        const char* reads;
        bool keepOpen;
        bool protection;
    } rows[] = {
        {"kept open, the hidden view left unguarded", true, false},
        {"the hidden view guarded, the launcher left to close", false, true},
    };
    for (const auto& row : rows) {
        setLauncher({6, 8, 16, Color::rgb(10, 20, 30), 120, false, false, 90});
        Window2& window = open();
        if (row.keepOpen)
            click(window.NSSwitch1());
        window.NSSwitch2()->setValue(row.protection); // as a pending authentication leaves it

        click(window.Btn_Ok());
        ASSERT_TRUE(settingsWindowGone()) << row.reads;
        EXPECT_EQ(launcher->mNSSwitch1State, row.keepOpen) << row.reads;
        EXPECT_EQ(launcher->mNSSwitch2State, row.protection) << row.reads;
        const auto saved = [](bool on) { return QString::fromLatin1(on ? "<true/>" : "<false/>"); };
        EXPECT_EQ(valuesAfter(preferences.read(), {"NSSwitch1State", "NSSwitch2State"}),
                  QStringList({saved(row.keepOpen), saved(row.protection)}))
            << row.reads;
    }
}

// The settings the window shows came from no file the loader could read, not
// from the user: OK does not write them over the file, and says why.
TEST_F(SettingsWindowTest, OkOnAFileWithATypoLeavesItAsItIsAndSaysWhy)
{
    const QByteArray typo = PlistWithEntries("  <key>NombreLignes</key>\n  <integer>9</integr>\n"
                                             "  <key>AppsMasquees</key>\n  <array>\n"
                                             "    <string>/Applications/A.app</string>\n"
                                             "    <string>/Applications/Tom &amp; Jerry.app</string>\n  </array>\n");
    preferences.write(typo);
    Window2& window = open();
    choose(window.PopupMenuLinesNum(), "7");
    click(window.Btn_Ok());
    EXPECT_FALSE(settingsWindowGone());
    EXPECT_EQ(preferences.read(), typo);
    EXPECT_EQ(dialogs.boxes, QStringList{"Erreur lors de la sauvegarde : " + preferences.file()
                                         + ": n'est pas une liste de propriétés lisible, laissé tel quel"});
    EXPECT_FALSE(log.contains("Configuration sauvegardée"));
}

TEST_F(SettingsWindowTest, OkThatCannotSaveKeepsTheWindowOpenAndSaysWhy)
{
    for (const bool french : {true, false}) {
        App().LangFR = french;
        dialogs.boxes.clear();
        log.lines.clear();
        preferences.failure = IOError("no Preferences folder");
        Window2& window = open();
        choose(window.PopupMenuPopularApps(), "30");
        click(window.NSSwitch1());
        click(window.Btn_Ok());
        EXPECT_EQ(dialogs.boxes, QStringList(french ? "Erreur lors de la sauvegarde : no Preferences folder"
                                                    : "Error saving: no Preferences folder"));
        EXPECT_FALSE(settingsWindowGone());
        EXPECT_EQ(launcher->mPeriodePopularApps, 30);
        EXPECT_TRUE(launcher->mNSSwitch1State);
        EXPECT_FALSE(log.contains("Configuration sauvegardée"));

        // OK can be pressed again.
        preferences.failure.reset();
        click(window.Btn_Ok());
        EXPECT_TRUE(settingsWindowGone());
        EXPECT_TRUE(QFile::exists(preferences.file()));
        QFile::remove(preferences.file());
        launcher->mNSSwitch1State = false;
        launcher->mPeriodePopularApps = 90;
    }
}

TEST_F(SettingsWindowTest, CancelRestoresTheOpeningWithoutSaving)
{
    launcher->mNSSwitch2State = true;
    Window2& window = open();
    click(window.Canvas1());
    panel()->setCurrentColor(QColor(1, 2, 3));
    choose(window.PopupMenuLinesNum(), "5");
    choose(window.PopupMenuColsNum(), "7");
    choose(window.PopupMenuTitleSize(), "10");
    window.findChild<QSlider*>(QStringLiteral("Slider1"))->setValue(200);
    click(window.NSSwitch1());
    launcher->mNSSwitch2State = false; // as an authenticated flip leaves it
    window.NSSwitch2()->setValue(false);

    click(window.Btn_Cancel());
    ASSERT_TRUE(settingsWindowGone());
    EXPECT_EQ(launcherSettings(), (ReglagesLanceur{6, 8, 16, Color::rgb(10, 20, 30), 120, false, true, 90}));
    EXPECT_EQ(TestAccess::apps(*launcher).size(), 48u);
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_FALSE(QFile::exists(preferences.file()));
    EXPECT_TRUE(launcher->currentAuthAction.isEmpty());
}

TEST_F(SettingsWindowTest, DefaultResetsWindowAndLauncherButNotTheProtection)
{
    launcher->mNSSwitch1State = true;
    launcher->mNSSwitch2State = true;
    Window2& window = open();
    click(window.findChild<QPushButton*>(QStringLiteral("Btn_Default")));

    EXPECT_TRUE(log.contains("=== REMISE À ZÉRO - Valeurs par défaut ==="));
    EXPECT_EQ(window.PopupMenuLinesNum()->currentText(), "5");
    EXPECT_EQ(window.PopupMenuColsNum()->currentText(), "7");
    EXPECT_EQ(window.PopupMenuTitleSize()->currentText(), "14");
    EXPECT_EQ(window.PopupMenuPopularApps()->currentText(), "30");
    EXPECT_EQ(window.findChild<QSlider*>(QStringLiteral("Slider1"))->value(), 0);
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("LabelTransparence"))->text(), "0/255");
    EXPECT_FALSE(window.NSSwitch1()->value());
    EXPECT_TRUE(window.NSSwitch2()->value());
    EXPECT_EQ(launcherSettings(), (ReglagesLanceur{5, 7, 14, Color::rgb(75, 175, 247), 0, false, true, 30}));
    EXPECT_EQ(TestAccess::apps(*launcher).size(), 35u);
    EXPECT_FALSE(settingsWindowGone());
    EXPECT_FALSE(QFile::exists(preferences.file()));

    // Cancel then goes back to the opening, but for the period.
    click(window.Btn_Cancel());
    ASSERT_TRUE(settingsWindowGone());
    EXPECT_EQ(launcherSettings(), (ReglagesLanceur{6, 8, 16, Color::rgb(10, 20, 30), 120, true, true, 30}));
}

TEST_F(SettingsWindowTest, DefaultThenOkSavesTheDefaults)
{
    Window2& window = open();
    click(window.findChild<QPushButton*>(QStringLiteral("Btn_Default")));
    click(window.Btn_Ok());
    ASSERT_TRUE(settingsWindowGone());
    EXPECT_EQ(valuesAfter(preferences.read(), {"NombreLignes", "NombreColonnes", "TaillePolice", "CouleurFondAlpha",
                                               "PeriodePopularApps", "NSSwitch1State"}),
              QStringList({"<integer>5</integer>", "<integer>7</integer>", "<integer>14</integer>",
                           "<integer>0</integer>", "<integer>30</integer>", "<false/>"}));
    EXPECT_EQ(launcher->mCouleurFond, Color::rgb(75, 175, 247));
}

TEST_F(SettingsWindowTest, DefaultWithTheSliderAtZeroKeepsTheLabel)
{
    launcher->mAlphaFond = 0;
    Window2& window = open();
    int changes = 0;
    QObject::connect(window.findChild<QSlider*>(QStringLiteral("Slider1")), &QSlider::valueChanged, [&] { ++changes; });
    click(window.findChild<QPushButton*>(QStringLiteral("Btn_Default")));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("LabelTransparence"))->text(), "0/255");
}

TEST_F(SettingsWindowTest, ButtonFailuresAreLoggedAndShown)
{
    App().LangFR = false;
    Window2& window = open();
    window.PopupMenuColsNum()->setObjectName("Gone");
    window.Label2()->setObjectName("PopupMenuColsNum");

    click(window.findChild<QPushButton*>(QStringLiteral("Btn_Default")));
    EXPECT_TRUE(log.contains("ERREUR lors de la remise à zéro: PopupMenuColsNum is not of the kind asked for"));
    EXPECT_EQ(dialogs.boxes.value(0), "Failed to reset to default values: PopupMenuColsNum is not of the kind asked for");
    EXPECT_FALSE(settingsWindowGone());

    window.NSSwitch2()->setObjectName("Gone too");
    window.findChild<QLabel*>(QStringLiteral("Label7"))->setObjectName("NSSwitch2");
    click(window.Btn_Cancel());
    EXPECT_TRUE(log.contains("ERREUR lors de l'annulation: NSSwitch2 is not of the kind asked for"));
    EXPECT_EQ(dialogs.boxes.value(1), "Error while cancelling: NSSwitch2 is not of the kind asked for");
    EXPECT_FALSE(window.mIsRestoringValues);
    EXPECT_TRUE(settingsWindowGone());
}

} // namespace
