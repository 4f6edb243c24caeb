#include "launcher/window1.h"
#include "widgets/canvas.h"
#include "widgets/text_field.h"

#include <QFontDatabase>
#include <QPainter>
#include <QSignalBlocker>

#include <cmath>

namespace {

const QString kPlaceholder = QStringLiteral("Rechercher...");
constexpr int kFieldWidth = 250;
constexpr int kFieldHeight = 25;
constexpr int kFieldTop = 50;
constexpr int kMargin = 10;
constexpr int kBadgeSide = 18;
constexpr int kBadgeInset = 4;

void setTextColour(TextField& field, const QColor& colour)
{
    QPalette palette = field.palette();
    palette.setColor(QPalette::Text, colour);
    field.setPalette(palette);
}

} // namespace

void Window1::ConfigurerTextFieldRecherche()
{
    TextField* field = TextField1();
    {
        // The placeholder is the field's own text, not a search: the launcher
        // opens on its first page, and the first focus empties the field.
        const QSignalBlocker noSearch(field);
        field->setText(kPlaceholder);
    }
    field->setVisible(true);
    field->setEnabled(true);
    field->setReadOnly(false);

    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, mCouleurFond.toQColor());
    palette.setColor(QPalette::Window, mCouleurFond.toQColor());
    palette.setColor(QPalette::Text, Qt::white);
    field->setPalette(palette);
    field->setFrame(false);
    field->setAutoFillBackground(true);
    // The launcher's colour, opaque, also when the settings window changes it
    // later.
    field->backgroundColour = [this] {
        return Color::rgb(mCouleurFond.red, mCouleurFond.green, mCouleurFond.blue).toQColor();
    };

    // The platform's system font; sizes are screen points, as every position is.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(18);
    field->setFont(font);
}

void Window1::PositionnerTextFieldRecherche()
{
    TextField* field = TextField1();
    const int canvasWidth = Canvas1()->width();
    int left = static_cast<int>(std::trunc((canvasWidth - kFieldWidth) / 2.0));
    if (left < kMargin)
        left = kMargin;
    // The right margin wins on a narrow canvas, even past the left edge.
    if (canvasWidth - kMargin < left + kFieldWidth)
        left = canvasWidth - kFieldWidth - kMargin;
    field->setGeometry(left, kFieldTop, kFieldWidth, kFieldHeight);

    Canvas* badge = CanvasBadge();
    if (!badge)
        return;
    const int badgeTop = static_cast<int>(std::trunc(kFieldTop + (kFieldHeight - kBadgeSide) / 2.0));
    badge->setGeometry(left + kFieldWidth - kBadgeSide - kBadgeInset, badgeTop, kBadgeSide, kBadgeSide);
    badge->setVisible(badgeVisible);
    badge->setAutoFillBackground(false);
    badge->setAttribute(Qt::WA_TranslucentBackground, true);
    // A click on the badge is the badge's alone: it must not reach the canvas
    // below, where a click on empty space would close the launcher.
    badge->setAttribute(Qt::WA_NoMousePropagation, true);
}

void Window1::TextField1_TextChanged()
{
    const QString texte = TextField1()->text();
    const qint64 anneauAvant = mFocusActif ? mIndexFocus : -1;
    mTextRecherche = texte.trimmed();
    if (!texte.isEmpty())
        AfficherBadgeSuppression();
    else
        CacherBadgeSuppression();

    if (!mTextRecherche.isEmpty()) {
        FiltrerEtAfficherRecherche(mTextRecherche);
    } else {
        mModeRecherche = false;
        AfficherPage(pageActuelle);
    }
    // The focus stays on a match only when it is the only one.
    if (apps.size() > 1) {
        mFocusActif = false;
        mIndexFocus = -1;
        // The search repainted the cells whose ring it moved; a ring that it
        // left in place is gone now.
        UpdateCanvasItem(anneauAvant);
    }
}

void Window1::TextField1_FocusReceived()
{
    TextField* field = TextField1();
    if (field->text().compare(kPlaceholder, Qt::CaseInsensitive) != 0)
        return;
    field->setText(QString());
    setTextColour(*field, Qt::white);
}

void Window1::TextField1_FocusLost()
{
    // The guarded close disables the field, which takes its focus away: the
    // launcher is ending and shows no page again.
    if (mFermetureEnCours)
        return;
    TextField* field = TextField1();
    if (!field->text().trimmed().isEmpty())
        return; // a search in progress stays
    setTextColour(*field, Qt::white);
    mModeRecherche = false;
    AfficherPage(pageActuelle);
}

void Window1::CanvasBadge_MouseEnter()
{
    setCursor(Qt::PointingHandCursor);
    AnimerBadgeHover(true);
}

void Window1::CanvasBadge_MouseExit()
{
    setCursor(Qt::ArrowCursor);
    AnimerBadgeHover(false);
}

void Window1::CanvasBadge_Paint(QPainter& g)
{
    const Canvas* badge = CanvasBadge();
    const int w = badge->width();
    const int h = badge->height();

    // Nothing is filled: the badge is transparent, and the canvas below shows
    // around its disc. (Writing transparent pixels would punch through to
    // black on a window without an alpha channel.)
    g.setPen(Qt::NoPen);
    if (badgeSuppressionPicture) {
        g.setBrush(Color::rgb(0, 0, 0, 80).toQColor());
        g.drawEllipse(0, 0, w, h);
        const QImage& picture = *badgeSuppressionPicture;
        g.drawImage(QRectF(2, 2, w - 4, h - 4), picture, QRectF(picture.rect()));
        return;
    }
    // No picture: a cross of our own on a darker disc.
    g.setBrush(Color::rgb(0, 0, 0, 100).toQColor());
    g.drawEllipse(0, 0, w, h);
    g.setPen(QPen(Qt::white));
    g.drawLine(3, 3, w - 3, h - 3);
    g.drawLine(3, h - 3, w - 3, 3);
}

bool Window1::CanvasBadge_MouseDown(qint64, qint64)
{
    CacherBadgeSuppression();
    mTextRecherche.clear();
    mModeRecherche = false;
    TextField1()->setText(QString());
    AfficherPage(pageActuelle);
    TextField1()->setFocus(Qt::OtherFocusReason);
    return false;
}
