#include "search/search_fixture.h"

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
        window->ChargerBadgeSuppression();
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
        for (const AppInfoRef& app : window->apps) {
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
        window->apps.at(40)->y = 903; // its badge rises 5 points into the canvas
        window->appSurvolActuelle = window->apps.at(40);
    };
    const auto titleFromTheRight = [this] { window->apps.at(0)->x = 1450; }; // a long title, centred past the edge
    const auto titleFromAbove = [this] { window->apps.at(2)->y = -100; }; // its title, 9 points below its cell
    const auto titleFromTheLeft = [this] { window->apps.at(5)->x = -110; };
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
        window->appSurvolActuelle = nullptr;
        if (row.move)
            row.move();
        ASSERT_TRUE(window->mModeRecherche) << row.why;
        EXPECT_TRUE(paint(*window, canvas) == paintEverything(canvas)) << row.why;
    }
}

} // namespace
