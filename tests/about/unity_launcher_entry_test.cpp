#include "platform/linux/desktop/unity_launcher_entry.h"
#include "support/private_session_bus.h"

#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The two named connections of the test, closed before its bus stops.
class PrivateBus : public PrivateSessionBus {
public:
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("moxel-test-sender"));
        QDBusConnection::disconnectFromBus(QStringLiteral("moxel-test-listener"));
    }
    QDBusConnection connect(const char* name) const
    {
        return QDBusConnection::connectToBus(address, QString::fromLatin1(name));
    }
};

class LauncherEntryListener : public QObject {
    Q_OBJECT
public:
    QList<QDBusMessage> received;
public slots:
    void onUpdate(const QDBusMessage& message) { received.append(message); }
};

// The launcher entry shows counts only: a label that is not a whole number
// goes out as a hidden count.
TEST(UnityLauncherEntry, theBadgeGoesOutAsAnUpdateSignalWithItsCount)
{
    if (!PrivateSessionBus::available())
        GTEST_SKIP() << "dbus-daemon is not installed";
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    QDBusConnection listener = bus.connect("moxel-test-listener");
    ASSERT_TRUE(listener.isConnected());
    LauncherEntryListener heard;
    ASSERT_TRUE(listener.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                 QStringLiteral("Update"), &heard, SLOT(onUpdate(QDBusMessage))));
    platform::UnityLauncherEntry entry(bus.connect("moxel-test-sender"));

    const struct {
        const char* label;
        qint64 count;
        bool visible;
    } rows[] = {
        {"1", 1, true},
        {"12", 12, true},
        {"", 0, false},
        {"new", 0, false},
    };
    for (const auto& row : rows) {
        heard.received.clear();
        entry.setBadgeLabel(QString::fromUtf8(row.label));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.received.isEmpty(); }, 5000)) << row.label;
        const QList<QVariant> arguments = heard.received.first().arguments();
        ASSERT_EQ(arguments.size(), 2) << row.label;
        // The desktop entry that the install puts in share/applications.
        EXPECT_EQ(arguments[0].toString(), QStringLiteral("application://moxel.desktop")) << row.label;
        const QVariantMap properties = qdbus_cast<QVariantMap>(arguments[1]);
        EXPECT_EQ(properties.value(QStringLiteral("count")).toLongLong(), row.count) << row.label;
        EXPECT_EQ(properties.value(QStringLiteral("count-visible")).toBool(), row.visible) << row.label;
    }
}

} // namespace

#include "unity_launcher_entry_test.moc"
