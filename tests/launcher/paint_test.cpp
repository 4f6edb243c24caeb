#include "launcher_fixture.h"

#include "widgets/canvas.h"
#include "widgets/canvas_fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QScreen>

namespace {

// The worked example: cells of 95 on a 1440 x 900 canvas, page 2 of 3, the
// first cell at (216, 104) hovered and focused.
class PaintTest : public LauncherTest {
protected:
    void SetUp() override
    {
        open(1440, 900);
        showRedIcons(80, 1);
        window->mCouleurFond = Color::rgb(75, 175, 247);
        window->mAlphaFond = 0;
        window->mTaillePolice = 14;
        TestAccess::ChargerBadgeSuppression(*window);
        TestAccess::appSurvolActuelle(*window) = TestAccess::apps(*window).front();
        TestAccess::mFocusActif(*window) = true;
        TestAccess::mIndexFocus(*window) = 0;
    }

    // Red icons titled "AAA" (no descender below the baseline).
    void showRedIcons(int count, qint64 page)
    {
        AppList view = records(count, false);
        const Picture red = makePicture(solid(Qt::red));
        for (const AppInfoRef& app : view) {
            app->icone = red;
            app->nom = QStringLiteral("AAA");
        }
        showView(view, page);
        // The grid's last row reaches down to the dots: leave it blank.
        for (size_t i = 28; i < std::min<size_t>(35, TestAccess::apps(*window).size()); ++i) {
            TestAccess::apps(*window)[i]->icone.reset();
            TestAccess::apps(*window)[i]->nom.clear();
        }
    }

    static QImage solid(const QColor& colour)
    {
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    }

    QImage render() const
    {
        QImage image(1440, 900, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        window->Canvas1_Paint(painter);
        painter.end();
        return image.convertToFormat(QImage::Format_ARGB32);
    }

    static bool near(QRgb pixel, const QColor& expected, int tolerance = 8)
    {
        const QColor c = QColor::fromRgba(pixel);
        return std::abs(c.red() - expected.red()) <= tolerance
               && std::abs(c.green() - expected.green()) <= tolerance
               && std::abs(c.blue() - expected.blue()) <= tolerance
               && std::abs(c.alpha() - expected.alpha()) <= tolerance;
    }

    // Whether any pixel of the area is close to white.
    static bool hasWhite(const QImage& image, const QRect& area)
    {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (near(image.pixel(x, y), Qt::white, 60))
                    return true;
        return false;
    }

    const QColor background{75, 175, 247};
    const QColor otherDot{128, 128, 128};
    const QColor ring{0, 122, 255};
};

TEST_F(PaintTest, WorkedExampleDrawsEachElementWhereTheGeometrySays)
{
    const QImage image = render();
    EXPECT_TRUE(near(image.pixel(5, 5), background)) << "opaque background";
    EXPECT_TRUE(near(image.pixel(263, 150), Qt::red)) << "the icon fills its cell";

    EXPECT_TRUE(near(image.pixel(301, 103), Qt::white, 20)) << "badge disc, above the cell's top";
    const QColor cross = QColor::fromRgba(image.pixel(301, 109));
    EXPECT_LT(cross.red(), 140) << "the badge's cross at its centre (291 + 10, 99 + 10)";
    EXPECT_TRUE(near(image.pixel(289, 109), Qt::red)) << "the badge starts at x = 291";

    EXPECT_TRUE(near(image.pixel(263, 111), ring)) << "ring inset by 7 from the cell";
    EXPECT_TRUE(near(image.pixel(263, 118), Qt::red)) << "the ring is an outline";
    // Corner arcs of 47 (radius 23.5) from (223, 111): the arc passes 45 degrees
    // at (230, 118) and leaves the square corner at (224, 112) out.
    EXPECT_TRUE(near(image.pixel(230, 118), ring, 40)) << "on the corner arc";
    EXPECT_TRUE(near(image.pixel(224, 112), Qt::red)) << "the corner is rounded";

    EXPECT_TRUE(near(image.pixel(700, 804), otherDot)) << "dot of page 1 at x = 696";
    EXPECT_TRUE(near(image.pixel(720, 804), Qt::white)) << "current page's dot at x = 716";
    EXPECT_TRUE(near(image.pixel(740, 804), otherDot)) << "dot of page 3 at x = 736";
    EXPECT_TRUE(near(image.pixel(710, 804), background)) << "gap between dots";
    EXPECT_TRUE(near(image.pixel(700, 797), background)) << "dots start at y = 800";

    EXPECT_TRUE(hasWhite(image, QRect(216, 196, 95, 12))) << "title above its baseline at 208";
    EXPECT_FALSE(hasWhite(image, QRect(200, 210, 127, 6))) << "nothing of the title below 209";
    EXPECT_TRUE(hasWhite(image, QRect(690, 849, 60, 11))) << "page text above its baseline at 860";
    EXPECT_FALSE(hasWhite(image, QRect(690, 862, 60, 8)));
}

TEST_F(PaintTest, TitlesAreCentredOnTheirCellsAndOverflowBothSidesAlike)
{
    const struct {
        const char* title;
        const char* reads;
    } rows[] = {
        {"AAA", "a title narrower than its cell lies in its middle"},
        {"AAAAAAAAAAAAAAAAAAAAAA", "a title wider than its cell overflows it by the same amount on each side"},
    };
    for (const auto& row : rows) {
        TestAccess::apps(*window)[0]->nom = QString::fromLatin1(row.title);
        const QImage image = render();
        // The white columns of the first title, above its baseline at 208,
        // short of the next title (centred on 415.5).
        int left = 1440, right = -1;
        for (int x = 100; x < 395; ++x)
            if (hasWhite(image, QRect(x, 196, 1, 12))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        ASSERT_LE(left, right) << row.reads;
        // The cell runs from 216 to 311: its middle is 263.5.
        EXPECT_NEAR((left + right + 1) / 2.0, 263.5, 2.5) << row.reads << ": " << left << " to " << right;
    }
}

TEST_F(PaintTest, AfterAResizeBadgeTitleAndDotsFollowTheCellSideAndTheRingTheCell)
{
    // Cells laid out at 95 while the last sizing chose 140, as after the
    // window grew: the badge (28), the title's baseline (y + h + 14) and the
    // dots (m = 5) follow the cell side; the ring follows the cell itself.
    TestAccess::tailleIconePoints(*window) = 140;
    const QImage image = render();
    EXPECT_TRUE(near(image.pixel(289, 104), Qt::white, 20)) << "badge square (283, 97, 28, 28)";
    EXPECT_TRUE(near(image.pixel(263, 111), ring)) << "ring inset by 7 from the 95-point cell";
    EXPECT_TRUE(near(image.pixel(263, 115), Qt::red)) << "not inset by 11";
    EXPECT_FALSE(hasWhite(image, QRect(216, 196, 95, 5))) << "the title sits lower than 95 / 10 below the cell";
    EXPECT_TRUE(hasWhite(image, QRect(216, 204, 95, 9))) << "title above its baseline at 213";
    EXPECT_FALSE(hasWhite(image, QRect(200, 215, 127, 6)));
    EXPECT_TRUE(near(image.pixel(692, 805), otherDot)) << "dots of 10 from x = 690";
    EXPECT_TRUE(near(image.pixel(720, 805), Qt::white)) << "the current page's dot at x = 715";
}

TEST_F(PaintTest, PageTextNamesTheCurrentPageOfAllAtSizeTenAtLeast)
{
    // Cells of 95 would give 95 / 12 = 7.9: the text is raised to size 10,
    // centred, its baseline 30 + 9.5 points above the bottom: at 860.
    const struct {
        int items;
        qint64 page;
        const char* text;
    } rows[] = {{160, 1, "2 / 5"}, {160, 4, "5 / 5"}, {40, 0, "1 / 2"}};
    for (const auto& row : rows) {
        showRedIcons(row.items, row.page);
        const QImage image = render();

        QImage expected(image.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(background);
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont font = CanvasFont(QStringLiteral("System"), 10, expected);
        const QString text = QString::fromLatin1(row.text);
        const int width = static_cast<int>(QFontMetricsF(font, &expected).horizontalAdvance(text));
        painter.setPen(Qt::white);
        painter.setFont(font);
        painter.drawText(QPointF((1440 - width) / 2, 860), text);
        painter.end();

        // Below the dots, where only the page text is drawn.
        const QRect band(0, 820, 1440, 80);
        EXPECT_TRUE(image.copy(band) == expected.convertToFormat(QImage::Format_ARGB32).copy(band))
            << "the band below the dots does not show just \"" << row.text << "\" at size 10";
    }
}

TEST_F(PaintTest, TitlesAreDrawnAtTheChosenSize)
{
    // The width of the first title's white columns, above its baseline at 208.
    const auto titleWidth = [this](qint64 size) {
        window->mTaillePolice = size;
        const QImage image = render();
        int left = 1440, right = -1;
        for (int x = 100; x < 395; ++x)
            if (hasWhite(image, QRect(x, 180, 1, 28))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        return right - left + 1.0;
    };
    TestAccess::apps(*window)[0]->nom = QStringLiteral("AAAAA");
    TestAccess::apps(*window)[1]->nom.clear(); // its title would reach into the columns measured
    const double at12 = titleWidth(12);
    EXPECT_GT(at12, 20);
    EXPECT_NEAR(titleWidth(24) / at12, 2.0, 0.2);
    EXPECT_NEAR(titleWidth(18) / at12, 1.5, 0.2);
}

TEST_F(PaintTest, FullyTransparentBackgroundStillShowsTheGrid)
{
    window->mAlphaFond = 255;
    const QImage image = render();
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0);
    EXPECT_TRUE(near(image.pixel(263, 150), Qt::red));
    EXPECT_TRUE(near(image.pixel(720, 804), Qt::white));
}

TEST_F(PaintTest, SeeThroughBackgroundLeavesNoTraceOfEarlierPaints)
{
    window->mAlphaFond = 128;
    // What the window shows after a few repaints, as the window system has it.
    const auto shown = [this](QPoint at) {
        for (int i = 0; i < 4; ++i)
            window->Canvas1()->repaint();
        return window->screen()->grabWindow(window->winId()).toImage().pixelColor(at);
    };
    const QPoint badgeAboveTheCell(301, 103);
    const QColor withBadge = shown(badgeAboveTheCell);
    TestAccess::appSurvolActuelle(*window) = nullptr;
    const QColor afterBadge = shown(badgeAboveTheCell);
    EXPECT_NE(withBadge, afterBadge);
    EXPECT_EQ(afterBadge, shown(QPoint(5, 5))) << "the badge is gone without a trace";
    EXPECT_TRUE(near(shown(QPoint(5, 5)).rgba(), QColor(165, 215, 251)))
        << "half see-through over the white window, however often it is painted";
}

TEST_F(PaintTest, NoPageIndicatorWithOnePageOrWhileSearching)
{
    const struct {
        int items;
        bool searching;
        const char* reads;
    } rows[] = {{35, false, "a single page"}, {80, true, "search mode with three pages"}};
    for (const auto& row : rows) {
        showRedIcons(row.items, 0);
        TestAccess::mModeRecherche(*window) = row.searching;
        const QImage image = render();
        for (int x = 0; x < 1440; x += 4)
            ASSERT_TRUE(near(image.pixel(x, 804), background)) << row.reads << " at x=" << x;
        EXPECT_FALSE(hasWhite(image, QRect(600, 849, 240, 11))) << row.reads;
    }
}

TEST_F(PaintTest, RingOnlyForAFocusInsideTheShownItems)
{
    const struct {
        bool active;
        qint64 index;
    } rows[] = {{true, 35}, {true, -1}, {false, 0}};
    for (const auto& row : rows) {
        TestAccess::mFocusActif(*window) = row.active;
        TestAccess::mIndexFocus(*window) = row.index;
        EXPECT_TRUE(near(render().pixel(263, 111), Qt::red)) << row.active << " " << row.index;
    }
}

TEST_F(PaintTest, BadgeOnlyOnTheHoveredItemStillShown)
{
    TestAccess::appSurvolActuelle(*window) = std::make_shared<AppInfo>(*TestAccess::apps(*window).front());
    EXPECT_TRUE(near(render().pixel(301, 103), background)) << "a record of another page";
    TestAccess::appSurvolActuelle(*window) = TestAccess::apps(*window)[1];
    const QImage image = render();
    EXPECT_TRUE(near(image.pixel(301, 103), background));
    EXPECT_TRUE(near(image.pixel(301 + 152, 103), Qt::white, 20)) << "the next cell's badge";
}

TEST_F(PaintTest, BadgeIsDrawnWhenItsPictureIsMissing)
{
    TestAccess::badgeSuppressionBlanc(*window).reset();
    const QImage image = render();
    EXPECT_TRUE(near(image.pixel(301, 103), Qt::white, 20));
    EXPECT_LT(QColor::fromRgba(image.pixel(301, 109)).red(), 140);
    // A disc of 20 across (95 / 5 = 19, raised to 20) from x = 291.
    EXPECT_TRUE(near(image.pixel(291, 109), Qt::white, 60)) << "the disc's left edge";
    EXPECT_TRUE(near(image.pixel(289, 109), Qt::red)) << "left of the disc";
}

TEST_F(PaintTest, EmptyPageShowsOnlyBackgroundAndIndicator)
{
    TestAccess::apps(*window).clear();
    const QImage image = render();
    EXPECT_TRUE(near(image.pixel(263, 150), background));
    EXPECT_TRUE(near(image.pixel(720, 804), Qt::white));
}

} // namespace
