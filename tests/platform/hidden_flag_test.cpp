#include "platform/hidden_flag.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DotHidden : public testing::Test {
protected:
    QString bundle(const QString& name)
    {
        const QString path = folder.path() + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }
    QByteArray list() const
    {
        QFile file(folder.path() + QStringLiteral("/.hidden"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    void writeList(const QByteArray& content) const
    {
        QFile file(folder.path() + QStringLiteral("/.hidden"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir folder;
    platform::HiddenFlag& flag = platform::defaultImplementation<platform::HiddenFlag>();
};

TEST_F(DotHidden, HidingAddsTheExactNameOnce)
{
    const QString odd = bundle(QStringLiteral("Bob's \"App\" $x.app"));
    flag.setHidden(odd, true);
    flag.setHidden(odd + QLatin1Char('/'), true);
    EXPECT_EQ(list(), QByteArray("Bob's \"App\" $x.app\n"));
}

TEST_F(DotHidden, OtherNamesStayAsTheyWere)
{
    writeList("notes.txt\nMail.app");
    flag.setHidden(bundle(QStringLiteral("Mail.app")), true);
    EXPECT_EQ(list(), QByteArray("notes.txt\nMail.app")) << "already listed: the file is left alone";

    flag.setHidden(bundle(QStringLiteral("Xcode.app")), true);
    EXPECT_EQ(list(), QByteArray("notes.txt\nMail.app\nXcode.app\n"));

    flag.setHidden(bundle(QStringLiteral("Mail.app")), false);
    EXPECT_EQ(list(), QByteArray("notes.txt\nXcode.app\n"));
}

TEST_F(DotHidden, UnhidingRemovesOnlyTheExactName)
{
    writeList("mail.app\nMail.app\nMail.app.old\nMail.app\n");
    flag.setHidden(bundle(QStringLiteral("Mail.app")), false);
    EXPECT_EQ(list(), QByteArray("mail.app\nMail.app.old\n"));
}

TEST_F(DotHidden, NothingIsWrittenWithoutCause)
{
    flag.setHidden(bundle(QStringLiteral("Mail.app")), false);
    EXPECT_EQ(list(), QByteArray("<none>")) << "unhiding with no list";
    flag.setHidden(folder.path() + QStringLiteral("/Gone.app"), true);
    EXPECT_EQ(list(), QByteArray("<none>")) << "a bundle that is not there";
    flag.setHidden(bundle(QStringLiteral("Two\nLines.app")), true);
    EXPECT_EQ(list(), QByteArray("<none>")) << "a name that no line can hold";
}

} // namespace
