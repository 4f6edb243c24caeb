/*
 * Checks the about box built through Wnd_AboutBox::Shared: its texts in both languages, control
 * geometry, drawn pictures, hover cursors, link and donation clicks, and the menu action that
 * shows it modally. The fixture builds the box lazily on the first box() call, so a test picks its
 * language with ScopedLanguage before that call. Addresses the box opens are recorded by the
 * fixture's RecordingUrlOpener, and TearDown deletes whatever box remains.
 */
#include "about_doubles.h"

#include "about/about_box.h"
#include "about/maker_addresses.h"
#include "app/moxel.h"
#include "launcher/window1.h"
#include "support/labels_shown_whole.h"
#include "widgets/canvas.h"
#include "widgets/mouse_label.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// Builds a fresh box for each test and disposes of it after.
class AboutBox : public testing::Test {
protected:
    // Fetches the shared box once per test and keeps it, so every call in one test sees the same
    // box.
    Wnd_AboutBox* box()
    {
        if (!box_)
            box_ = Wnd_AboutBox::Shared();
        return box_;
    }
    // box_ is a QPointer: if the box was destroyed during the test it reads null, and deleting
    // null does nothing.
    void TearDown() override { delete box_; }

    // Sends a synthetic enter at local, scene and global point (1, 1); sendEvent delivers it at
    // once, so the hover handlers have run when it returns.
    static void enter(QWidget* control)
    {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(control, &event);
    }
    static void leave(QWidget* control)
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(control, &event);
    }

    // Receives the addresses the box opens; the click test reads opened in call order.
    RecordingUrlOpener browser;
    QPointer<Wnd_AboutBox> box_;
};

TEST_F(AboutBox, frenchBoxShowsNameVersionAndBlueUnderlinedLink)
{
    ScopedLanguage french(true);
    EXPECT_EQ(box()->size(), QSize(332, 400));
    EXPECT_TRUE(box()->windowTitle().isEmpty());
    EXPECT_EQ(box()->Label_Title()->text(), QStringLiteral("Moxel"));
    EXPECT_EQ(box()->findChild<QLabel*>(QStringLiteral("Label_version"))->text(), QStringLiteral("Version 1.3"));
    EXPECT_EQ(box()->findChild<QLabel*>(QStringLiteral("Label_version"))->font().pixelSize(), 11);
    MouseLabel* link = box()->findChild<MouseLabel*>(QStringLiteral("Label_url"));
    EXPECT_EQ(link->text(), QStringLiteral("Cliquez ici pour visiter notre site web"));
    EXPECT_EQ(link->font().pixelSize(), 11);
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(box()->findChild<QLabel*>(QStringLiteral("Label_Copyright"))->font().pixelSize(), 12);
    EXPECT_FALSE(box()->findChild<QLabel*>(QStringLiteral("Label_Copyright"))->text().isEmpty());
}

TEST_F(AboutBox, englishBoxChangesOnlyTheLinkText)
{
    ScopedLanguage english(false);
    EXPECT_EQ(box()->findChild<MouseLabel*>(QStringLiteral("Label_url"))->text(), QStringLiteral("Click here to visit our website"));
    EXPECT_EQ(box()->findChild<QLabel*>(QStringLiteral("Label_version"))->text(), QStringLiteral("Version 1.3"));
    EXPECT_EQ(box()->Label_Title()->text(), QStringLiteral("Moxel"));
}

TEST_F(AboutBox, controlsStandWhereTheDesignPutsThem)
{
    EXPECT_EQ(box()->Canvas1()->geometry(), QRect(134, 28, 64, 64));
    EXPECT_EQ(box()->Label_Title()->geometry(), QRect(116, 101, 100, 20));
    EXPECT_EQ(box()->findChild<QLabel*>(QStringLiteral("Label_version"))->geometry(), QRect(136, 143, 82, 20));
    EXPECT_EQ(box()->findChild<MouseLabel*>(QStringLiteral("Label_url"))->geometry(), QRect(43, 175, 245, 20));
    EXPECT_EQ(box()->findChild<QLabel*>(QStringLiteral("Label_Copyright"))->geometry(), QRect(67, 353, 221, 20));
    EXPECT_EQ(box()->findChild<Canvas*>(QStringLiteral("Canvas2"))->geometry(), QRect(72, 216, 188, 109));
}

TEST_F(AboutBox, iconAndDonationPicturesAreDrawn)
{
    for (Canvas* canvas : {box()->Canvas1(), box()->findChild<Canvas*>(QStringLiteral("Canvas2"))}) {
        // grab renders the canvas; a centre pixel that is neither transparent nor the window's
        // background shows that its paint handler drew something there.
        const QImage drawn = canvas->grab().toImage();
        const QColor centre = drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
        EXPECT_GT(centre.alpha(), 0) << canvas->objectName().toStdString();
        EXPECT_NE(centre, box()->palette().color(QPalette::Window)) << canvas->objectName().toStdString();
    }
}

TEST_F(AboutBox, linkAndDonationShowTheFingerOnlyWhileThePointerIsOverThem)
{
    for (QWidget* control : {static_cast<QWidget*>(box()->findChild<MouseLabel*>(QStringLiteral("Label_url"))), static_cast<QWidget*>(box()->findChild<Canvas*>(QStringLiteral("Canvas2")))}) {
        enter(control);
        EXPECT_EQ(control->cursor().shape(), Qt::PointingHandCursor) << control->objectName().toStdString();
        leave(control);
        EXPECT_EQ(control->cursor().shape(), Qt::ArrowCursor) << control->objectName().toStdString();
    }
    // Controls with no link keep the arrow cursor while hovered.
    for (QWidget* still : {static_cast<QWidget*>(box()->Canvas1()), static_cast<QWidget*>(box()->Label_Title()),
                           static_cast<QWidget*>(box()->findChild<QLabel*>(QStringLiteral("Label_version")))}) {
        enter(still);
        EXPECT_EQ(still->cursor().shape(), Qt::ArrowCursor) << still->objectName().toStdString();
    }
}

TEST_F(AboutBox, clicksOpenTheWebsiteAndTheDonationPageAndKeepTheBoxOpen)
{
    box()->show();
    // Setting this variable to a file path saves an image of the shown box to that file.
    if (qEnvironmentVariableIsSet("MOXEL_ABOUT_SNAPSHOT"))
        box()->grab().save(qEnvironmentVariable("MOXEL_ABOUT_SNAPSHOT"));
    QTest::mouseClick(box()->findChild<MouseLabel*>(QStringLiteral("Label_url")), Qt::LeftButton);
    // (90, 50) lies near the centre of the 188 by 109 canvas.
    QTest::mouseClick(box()->findChild<Canvas*>(QStringLiteral("Canvas2")), Qt::LeftButton, {}, QPoint(90, 50));
    ASSERT_EQ(browser.opened.size(), 2);
    EXPECT_EQ(browser.opened[0], maker::websiteUrl());
    const QUrl donation(browser.opened[1]);
    // Only the donation address's shape is checked: https, path /donate/ and a single
    // hosted_button_id item, whose value is left unchecked.
    EXPECT_EQ(donation.scheme(), QStringLiteral("https"));
    EXPECT_EQ(donation.path(), QStringLiteral("/donate/"));
    const QUrlQuery query(donation);
    ASSERT_EQ(query.queryItems().size(), 1);
    EXPECT_EQ(query.queryItems().first().first, QStringLiteral("hosted_button_id"));
    EXPECT_TRUE(box()->isVisible());
}

// The menu action shows the box modally and returns once it is closed; About
// then builds a new box with the same contents.
TEST(AboutAction, showsTheBoxModallyAndBuildsItAgainAfterClosing)
{
    ScopedLanguage english(false);
    Window1 window;
    // A second round checks that a box is built again after the first one was closed and
    // destroyed.
    for (int round = 0; round < 2; ++round) {
        QPointer<Wnd_AboutBox> seen;
        bool modal = false;
        QString link;
        // Runs once the action's modal loop processes events: it inspects the active modal widget
        // and closes it, which lets the action return; with no modal about box it does nothing and
        // modal stays false.
        QTimer::singleShot(0, [&] {
            seen = qobject_cast<Wnd_AboutBox*>(QApplication::activeModalWidget());
            if (!seen)
                return;
            modal = seen->isModal() && seen->isVisible();
            link = seen->findChild<MouseLabel*>(QStringLiteral("Label_url"))->text();
            seen->close();
        });
        EXPECT_TRUE(window._mnuAbout_Action());
        EXPECT_TRUE(modal) << "round " << round;
        EXPECT_EQ(link, QStringLiteral("Click here to visit our website"));
        // The QPointer reads null once the closed box has been destroyed.
        EXPECT_TRUE(seen.isNull()) << "a closed box is gone";
    }
}

// The parameter is the language flag, true for French and false for English, as ScopedLanguage
// takes it in the tests above.
class AboutBoxLabels : public AboutBox, public testing::WithParamInterface<bool> {};

TEST_P(AboutBoxLabels, showTheirWholeTextAtTheDesignSize)
{
    ScopedLanguage language(GetParam());
    EXPECT_EQ(LabelsNotShownWhole(*box()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Languages, AboutBoxLabels, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& language) {
                             // Names the instances InFrench and InEnglish instead of by their
                             // index.
                             return language.param ? "InFrench" : "InEnglish";
                         });

} // namespace
