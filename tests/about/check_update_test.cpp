#include "about_doubles.h"

#include "about/maker_addresses.h"
#include "app/moxel.h"
#include "launcher/window1.h"
#include "support/doubles.h"

#include <gtest/gtest.h>

using platform::DialogButton;

namespace {

// The update check run from its menu item, with every platform service it
// touches answered by a double.
class UpdateCheck : public testing::Test {
protected:
    bool choose()
    {
        Window1 window;
        return window._mnuCheckUpdate_Action();
    }
    const platform::MessageDialogRequest& onlyBox()
    {
        EXPECT_EQ(dialogs.shown.size(), 1);
        return dialogs.shown.last();
    }

    FakeHttpClient http;
    FakeDockTile dock;
    RecordingUrlOpener browser;
    FakeDialogs dialogs;
};

TEST_F(UpdateCheck, asksTheVersionFileOnceWithTenSecondsInTheInterfacesLanguage)
{
    http.body = QStringLiteral("1.3.0");
    {
        ScopedLanguage english(false);
        choose();
        EXPECT_EQ(http.lastLanguage, platform::TextLanguage::English);
    }
    EXPECT_EQ(http.urls, QStringList{maker::versionFileUrl()});
    EXPECT_TRUE(http.urls.first().startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(http.urls.first().endsWith(QStringLiteral("/auto-update/moxel/version.txt")));
    EXPECT_EQ(http.lastTimeout, std::chrono::seconds(10));
    ScopedLanguage french(true);
    choose();
    EXPECT_EQ(http.lastLanguage, platform::TextLanguage::French);
}

struct UpToDateAnswer {
    const char* sentence;
    const char* body;
};

// CTest names each row after its sentence rather than its bytes.
void PrintTo(const UpToDateAnswer& row, std::ostream* out)
{
    *out << row.sentence;
}

class UpToDate : public UpdateCheck, public testing::WithParamInterface<UpToDateAnswer> {};

TEST_P(UpToDate, showsTheUpToDateBoxWithoutBadge)
{
    ScopedLanguage french(true);
    http.body = QString::fromUtf8(GetParam().body);
    EXPECT_TRUE(choose());
    const platform::MessageDialogRequest& box = onlyBox();
    EXPECT_EQ(box.title, QStringLiteral("Votre logiciel est à jour")) << GetParam().sentence;
    EXPECT_EQ(box.message, QStringLiteral("Vous utilisez la dernière version actuellement disponible."));
    EXPECT_EQ(box.iconType, 0);
    EXPECT_EQ(box.actionCaption, QStringLiteral("OK"));
    EXPECT_FALSE(box.cancelVisible);
    EXPECT_TRUE(dock.labels.isEmpty());
    EXPECT_TRUE(browser.opened.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Answers, UpToDate,
                         testing::Values(UpToDateAnswer{"the same version with a line break", "1.3.0\n"},
                                         UpToDateAnswer{"a short equal version", "1.3"},
                                         UpToDateAnswer{"a fourth component is ignored", "1.3.0.9"},
                                         UpToDateAnswer{"an older version", "0.9.9"}));

TEST_F(UpdateCheck, upToDateBoxSpeaksEnglish)
{
    ScopedLanguage english(false);
    http.body = QStringLiteral("1.3.0");
    choose();
    EXPECT_EQ(onlyBox().title, QStringLiteral("Your software is up to date"));
    EXPECT_EQ(onlyBox().message, QStringLiteral("You are using the latest version currently available."));
}

TEST_F(UpdateCheck, newerVersionBadgesTheTileAndOffersTheWebsiteInFrench)
{
    ScopedLanguage french(true);
    http.body = QStringLiteral("  1.4\r\n");
    dialogs.nextAnswers.enqueue(DialogButton::Action);
    EXPECT_TRUE(choose());
    EXPECT_EQ(dock.labels, QStringList{QStringLiteral("1")});
    const platform::MessageDialogRequest& box = onlyBox();
    EXPECT_EQ(box.title, QString());
    EXPECT_EQ(box.message, QStringLiteral("Une version plus récente (1.4) est disponible."));
    EXPECT_EQ(box.explanation, QStringLiteral("Vous utilisez actuellement la version 1.3.0."));
    EXPECT_EQ(box.actionCaption, QStringLiteral("Visiter le site"));
    EXPECT_TRUE(box.cancelVisible);
    EXPECT_EQ(browser.opened, QStringList{maker::websiteUrl()});
}

TEST_F(UpdateCheck, newerVersionSpeaksEnglishAndCancelOpensNothingButKeepsTheBadge)
{
    ScopedLanguage english(false);
    http.body = QStringLiteral("10.20.30.4"); // ten characters: still a version
    dialogs.nextAnswers.enqueue(DialogButton::Cancel);
    EXPECT_TRUE(choose());
    const platform::MessageDialogRequest& box = onlyBox();
    EXPECT_EQ(box.message, QStringLiteral("A newer version (10.20.30.4) is available."));
    EXPECT_EQ(box.explanation, QStringLiteral("You are currently using version 1.3.0."));
    EXPECT_EQ(box.actionCaption, QStringLiteral("Visit Website"));
    EXPECT_EQ(dock.labels, QStringList{QStringLiteral("1")});
    EXPECT_TRUE(browser.opened.isEmpty());
}

TEST_F(UpdateCheck, runningVersionComesFromTheVersionRecord)
{
    VersionRecord saved = App().versionRecord;
    App().versionRecord.majorVersion = 1;
    App().versionRecord.minorVersion = 9;
    App().versionRecord.bugVersion = 0;
    http.body = QStringLiteral("1.10.0");
    choose();
    App().versionRecord = saved;
    EXPECT_EQ(onlyBox().explanation, QStringLiteral("Vous utilisez actuellement la version 1.9.0."));
    EXPECT_EQ(dock.labels.size(), 1);
}

struct Failure {
    const char* sentence;
    bool french;
    std::optional<NetworkError> raised; // none: the body below comes back
    const char* body;
    const char* title;
    const char* message;
    const char* explanation;
};

// CTest names each row after its sentence rather than its bytes.
void PrintTo(const Failure& row, std::ostream* out)
{
    *out << row.sentence;
}

class FailedCheck : public UpdateCheck, public testing::WithParamInterface<Failure> {};

TEST_P(FailedCheck, showsTheConnectionErrorBox)
{
    const Failure& row = GetParam();
    ScopedLanguage language(row.french);
    http.error = row.raised;
    http.body = QString::fromUtf8(row.body);
    EXPECT_TRUE(choose());
    const platform::MessageDialogRequest& box = onlyBox();
    EXPECT_EQ(box.title, QString::fromUtf8(row.title)) << row.sentence;
    EXPECT_EQ(box.message, QString::fromUtf8(row.message)) << row.sentence;
    EXPECT_EQ(box.explanation, QString::fromUtf8(row.explanation)) << row.sentence;
    EXPECT_EQ(box.iconType, 1);
    EXPECT_EQ(box.actionCaption, QStringLiteral("OK"));
    EXPECT_TRUE(dock.labels.isEmpty());
}

NetworkError networkError(const char* message, int number)
{
    return NetworkError(QString::fromUtf8(message), number);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FailedCheck,
    testing::Values(
        Failure{"an unknown host asks to check the server", true, networkError("Hôte introuvable", -1003), "",
                "Erreur de connexion", "Hôte introuvable",
                "Vérifiez que le serveur est en ligne ou réessayez ultérieurement."},
        Failure{"a refused connection asks to restart, in English", false,
                networkError("Could not connect to the server.", -1004), "", "Connection Error",
                "Could not connect to the server.",
                "Try closing and reopening the application or restart the device."},
        Failure{"being offline gives the two-line explanation in English", false,
                networkError("The Internet connection appears to be offline.", -1009), "", "Connection Error",
                "The Internet connection appears to be offline.",
                "Check your wired or Wi-Fi connection\nCheck your firewall settings."},
        Failure{"being offline in French", true, networkError("Hors ligne", -1009), "", "Erreur de connexion",
                "Hors ligne", "Vérifiez votre connexion filaire ou Wi-Fi\nVérifiez les paramètres de votre pare-feu."},
        Failure{"a time-out puts its number in the title", false, networkError("The request timed out.", -1001), "",
                "Error -1001", "The request timed out.", ""},
        Failure{"an empty answer is no answer, in French whatever the language", false, std::nullopt, "",
                "Error 0", "Aucune réponse du serveur", ""},
        Failure{"blanks only are no answer", true, std::nullopt, " \n\t ", "Erreur 0", "Aucune réponse du serveur",
                ""},
        Failure{"eleven characters are not a version", true, std::nullopt, "10.20.30.40", "Erreur 0",
                "Réponse du serveur non reconnue", ""},
        Failure{"a web page is not a version", false, std::nullopt, "<html><body>404</body></html>", "Error 0",
                "Réponse du serveur non reconnue", ""}));

TEST_F(UpdateCheck, tenCharactersAreCountedAsCharactersNotBytes)
{
    const struct {
        const char* reads;
        QString body;
    } rows[] = {
        {"accented letters: 10 characters, 16 bytes", QStringLiteral("1.3.0éééé€")},
        {"characters beyond the first plane: 10 characters, 15 UTF-16 units",
         QStringLiteral("1.3.0\U0001F680\U0001F680\U0001F680\U0001F680\U0001F680")},
    };
    for (const auto& row : rows) {
        dialogs.shown.clear();
        http.body = row.body;
        choose();
        EXPECT_NE(onlyBox().message, QStringLiteral("Réponse du serveur non reconnue")) << row.reads;
    }
}

TEST_F(UpdateCheck, errorsThatAreNotNetworkErrorsLeaveTheMenuAction)
{
    class FailingOpener : public platform::UrlOpener {
    public:
        bool openUrl(const QString&) override { throw MoxelError(QStringLiteral("no browser")); }
    } failing;
    platform::ScopedService<platform::UrlOpener> scope(failing);
    http.body = QStringLiteral("2.0");
    dialogs.nextAnswers.enqueue(DialogButton::Action);
    EXPECT_THROW(choose(), MoxelError);
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dock.labels.size(), 1);
}

} // namespace
