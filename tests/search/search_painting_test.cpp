#include "search/search_fixture.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>

namespace {

// The search paints only the matches that can show on the canvas; what it
// paints must be what a canvas large enough for every match shows of it.
class SearchPaintingTest : public SearchWindowTest {
protected:
    void SetUp() override
    {
        SearchWindowTest::SetUp();
        QImage icon(95, 95, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        painter.setBrush(QColor(240, 120, 40));
        painter.drawEllipse(4, 4, 87, 87);
        painter.end();
        const Picture picture = makePicture(icon);
        for (int i = 0; i < 60; ++i) {
            const QString name = i % 9 == 0 ? QStringLiteral("Éditeur de très longs titres qui débordent %1").arg(i)
                                            : QStringLiteral("Application %1").arg(i);
            addApp(name)->icone = picture;
        }
        window->mAlphaFond = 40;
        TestAccess::ChargerBadgeSuppression(*window);
    }

    // The canvas painted on an image of `size`, its origin `offset` inside it.
    static QImage paint(Window1& w, const QSize& size, int offset = 0)
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(offset, offset);
        w.Canvas1_Paint(painter);
        return image;
    }

    // The canvas as it would show if it were large enough for every match:
    // painted far inside an image larger than them all, then cut out.
    QImage paintEverything(const QSize& size) const
    {
        constexpr int margin = 400;
        qint64 right = size.width(), bottom = size.height();
        for (const AppInfoRef& app : TestAccess::apps(*window)) {
            right = std::max(right, app->x + app->largeur);
            bottom = std::max(bottom, app->y + app->hauteur);
        }
        const QImage large = paint(*window, QSize(int(right) + 2 * margin, int(bottom) + 2 * margin), margin);
        return large.copy(margin, margin, size.width(), size.height());
    }
};

TEST_F(SearchPaintingTest, EverySearchPaintsWhatACanvasShowingEveryMatchWouldShow)
{
    const QSize canvas(1440, 900);
    // Items moved to the canvas's edges, just outside it.
    const auto belowHovered = [this] {
        TestAccess::apps(*window).at(40)->y = 903; // its badge rises 5 points into the canvas
        TestAccess::appSurvolActuelle(*window) = TestAccess::apps(*window).at(40);
    };
    const auto titleFromTheRight = [this] { TestAccess::apps(*window).at(0)->x = 1450; }; // a long title, centred past the edge
    const auto titleFromAbove = [this] { TestAccess::apps(*window).at(2)->y = -100; }; // its title, 9 points below its cell
    const auto titleFromTheLeft = [this] { TestAccess::apps(*window).at(5)->x = -110; };
    const struct {
        const char* why;
        QString typed;
        std::function<void()> move;
    } rows[] = {
        {"most names match, rows run far below the canvas", QStringLiteral("a"), nullptr},
        {"long titles only", QStringLiteral("éditeur"), nullptr},
        {"one match, with the keyboard focus", QStringLiteral("Application 17"), nullptr},
        {"no match", QStringLiteral("zzz"), nullptr},
        {"a hovered item just below the canvas", QStringLiteral("a"), belowHovered},
        {"an item right of the canvas with a long title", QStringLiteral("e"), titleFromTheRight},
        {"an item above the canvas", QStringLiteral("a"), titleFromAbove},
        {"an item left of the canvas with a long title", QStringLiteral("e"), titleFromTheLeft},
    };
    for (const auto& row : rows) {
        field()->setText(row.typed);
        TestAccess::appSurvolActuelle(*window) = nullptr;
        if (row.move)
            row.move();
        ASSERT_TRUE(TestAccess::mModeRecherche(*window)) << row.why;
        EXPECT_TRUE(paint(*window, canvas) == paintEverything(canvas)) << row.why;
    }
}

// The regions the canvas is asked to repaint, as its paint events carry them.
class RepaintRegions : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && recording)
            asked += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    bool recording = false;
    QRegion asked;
};

// A keystroke repaints only what it changes: the cells whose item, place,
// badge or focus ring it changes, as they were and as they are, and the
// field. The canvas kept as a screen keeps it (each repaint painted over the
// last one, in the region asked) must show what a whole repaint shows, after
// every key.
TEST_F(SearchPaintingTest, AfterEachKeyTheCanvasRepaintedWhereAskedIsTheCanvasRepaintedWhole)
{
    for (const char* name : {"Ormeau", "Ormeau doré", "Orme"})
        addApp(QString::fromUtf8(name));
    Canvas* canvas = window->Canvas1();
    RepaintRegions regions;
    canvas->installEventFilter(&regions);
    const auto render = [canvas](QImage& image, const QRegion& region) {
        QPainter eraser(&image);
        eraser.setCompositionMode(QPainter::CompositionMode_Clear);
        for (const QRect& r : region)
            eraser.fillRect(r, Qt::transparent);
        eraser.end();
        // The region's corner lands at the offset given.
        canvas->render(&image, region.boundingRect().topLeft(), region, QWidget::RenderFlags());
    };
    const auto whole = [&] {
        QImage image(canvas->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        render(image, QRegion(canvas->rect()));
        return image;
    };
    const auto editTo = [this](const QString& text) { field()->setText(text); };
    const auto typing = [this](const QString& text) { return [this, text] { type(text); }; };
    const auto hoverFirstMatch = [this] {
        const AppInfoRef& first = TestAccess::apps(*window).at(0);
        window->Canvas1_MouseMove(first->x + 10, first->y + 10);
    };
    const struct {
        const char* why;
        std::function<void()> act;
        bool onlyTheField; // nothing changes on the canvas but the text typed
    } keys[] = {
        {"a first letter: every name matches, rows far below the canvas", typing(QStringLiteral("i")), false},
        {"only the long titles: every cell changes", typing(QStringLiteral("t")), false},
        {"other matches", [&] { editTo(QStringLiteral("app")); }, false},
        {"letters that keep the same matches", typing(QStringLiteral("lication")), false},
        {"down to one match, which takes the focus ring", [&] { editTo(QStringLiteral("Application 17")); }, false},
        {"a deleted letter: the ring goes, matches come back", [&] { editTo(QStringLiteral("Application 1")); },
         false},
        {"the pointer over the first match: its hide badge", hoverFirstMatch, false},
        {"another letter: the hovered copy is gone", typing(QStringLiteral("3")), false},
        {"long titles overflowing their cells", [&] { editTo(QStringLiteral("éditeur")); }, false},
        {"three matches", [&] { editTo(QStringLiteral("orme")); }, false},
        {"the ring put on the second by the keyboard", [&] { press(Qt::Key_Return), press(Qt::Key_Right); }, false},
        {"a letter that leaves the ringed match last: the ring goes", typing(QStringLiteral("a")), false},
        {"no match", typing(QStringLiteral("zz")), false},
        {"still no match", typing(QStringLiteral("z")), true},
        {"the matches again", [&] { editTo(QStringLiteral("e")); }, false},
    };
    // Every repaint asked for done, the window's own resizing included.
    const auto settle = [] {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 50)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    // The offscreen platform's whole screen, which the window takes once shown.
    setCanvasSize(800, 800);
    settle();
    const QSize size = canvas->size();
    QImage kept = whole();
    for (const auto& key : keys) {
        regions.asked = QRegion();
        regions.recording = true;
        key.act();
        settle();
        regions.recording = false;
        ASSERT_EQ(canvas->size(), size) << key.why;
        if (key.why == std::string_view("the ring put on the second by the keyboard"))
            ASSERT_EQ(TestAccess::mIndexFocus(*window), 1);
        ASSERT_TRUE(TestAccess::mModeRecherche(*window)) << key.why;
        render(kept, regions.asked);
        EXPECT_TRUE(kept == whole()) << key.why;
        if (key.onlyTheField)
            EXPECT_TRUE((regions.asked - field()->geometry()).isEmpty())
                << key.why << ": " << regions.asked.boundingRect().width() << " × "
                << regions.asked.boundingRect().height() << " points repainted beyond the field";
    }
}

} // namespace
