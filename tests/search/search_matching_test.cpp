/*
 * Checks how typed text chooses and places matches. SupprimerAccents folds one table of accented
 * letters, and names folded when their record is made must match as if they were folded at each
 * search, so case and accents never decide a match. Matches are shown as new records laid out on
 * the centred grid, while the view's own records keep their fields. A single match takes the
 * focus, blank text is no search, and an error leaves in place what was already done.
 */
#include "search/search_fixture.h"

namespace {

using MatchingTest = SearchWindowTest;

// The 54 letters fold one to one, in order, onto the plain string. Letters outside the table, and
// a separate combining accent, stay as they are.
TEST_F(MatchingTest, FoldsEveryAccentedLetterOfTheTableAndNothingElse)
{
    const QString accented = QStringLiteral("àáâãäåÀÁÂÃÄÅèéêëÈÉÊËìíîïÌÍÎÏòóôõöÒÓÔÕÖùúûüÙÚÛÜýÿÝŸñÑçÇ");
    // Each accented letter must be one precomposed code unit, so the fold lines up with the 54
    // plain letters.
    ASSERT_EQ(accented.size(), 54);
    EXPECT_EQ(window->SupprimerAccents(accented),
              QStringLiteral("aaaaaaAAAAAAeeeeEEEEiiiiIIIIoooooOOOOOuuuuUUUUyyYYnNcC"));

    const struct {
        const char* why;
        QString text;
        QString folded;
    } rows[] = {
        {"plain text stays", QStringLiteral("Calculator 2"), QStringLiteral("Calculator 2")},
        {"letters around the accents stay", QStringLiteral("Préférences Système"),
         QStringLiteral("Preferences Systeme")},
        {"ø æ œ ß ł are not in the table", QStringLiteral("øæœßłÆŒ"), QStringLiteral("øæœßłÆŒ")},
        {"a combining accent is not folded", QStringLiteral("e\u0301cran"), QStringLiteral("e\u0301cran")},
        {"the empty text", QString(), QString()},
    };
    for (const auto& row : rows)
        EXPECT_EQ(window->SupprimerAccents(row.text), row.folded) << row.why;
}

// Typed text is folded like the names, so "ecr", "ÉCR", "écr" and "Ecr" all find Écran. œ is not
// an accent: "coeur" finds nothing while "cœ" does. "c" lists the three names holding a c, in
// catalogue order.
TEST_F(MatchingTest, CaseAndAccentsNeverDecideAMatch)
{
    addApp(QStringLiteral("Écran"));
    addApp(QStringLiteral("Cœur"));
    addApp(QStringLiteral("Tübingen"));
    addApp(QStringLiteral("Calculette"));
    const struct {
        QString typed;
        QStringList found;
    } rows[] = {
        {QStringLiteral("ecr"), {QStringLiteral("Écran")}},
        {QStringLiteral("ÉCR"), {QStringLiteral("Écran")}},
        {QStringLiteral("écr"), {QStringLiteral("Écran")}},
        {QStringLiteral("Ecr"), {QStringLiteral("Écran")}},
        {QStringLiteral("coeur"), {}},
        {QStringLiteral("cœ"), {QStringLiteral("Cœur")}},
        {QStringLiteral("tub"), {QStringLiteral("Tübingen")}},
        {QStringLiteral("TÜB"), {QStringLiteral("Tübingen")}},
        {QStringLiteral("c"), {QStringLiteral("Écran"), QStringLiteral("Cœur"), QStringLiteral("Calculette")}},
    };
    for (const auto& row : rows) {
        // Each row starts from an empty field. mTextRecherche keeps the text as typed, not folded.
        field()->clear();
        type(row.typed);
        EXPECT_TRUE(TestAccess::mModeRecherche(*window)) << row.typed.toStdString();
        EXPECT_EQ(names(), row.found) << row.typed.toStdString();
        EXPECT_EQ(TestAccess::mTextRecherche(*window), row.typed);
    }
}

// The expected list folds both sides at search time, first to lower case and then without accents,
// and compares case-insensitively. The window's result is built from nomPlie, folded once by
// PlierPourRecherche, and must agree with it for every typed text.
TEST_F(MatchingTest, NamesFoldedWhenTheirRecordIsMadeMatchAsNamesFoldedAtEachSearch)
{
    // Letters whose case folding is not their lower case, letters outside the
    // basic plane, and letters that lower case makes longer.
    const QStringList catalogue = {
        QStringLiteral("Écran"),       QStringLiteral("Straße"),     QStringLiteral("\u017Ftar"), // long s
        QStringLiteral("ΟΔΥΣΣΕΑΣ"),    QStringLiteral("Ὀδυσσεύς"),   QStringLiteral("\u13A0\u13A1 Cherokee"),
        QStringLiteral("\uAB70 ꭱ"),     QStringLiteral("𐐀𐐁 Deseret"), QStringLiteral("😀 Émoji"),
        QStringLiteral("İstanbul"),    QStringLiteral("\u01C5ole"),  QStringLiteral("Ϲ ϐ ϑ"),
    };
    for (const QString& name : catalogue)
        addApp(name);
    const QStringList typed = {
        QStringLiteral("é"),  QStringLiteral("ss"), QStringLiteral("ß"),      QStringLiteral("s"),
        QStringLiteral("σ"),  QStringLiteral("ς"),  QStringLiteral("ΣΕ"),     QStringLiteral("\uAB70"),
        QStringLiteral("\u13A0"), QStringLiteral("𐐨"), QStringLiteral("𐐀"), QStringLiteral("😀"),
        QStringLiteral("i"),  QStringLiteral("i\u0307"), QStringLiteral("\u01C6"), QStringLiteral("β"),
        QStringLiteral("θ"), QStringLiteral("émo"), QStringLiteral("ST"),
    };
    for (const QString& text : typed) {
        QStringList expected;
        const QString needle = window->SupprimerAccents(text.toLower());
        for (const QString& name : catalogue)
            if (window->SupprimerAccents(name.toLower()).contains(needle, Qt::CaseInsensitive))
                expected.append(name);
        // Replaces the whole text at once, unlike type(), which sends one key per character.
        field()->setText(text);
        EXPECT_EQ(names(), expected) << text.toStdString();
    }
}

// No match keeps search mode on, with an empty view, no focus and no error logged.
TEST_F(MatchingTest, NoMatchLeavesSearchModeOnWithNothingShownAndNoFocus)
{
    addApp(QStringLiteral("Notes"));
    LogCapture log;
    type(QStringLiteral("zzz"));
    EXPECT_TRUE(TestAccess::apps(*window).empty());
    EXPECT_TRUE(TestAccess::mModeRecherche(*window));
    EXPECT_FALSE(TestAccess::mFocusActif(*window));
    EXPECT_EQ(TestAccess::mIndexFocus(*window), -1);
    EXPECT_FALSE(log.contains(QStringLiteral("Erreur")));
}

// Two names hold "n", so nothing takes the focus. "no" leaves only Notes, which takes the focus at
// index 0.
TEST_F(MatchingTest, ASingleMatchTakesTheFocusSeveralDoNot)
{
    addApp(QStringLiteral("Notes"));
    addApp(QStringLiteral("Numbers"));
    type(QStringLiteral("n"));
    EXPECT_EQ(TestAccess::apps(*window).size(), 2u);
    EXPECT_FALSE(TestAccess::mFocusActif(*window));
    EXPECT_EQ(TestAccess::mIndexFocus(*window), -1);
    type(QStringLiteral("o"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("Notes")});
    EXPECT_TRUE(TestAccess::mFocusActif(*window));
    EXPECT_EQ(TestAccess::mIndexFocus(*window), 0);
}

// A direct call with two matches, Notes and Numbers, puts the focus on index 1, the last one.
// Typing the same text with two matches leaves the focus off.
TEST_F(MatchingTest, CallsOnTheirOwnFocusTheLastMatch)
{
    addApp(QStringLiteral("Notes"));
    addApp(QStringLiteral("Numbers"));
    addApp(QStringLiteral("Maps"));
    TestAccess::FiltrerEtAfficherRecherche(*window, QStringLiteral("n"));
    EXPECT_TRUE(TestAccess::mFocusActif(*window));
    EXPECT_EQ(TestAccess::mIndexFocus(*window), 1);
}

// Cells step by 95 + 57 = 152 points, so the four matches sit at x 216, 368, 520 and 672. The grid
// is 7 × 95 + 6 × 57 = 1007 points wide, and (1440 − 1007) / 2 = 216.5 truncates to 216.
TEST_F(MatchingTest, MatchesAreFreshCopiesInTheCellsOfTheCentredGrid)
{
    // 1440 × 900, icons 95 apart by 57 on 7 × 5: x0 = 216 and y0 = -34 raised to 130.
    const AppInfoRef first = addApp(QStringLiteral("Alpha"), 5);
    // The icon and the system flag are set so the copy can be checked for them.
    first->icone = makePicture(QImage(4, 4, QImage::Format_ARGB32));
    first->estSysteme = true;
    addApp(QStringLiteral("Beta"));
    addApp(QStringLiteral("Gamma"));
    addApp(QStringLiteral("Delta"));
    type(QStringLiteral("a"));
    ASSERT_EQ(TestAccess::apps(*window).size(), 4u);
    const qint64 xs[] = {216, 368, 520, 672};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(TestAccess::apps(*window)[i]->x, xs[i]);
        EXPECT_EQ(TestAccess::apps(*window)[i]->y, 130);
        EXPECT_EQ(TestAccess::apps(*window)[i]->largeur, 95);
        EXPECT_EQ(TestAccess::apps(*window)[i]->hauteur, 95);
    }

    // The copy carries the icon, name, path, type, system flag and category. It does not carry
    // categorieString, bundleIdentifier or the launch count of 4 that addApp set.
    const AppInfo& copy = *TestAccess::apps(*window)[0];
    EXPECT_NE(TestAccess::apps(*window)[0], first);
    EXPECT_EQ(copy.icone, first->icone);
    EXPECT_EQ(copy.nom, first->nom);
    EXPECT_EQ(copy.chemin, first->chemin);
    EXPECT_EQ(copy.typeApp, first->typeApp);
    EXPECT_TRUE(copy.estSysteme);
    EXPECT_EQ(copy.categorieApp, 5);
    EXPECT_TRUE(copy.categorieString.isEmpty());
    EXPECT_TRUE(copy.bundleIdentifier.isEmpty());
    EXPECT_EQ(copy.launchCount, 0);
    EXPECT_EQ(first->x, 0); // the view's record is left alone
    EXPECT_EQ(first->largeur, 0);
}

// Matches are not cut to one page: all 20 are laid out, each k at x = 216 + 152 × (k mod 7). For
// example, k = 15 lands at x 368, y 497.
TEST_F(MatchingTest, TwentyMatchesOnASevenByTwoGridRunInRowsOfSevenSevenAndSix)
{
    window->mNombreLignes = 2;
    for (int i = 0; i < 20; ++i)
        addApp(QStringLiteral("App %1").arg(i));
    addApp(QStringLiteral("Other"));
    type(QStringLiteral("app"));
    ASSERT_EQ(TestAccess::apps(*window).size(), 20u);
    // gridH = 247, y0 = truncate(317 - 123.5) = 193; the third row lies below the grid.
    for (size_t k = 0; k < 20; ++k) {
        EXPECT_EQ(TestAccess::apps(*window)[k]->x, 216 + 152 * static_cast<qint64>(k % 7)) << k;
        EXPECT_EQ(TestAccess::apps(*window)[k]->y, 193 + 152 * static_cast<qint64>(k / 7)) << k;
    }
}

// On a 200-point canvas the 1007-point grid is wider than the canvas and starts at the 57-point
// gap. A 1441-point canvas leaves 434 points free, and half of that is 217. Three columns are 3 ×
// 95 + 2 × 57 = 399 points wide, and (1440 − 399) / 2 = 520.5 truncates to 520.
TEST_F(MatchingTest, TheOriginFollowsTheCanvasAndItsFloors)
{
    addApp(QStringLiteral("Alpha"));
    const struct {
        const char* why;
        int width, height;
        qint64 columns, rows;
        qint64 x0, y0;
    } cases[] = {
        {"the 1440 × 900 example", 1440, 900, 7, 5, 216, 130},
        {"a 7 × 2 grid sits a quarter down the band", 1440, 900, 7, 2, 216, 193},
        {"a grid wider than the canvas starts one gap from the left", 200, 900, 7, 2, 57, 193},
        {"an odd free width is truncated", 1441, 900, 7, 2, 217, 193},
        {"a low canvas keeps the top at 130", 1440, 300, 3, 1, 520, 130},
    };
    for (const auto& c : cases) {
        // Also resets the icon size and spacing before each case.
        setCanvasSize(c.width, c.height);
        window->mNombreColonnes = c.columns;
        window->mNombreLignes = c.rows;
        TestAccess::FiltrerEtAfficherRecherche(*window, QStringLiteral("alpha"));
        ASSERT_EQ(TestAccess::apps(*window).size(), 1u) << c.why;
        EXPECT_EQ(TestAccess::apps(*window)[0]->x, c.x0) << c.why;
        EXPECT_EQ(TestAccess::apps(*window)[0]->y, c.y0) << c.why;
    }
}

// Only the view's records are searched: Papers has category 5 in the catalogue but is not in the
// view, so it is never found. With category 5 selected only Pages matches, and it is placed in the
// first cell.
TEST_F(MatchingTest, ASelectedCategoryNarrowsTheSearchToItsItemsOfTheView)
{
    addApp(QStringLiteral("Pages"), 5);
    addApp(QStringLiteral("Pacman"), 4);
    addApp(QStringLiteral("Paint"), 6);
    auto hidden = std::make_shared<AppInfo>();
    hidden->nom = QStringLiteral("Papers");
    hidden->nomPlie = PlierPourRecherche(hidden->nom);
    hidden->categorieApp = 5;
    window->toutesLesAppsOriginales.push_back(hidden); // in the catalogue, not in the view

    type(QStringLiteral("pa"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Pages"), QStringLiteral("Pacman"), QStringLiteral("Paint")}));
    window->mCategorieSelectionnee = 5;
    field()->clear();
    type(QStringLiteral("pa"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("Pages")});
    EXPECT_EQ(TestAccess::apps(*window)[0]->x, 216); // the first cell, whatever the category
}

// A direct call keeps the leading blank, so " ecr" misses Écran, which begins with those letters,
// and finds "Mon écran".
TEST_F(MatchingTest, BlanksAroundADirectCallStayInTheNeedle)
{
    addApp(QStringLiteral("Écran"));
    addApp(QStringLiteral("Mon écran"));
    TestAccess::FiltrerEtAfficherRecherche(*window, QStringLiteral(" ecr"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("Mon écran")});
}

// Blank text, whether passed directly or typed, ends search mode and leaves mTextRecherche empty.
TEST_F(MatchingTest, BlankTextIsNoSearch)
{
    addApp(QStringLiteral("Notes"));
    type(QStringLiteral("no"));
    ASSERT_TRUE(TestAccess::mModeRecherche(*window));
    TestAccess::FiltrerEtAfficherRecherche(*window, QStringLiteral("  \t "));
    EXPECT_FALSE(TestAccess::mModeRecherche(*window));
    field()->clear();
    type(QStringLiteral("   "));
    EXPECT_FALSE(TestAccess::mModeRecherche(*window));
    EXPECT_TRUE(TestAccess::mTextRecherche(*window).isEmpty());
}

// A null record between Notes and Nova stops the filter with one log line. Notes, already shown,
// stays, and Nova is not shown. Search mode stays on, and the focus, forced off beforehand, is
// left alone.
TEST_F(MatchingTest, AnErrorIsLoggedAndWhatWasDoneStays)
{
    addApp(QStringLiteral("Notes"));
    window->toutesLesApps.push_back(nullptr);
    addApp(QStringLiteral("Nova"));
    TestAccess::mFocusActif(*window) = false;
    TestAccess::mIndexFocus(*window) = -1;
    LogCapture log;
    TestAccess::FiltrerEtAfficherRecherche(*window, QStringLiteral("no"));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].startsWith(QStringLiteral("Erreur recherche : "))) << log.lines[0].toStdString();
    EXPECT_EQ(names(), QStringList{QStringLiteral("Notes")});
    EXPECT_TRUE(TestAccess::mModeRecherche(*window));
    EXPECT_FALSE(TestAccess::mFocusActif(*window));
    EXPECT_EQ(TestAccess::mIndexFocus(*window), -1);
}

} // namespace
