#include "search/search_fixture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {

using FieldTest = SearchWindowTest;

QImage paintBadge(Window1& window, int side)
{
    window.findChild<Canvas*>(QStringLiteral("CanvasBadge"))->resize(side, side);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent); // what lies below a transparent control
    QPainter painter(&image);
    window.CanvasBadge_Paint(painter);
    painter.end();
    return image;
}

TEST_F(FieldTest, SetUpShowsThePlaceholderInWhiteOnTheLauncherColourWithoutSearching)
{
    window->mCouleurFond = Color::rgb(75, 175, 247);
    addApp(QStringLiteral("Rechercher les mises à jour"));
    LogCapture log;
    TestAccess::ConfigurerTextFieldRecherche(*window);
    EXPECT_EQ(field()->text(), QStringLiteral("Rechercher..."));
    EXPECT_TRUE(field()->isVisibleTo(window));
    EXPECT_TRUE(field()->isEnabled());
    EXPECT_FALSE(field()->isReadOnly());
    EXPECT_FALSE(field()->hasFrame());
    EXPECT_EQ(field()->palette().color(QPalette::Base), QColor(75, 175, 247));
    EXPECT_EQ(field()->palette().color(QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(field()->font().pixelSize(), 18);
    EXPECT_FALSE(TestAccess::mModeRecherche(*window));
    EXPECT_TRUE(TestAccess::apps(*window).empty());
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(FieldTest, FieldAndBadgeArePlacedAtTheTopCentre)
{
    const struct {
        const char* why;
        int canvasWidth;
        int fieldLeft;
    } rows[] = {
        {"a 1440-point canvas centres the field", 1440, 595},
        {"an odd free width is truncated", 1441, 595},
        {"270 points leave exactly both margins", 270, 10},
        {"the right margin wins over the left one", 265, 5},
        {"on 260 points the right margin pushes the field to the edge", 260, 0},
        {"a 200-point canvas pushes the field past the left edge", 200, -60},
    };
    for (const auto& row : rows) {
        window->Canvas1()->resize(row.canvasWidth, 900);
        TestAccess::PositionnerTextFieldRecherche(*window);
        EXPECT_EQ(field()->geometry(), QRect(row.fieldLeft, 50, 250, 25)) << row.why;
        EXPECT_EQ(window->findChild<Canvas*>(QStringLiteral("CanvasBadge"))->geometry(), QRect(row.fieldLeft + 228, 53, 18, 18)) << row.why;
    }
}

TEST_F(FieldTest, PlacementPutsTheBadgeBackAtRestAndShowsItOnlyWhenAsked)
{
    Canvas* badge = window->findChild<Canvas*>(QStringLiteral("CanvasBadge"));
    badge->setGeometry(822, 52, 20, 20); // enlarged under the pointer
    TestAccess::badgeVisible(*window) = true;
    TestAccess::PositionnerTextFieldRecherche(*window);
    EXPECT_EQ(badge->geometry(), QRect(823, 53, 18, 18));
    EXPECT_TRUE(badge->isVisibleTo(window));
    TestAccess::badgeVisible(*window) = false;
    TestAccess::PositionnerTextFieldRecherche(*window);
    EXPECT_FALSE(badge->isVisibleTo(window));
}

TEST_F(FieldTest, TheFirstFocusRemovesThePlaceholderAndTypingStartsFromEmpty)
{
    addApp(QStringLiteral("Notes"));
    TestAccess::ConfigurerTextFieldRecherche(*window);
    focusField();
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_TRUE(field()->text().isEmpty());
    EXPECT_FALSE(TestAccess::mModeRecherche(*window));
    type(QStringLiteral("no"));
    EXPECT_EQ(field()->text(), QStringLiteral("no"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("Notes")});
}

TEST_F(FieldTest, AWindowThatOpensGivesTheFieldTheFocusAndACanvasClickNeverTakesIt)
{
    destroyWindow(window);
    window = openSharedWindow(); // shown; the focus arrives from the event loop
    TestAccess::ConfigurerTextFieldRecherche(*window);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), field());
    EXPECT_TRUE(field()->text().isEmpty());

    window->mNSSwitch1State = true; // a click on empty space then changes nothing
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(300, 300), window->Canvas1()->mapToGlobal(QPointF(300, 300)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->Canvas1(), &click);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), field());
}

TEST_F(FieldTest, APlaceholderTypedInAnyCaseIsEmptiedOnTheNextFocus)
{
    focusField();
    type(QStringLiteral("RECHERCHER..."));
    field()->clearFocus();
    EXPECT_EQ(field()->text(), QStringLiteral("RECHERCHER..."));
    focusField();
    EXPECT_TRUE(field()->text().isEmpty());
    EXPECT_EQ(field()->palette().color(QPalette::Text), QColor(Qt::white));
}

TEST_F(FieldTest, LosingTheFocusKeepsASearch)
{
    addApp(QStringLiteral("Notes"));
    addApp(QStringLiteral("Nova"));
    focusField();
    type(QStringLiteral("no"));
    field()->clearFocus();
    EXPECT_FALSE(field()->hasFocus());
    EXPECT_EQ(field()->text(), QStringLiteral("no"));
    EXPECT_TRUE(TestAccess::mModeRecherche(*window));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Notes"), QStringLiteral("Nova")}));
}

TEST_F(FieldTest, LosingTheFocusWithBlanksLeavesSearchMode)
{
    focusField();
    type(QStringLiteral("no")); // a search of a moment ago
    ASSERT_TRUE(TestAccess::mModeRecherche(*window));
    {
        const QSignalBlocker quiet(field());
        field()->setText(QStringLiteral("  "));
    }
    field()->clearFocus();
    EXPECT_FALSE(TestAccess::mModeRecherche(*window));
}

TEST_F(FieldTest, TheFieldDisabledByTheCloseShowsNoPageAgain)
{
    focusField();
    type(QStringLiteral("no"));
    ASSERT_TRUE(TestAccess::mModeRecherche(*window));
    window->mFermetureEnCours = true; // as the guarded close sets it before disabling the field
    LogCapture log;
    field()->setEnabled(false);
    EXPECT_FALSE(field()->hasFocus());
    EXPECT_TRUE(TestAccess::mModeRecherche(*window));
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(FieldTest, TheBadgeDrawsItsPictureInsideADarkRing)
{
    QImage white(24, 24, QImage::Format_ARGB32);
    white.fill(Qt::white);
    TestAccess::badgeSuppressionPicture(*window) = makePicture(white);
    const QImage image = paintBadge(*window, 18);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);        // nothing drawn outside the disc
    EXPECT_EQ(image.pixelColor(9, 9), QColor(Qt::white)); // the picture
    const QColor ring = image.pixelColor(9, 1);           // the 2-point ring, black at 175
    EXPECT_EQ(ring.red(), 0);
    EXPECT_NEAR(ring.alpha(), 175, 3);
    EXPECT_EQ(paintBadge(*window, 20).pixelColor(10, 10), QColor(Qt::white));
}

TEST_F(FieldTest, TheCanvasShowsAroundTheBadgesDisc)
{
    addApp(QStringLiteral("Notes"));
    focusField();
    type(QStringLiteral("no"));
    Canvas* badge = window->findChild<Canvas*>(QStringLiteral("CanvasBadge"));
    ASSERT_TRUE(badge->isVisible());
    badge->repaint();
    // As the window system shows it: a corner of the badge is the canvas's colour.
    const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
    const QPoint corner = badge->mapTo(window, QPoint(0, 0));
    const QColor below = shown.pixelColor(corner + QPoint(-6, 0));
    EXPECT_EQ(shown.pixelColor(corner), below);
    EXPECT_EQ(below.alpha(), 255);
}

TEST_F(FieldTest, WithoutAPictureTheBadgeDrawsAWhiteCross)
{
    TestAccess::badgeSuppressionPicture(*window).reset();
    const QImage image = paintBadge(*window, 18);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(9, 9).red(), 255); // the two strokes cross in the middle
    EXPECT_GT(image.pixelColor(9, 9).alpha(), 200);
    const QColor disc = image.pixelColor(9, 3); // off the cross: black at 155
    EXPECT_EQ(disc.red(), 0);
    EXPECT_NEAR(disc.alpha(), 155, 3);
}

TEST_F(FieldTest, ABadgeClickEndsTheSearchGivesTheFocusBackAndNeverReachesTheCanvas)
{
    addApp(QStringLiteral("Notes"));
    addApp(QStringLiteral("Nova"));
    focusField();
    type(QStringLiteral("no"));
    TestAccess::badgeVisible(*window) = true;
    TestAccess::PositionnerTextFieldRecherche(*window);
    Canvas* badge = window->findChild<Canvas*>(QStringLiteral("CanvasBadge"));
    // A click that reached the canvas could count as a click on empty space.
    int canvasPresses = 0;
    Canvas* canvas = window->Canvas1();
    canvas->onMouseDown = [&canvasPresses, press = canvas->onMouseDown](int x, int y) {
        ++canvasPresses;
        return press(x, y);
    };

    QMouseEvent click(QEvent::MouseButtonPress, QPointF(9, 9), badge->mapToGlobal(QPointF(9, 9)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(badge, &click);
    QApplication::processEvents();

    EXPECT_TRUE(field()->text().isEmpty());
    EXPECT_TRUE(TestAccess::mTextRecherche(*window).isEmpty());
    EXPECT_FALSE(TestAccess::mModeRecherche(*window));
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_EQ(canvasPresses, 0);
    EXPECT_FALSE(window->mFermetureEnCours);
}

TEST_F(FieldTest, ThePointerBecomesAFingerOverTheBadge)
{
    window->CanvasBadge_MouseEnter();
    EXPECT_EQ(window->cursor().shape(), Qt::PointingHandCursor);
    window->CanvasBadge_MouseExit();
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

} // namespace
