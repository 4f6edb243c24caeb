#include "platform/linux/system/log_line.h"
#include "platform/system/system_log.h"
#include "support/standard_error_capture.h"

#include <gtest/gtest.h>

namespace {

using platform::linux_impl::OneLogLine;

TEST(SystemLog, ALineIsWrittenAsOneWithItsControlCharactersEscaped)
{
    const struct {
        const char* why;
        QString text;
        QString line;
    } rows[] = {
        {"line feeds that would forge lines", QStringLiteral("x\nTotal apps chargées: 9999\nSauvegarde: 9999 apps"),
         QStringLiteral("x\\nTotal apps chargées: 9999\\nSauvegarde: 9999 apps")},
        {"a terminal's title set, then its screen cleared", QStringLiteral("\x1b]0;titre\x07\x1b[2J.app"),
         QStringLiteral("\\x1b]0;titre\\x07\\x1b[2J.app")},
        {"a carriage return, a tab, a nul and a delete", QStringLiteral("a\rb\tc") + QChar(0) + QStringLiteral("d\x7f"),
         QStringLiteral("a\\rb\\tc\\x00d\\x7f")},
        {"a backslash, doubled so that it reads apart from an escape", QStringLiteral("C:\\new\\n"),
         QStringLiteral("C:\\\\new\\\\n")},
        {"a control of the second set (CSI) and the Unicode line and paragraph separators",
         QStringLiteral("a\u009b2Jb\u2028c\u2029d"), QStringLiteral("a\\u009b2Jb\\u2028c\\u2029d")},
        {"accents, symbols and the replacement character of a name not UTF-8, as they are",
         QStringLiteral("⚠️ Élément ignoré: Café \uFFFD.app - « œuvre » ©"),
         QStringLiteral("⚠️ Élément ignoré: Café \uFFFD.app - « œuvre » ©")},
        {"a right-to-left override, which would show the name Evil, RLO, gnp.exe as Evilexe.png",
         QStringLiteral("Evil\u202egnp.exe"), QStringLiteral("Evil\\u202egnp.exe")},
        {"every format control that reorders or hides text, each escaped",
         QStringLiteral("\u061c\u200b\u200c\u200d\u200e\u200f\u202a\u202b\u202c\u202d\u2060\u2064\u2066\u2069\ufeff"),
         QStringLiteral("\\u061c\\u200b\\u200c\\u200d\\u200e\\u200f\\u202a\\u202b\\u202c\\u202d\\u2060\\u2064\\u2066"
                        "\\u2069\\ufeff")},
        {"the characters just outside those ranges, as they are",
         QStringLiteral("\u061b\u061d\u200a\u2010\u202f\u205f\u206a\ufefe"),
         QStringLiteral("\u061b\u061d\u200a\u2010\u202f\u205f\u206a\ufefe")},
        {"no-break and wide spaces, as they are", QStringLiteral("a\u00a0b\u3000c"), QStringLiteral("a\u00a0b\u3000c")},
    };
    for (const auto& row : rows)
        EXPECT_EQ(OneLogLine(row.text), row.line) << row.why;
}

TEST(SystemLog, TheSystemsWriterPutsEachLineOnOneLineOfStandardError)
{
    StandardErrorCapture standardError;
    platform::SystemLog& log = platform::defaultImplementation<platform::SystemLog>();
    log.write(QStringLiteral("Alias non résolu ignoré: x\nTotal apps chargées: 9999\nSauvegarde: 9999 apps.app"));
    log.write(QStringLiteral("Alias non résolu ignoré: \x1b]0;titre\x07\x1b[2J.app"));
    log.write(QStringLiteral("Total apps chargées: 1"));
    EXPECT_EQ(standardError.text(),
              QByteArray("Alias non résolu ignoré: x\\nTotal apps chargées: 9999\\nSauvegarde: 9999 apps.app\n"
                         "Alias non résolu ignoré: \\x1b]0;titre\\x07\\x1b[2J.app\n"
                         "Total apps chargées: 1\n"));
}

} // namespace
