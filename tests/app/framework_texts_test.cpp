#include "app/moxel.h"
#include "platform/desktop/message_dialogs.h"
#include "support/doubles.h"

#include <QApplication>
#include <QColorDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct Locale {
    const char* sentence;
    const char* appleLocale;
    const char* cancel;
    const char* colourPanelTitle;
};

// CTest names each row after its sentence.
void PrintTo(const Locale& row, std::ostream* out)
{
    *out << row.sentence;
}

// Qt's own texts after start-up has read the system locale.
class FrameworkTexts : public testing::TestWithParam<Locale> {
protected:
    void TearDown() override
    {
        // Back to Qt's English, then to the French flag the other tests expect.
        StartUpWithLocale("en_US");
        App().LangFR = true;
    }
};

// The caption of the cancel button of the message dialog the platform shows,
// which the test then presses.
QString defaultCancelCaption()
{
    QString caption;
    QTimer::singleShot(0, qApp, [&caption] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (QAbstractButton* button : box->buttons()) {
            if (box->buttonRole(button) == QMessageBox::RejectRole) {
                caption = button->text();
                button->click();
            }
        }
    });
    platform::MessageDialogRequest request;
    request.message = QStringLiteral("Une version plus récente (2.0) est disponible.");
    request.cancelVisible = true;
    EXPECT_EQ(platform::defaultImplementation<platform::MessageDialogs>().showModal(request),
              platform::DialogButton::Cancel);
    return caption;
}

TEST_P(FrameworkTexts, followTheInterfaceLanguage)
{
    const Locale& row = GetParam();
    StartUpWithLocale(row.appleLocale);
    EXPECT_EQ(defaultCancelCaption(), QString::fromUtf8(row.cancel));
    const QColorDialog panel;
    EXPECT_EQ(panel.windowTitle(), QString::fromUtf8(row.colourPanelTitle));
}

INSTANTIATE_TEST_SUITE_P(
    Locales, FrameworkTexts,
    testing::Values(Locale{"a French system gives French buttons", "fr_FR", "Annuler", "Sélectionner une couleur"},
                    Locale{"French of Canada is French too", "fr_CA", "Annuler", "Sélectionner une couleur"},
                    Locale{"an American system keeps Qt's English", "en_US", "Cancel", "Select Color"},
                    Locale{"a German system has the English interface, Qt's texts included", "de_DE", "Cancel",
                           "Select Color"}));

} // namespace
