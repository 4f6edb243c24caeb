/*
 * Tests the foundation layer with GoogleTest: Color's alpha conversion to and from QColor, errors
 * carrying a message and number, running external commands, the locale reported by the defaults
 * tool, and property-list parsing. The locale test changes environment variables and sets them
 * back before it ends.
 */
#include "platform/core/color.h"
#include "platform/core/errors.h"
#include "platform/linux/property_lists/in_process_tools.h"
#include "platform/linux/property_lists/plist_file.h"
#include "platform/property_lists/command_runner.h"
#include "support/doubles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ColorConversion, AlphaIsATransparencyInOnePlace)
{
    const Color opaque = Color::rgb(75, 175, 247, 0);
    EXPECT_EQ(opaque.toQColor(), QColor(75, 175, 247, 255));
    // Color's alpha counts transparency, so it is 255 minus QColor's: 0 becomes 255, and QColor
    // alpha 55 becomes 200.
    EXPECT_EQ(Color::fromQColor(QColor(1, 2, 3, 55)), Color::rgb(1, 2, 3, 200));
    for (int a = 0; a < 256; ++a)
        EXPECT_EQ(Color::fromQColor(Color::rgb(9, 8, 7, a).toQColor()).alpha, a);
}

TEST(Errors, CarryMessageAndNumber)
{
    try {
        // Catching as MoxelError shows that both values can be read through the base type.
        throw NetworkError(QStringLiteral("Aucune réponse du serveur"), -1003);
    } catch (const MoxelError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Aucune réponse du serveur"));
        EXPECT_EQ(error.errorNumber(), -1003);
    }
}

TEST(CommandRunner, RunsAnArgumentListWithoutAShell)
{
    // The quotes, $HOME, semicolon and backticks reach echo as one literal argument, and echo adds
    // the newline.
    const platform::CommandResult result =
        RunCommand({QStringLiteral("/bin/echo"), QStringLiteral("a \"b\" $HOME; `x`")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, QStringLiteral("a \"b\" $HOME; `x`\n"));
    EXPECT_NE(RunCommand({QStringLiteral("/bin/false")}).exitCode, 0);
    // A program that cannot be started still gives a nonzero exit code.
    EXPECT_NE(RunCommand({QStringLiteral("/nonexistent/tool")}).exitCode, 0);
}

TEST(DefaultsTool, AppleLocaleComesFromTheLocaleVariables)
{
    const QByteArray saved[] = {qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG")};
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qputenv("LANG", "fr_CA.UTF-8");
    // With LC_ALL and LC_MESSAGES unset, LANG decides, and its encoding suffix is dropped:
    // fr_CA.UTF-8 gives fr_CA.
    auto result = RunCommand({"/usr/bin/defaults", "read", "-g", "AppleLocale"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, QStringLiteral("fr_CA\n"));
    // LC_ALL wins over LANG, and the @euro modifier is dropped as well.
    qputenv("LC_ALL", "de_DE@euro");
    EXPECT_EQ(RunCommand({"/usr/bin/defaults", "read", "-g", "AppleLocale"}).output, QStringLiteral("de_DE\n"));
    qputenv("LC_ALL", "C");
    EXPECT_NE(RunCommand({"/usr/bin/defaults", "read", "-g", "AppleLocale"}).exitCode, 0);
    qputenv("LC_ALL", saved[0]);
    qputenv("LC_MESSAGES", saved[1]);
    qputenv("LANG", saved[2]);
    // When the saved value is empty, LC_ALL is removed rather than left set to an empty value.
    if (saved[0].isEmpty())
        qunsetenv("LC_ALL");
}

TEST(PropertyLists, ReadsXmlAndBinaryAndRejectsTheRest)
{
    const QString data = QStringLiteral(MOXEL_TEST_DATA) + "/plists/";
    const auto xml = platform::linux_impl::ReadPropertyListFile(data + "CotEditor-Info.plist");
    ASSERT_TRUE(xml.has_value());
    EXPECT_FALSE(xml->toMap().value("CFBundleIdentifier").toString().isEmpty());
    const auto binary = platform::linux_impl::ReadPropertyListFile(data + "idb-TableSearch-Info.plist");
    ASSERT_TRUE(binary.has_value());
    EXPECT_FALSE(binary->toMap().isEmpty());

    // The inputs are empty bytes, plain text, a binary header with only two bytes after it, and an
    // XML plist cut off inside its dictionary.
    for (const QByteArray& junk : {QByteArray(), QByteArray("not a plist"), QByteArray("bplist00\x01\x02", 10),
                                   QByteArray("<?xml version=\"1.0\"?><plist><dict><key>a</key>")})
        EXPECT_FALSE(platform::linux_impl::ParsePropertyList(junk).has_value()) << junk.constData();
}

TEST(PropertyLists, AStringHoldingANulDoesNotAbort)
{
    QByteArray bytes("bplist00");
    // The literal is split so that the hex escape ends at 0x53; otherwise the a would become part
    // of the escape.
    bytes.append("\x53" "a", 2).append('\0').append('b'); // ASCII string of 3 characters at offset 8
    bytes.append('\x08');                                  // offset table at 12
    bytes.append(QByteArray(6, '\0'));                      // unused bytes, sort version
    bytes.append('\x01').append('\x01');                   // offset and reference sizes
    // These three 8-byte big-endian values give one object, top object 0, and the offset table at
    // 12. With the 8 bytes before them, they make a 32-byte trailer.
    for (quint64 value : {quint64(1), quint64(0), quint64(12)})
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes.append(char((value >> shift) & 0xff));
    const auto parsed = platform::linux_impl::ParsePropertyList(bytes);
    ASSERT_TRUE(parsed.has_value());
    // libplist keeps the text up to the NUL; what matters is that nothing aborts.
    EXPECT_TRUE(parsed->toString().startsWith(QLatin1Char('a')));
}

} // namespace
