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
         QStringLiteral("\u061b\u061d\u200a\u2010\u202f\u205f\u2070\ufefe"),
         QStringLiteral("\u061b\u061d\u200a\u2010\u202f\u205f\u2070\ufefe")},
        {"no-break and wide spaces, as they are", QStringLiteral("a\u00a0b\u3000c"), QStringLiteral("a\u00a0b\u3000c")},
    };
    for (const auto& row : rows)
        EXPECT_EQ(OneLogLine(row.text), row.line) << row.why;
}

QString text(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}

TEST(SystemLog, EveryCharacterThatDrawsNothingIsEscaped)
{
    // The first and the last of each range, between two letters that show
    // where the escape sits.
    const struct {
        const char* why;
        char32_t codePoint;
        const char* escape;
    } rows[] = {
        {"the soft hyphen", 0x00ad, "\\u00ad"},
        {"the combining grapheme joiner", 0x034f, "\\u034f"},
        {"the Hangul choseong filler", 0x115f, "\\u115f"},
        {"the Hangul jungseong filler", 0x1160, "\\u1160"},
        {"the Hangul filler", 0x3164, "\\u3164"},
        {"the halfwidth Hangul filler", 0xffa0, "\\uffa0"},
        {"the first Mongolian free variation selector", 0x180b, "\\u180b"},
        {"the Mongolian vowel separator", 0x180e, "\\u180e"},
        {"the fourth Mongolian free variation selector", 0x180f, "\\u180f"},
        {"the first deprecated format control (inhibit symmetric swapping)", 0x206a, "\\u206a"},
        {"the last deprecated format control (nominal digit shapes)", 0x206f, "\\u206f"},
        {"an unassigned code point kept ignorable among the invisible operators", 0x2065, "\\u2065"},
        {"the first variation selector", 0xfe00, "\\ufe00"},
        {"the sixteenth variation selector, the emoji one", 0xfe0f, "\\ufe0f"},
        {"the first unassigned ignorable before the specials", 0xfff0, "\\ufff0"},
        {"the interlinear annotation anchor", 0xfff9, "\\ufff9"},
        {"the interlinear annotation terminator", 0xfffb, "\\ufffb"},
        {"the Arabic number sign, a format character of another block", 0x0600, "\\u0600"},
        {"the Kaithi number sign, a format character past the first plane", 0x110bd, "\\U000110bd"},
        {"the first musical symbol format control (begin beam)", 0x1d173, "\\U0001d173"},
        {"the last musical symbol format control (end phrase)", 0x1d17a, "\\U0001d17a"},
        {"the reserved code point before the tags", 0xe0000, "\\U000e0000"},
        {"the language tag", 0xe0001, "\\U000e0001"},
        {"the tag space", 0xe0020, "\\U000e0020"},
        {"the cancel tag", 0xe007f, "\\U000e007f"},
        {"the seventeenth variation selector", 0xe0100, "\\U000e0100"},
        {"the two hundred and fifty-sixth variation selector", 0xe01ef, "\\U000e01ef"},
        {"the last reserved ignorable code point", 0xe0fff, "\\U000e0fff"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(OneLogLine(QLatin1String("a") + text(row.codePoint) + QLatin1String("b")),
                  QLatin1String("a") + QLatin1String(row.escape) + QLatin1String("b"))
            << row.why << ", U+" << QString::number(uint(row.codePoint), 16).toStdString();
}

TEST(SystemLog, VisibleNeighboursOfTheInvisibleOnesStayAsTheyAre)
{
    const struct {
        const char* why;
        char32_t codePoint;
    } rows[] = {
        {"an accented letter", 0x00e9},
        {"the no-break space, a space that shows", 0x00a0},
        {"the not sign, before the soft hyphen", 0x00ac},
        {"the registered sign, after it", 0x00ae},
        {"a combining mark next to the grapheme joiner", 0x034e},
        {"the Hangul letter before the fillers", 0x115e},
        {"the Hangul letter after them", 0x1161},
        {"the Mongolian nirugu, before the variation selectors", 0x180a},
        {"the Mongolian digit zero, after them", 0x1810},
        {"the superscript zero, after the deprecated format controls", 0x2070},
        {"the Hangul letter before the Hangul filler", 0x3163},
        {"the presentation form after the variation selectors", 0xfe10},
        {"the object replacement character, after the annotation controls", 0xfffc},
        {"the musical combining flag before the format controls", 0x1d172},
        {"the musical combining accent after them", 0x1d17b},
        {"an emoji past the first plane", 0x1f600},
        {"a character of the last plane of private use", 0x100000},
    };
    for (const auto& row : rows) {
        const QString line = QLatin1String("a") + text(row.codePoint) + QLatin1String("b");
        EXPECT_EQ(OneLogLine(line), line) << row.why;
    }
}

TEST(SystemLog, EmojisKeepTheirSelectorWhereItShowsAndTheirJoinerIsEscaped)
{
    const struct {
        const char* why;
        QString text;
        QString line;
    } rows[] = {
        {"woman, zero-width joiner, laptop: the joiner alone is escaped", text(0x1f469) + text(0x200d) + text(0x1f4bb),
         text(0x1f469) + QLatin1String("\\u200d") + text(0x1f4bb)},
        {"the warning sign made a colour emoji, as the log's own warnings begin", QStringLiteral("\u26a0\ufe0f Erreur"),
         QStringLiteral("\u26a0\ufe0f Erreur")},
        {"the copyright sign made a colour emoji", QStringLiteral("\u00a9\ufe0f"), QStringLiteral("\u00a9\ufe0f")},
        {"the selector after an emoji that is a colour one already, which changes nothing",
         text(0x1f600) + text(0xfe0f), text(0x1f600) + QLatin1String("\\ufe0f")},
        {"a second selector after the first", QStringLiteral("\u26a0\ufe0f\ufe0f"),
         QStringLiteral("\u26a0\ufe0f\\ufe0f")},
        {"the text selector after a pictograph that is text already", QStringLiteral("\u26a0\ufe0e"),
         QStringLiteral("\u26a0\\ufe0e")},
        {"the emoji selector after an escaped character", QStringLiteral("\u00ad\ufe0f"),
         QStringLiteral("\\u00ad\\ufe0f")},
    };
    for (const auto& row : rows)
        EXPECT_EQ(OneLogLine(row.text), row.line) << row.why;
}

TEST(SystemLog, ALoneSurrogateIsEscapedAndAPairIsKept)
{
    const QChar high(char16_t(0xd83d));
    const QChar low(char16_t(0xde00));
    const struct {
        const char* why;
        QString text;
        QString line;
    } rows[] = {
        {"a high surrogate at the end", QStringLiteral("a") + high, QStringLiteral("a\\ud83d")},
        {"a low surrogate alone", QStringLiteral("a") + low + QStringLiteral("b"), QStringLiteral("a\\ude00b")},
        {"a pair the wrong way round", QString(low) + high, QStringLiteral("\\ude00\\ud83d")},
        {"two high surrogates, then a low one: the second pairs", QString(high) + high + low,
         QStringLiteral("\\ud83d") + high + low},
        {"a pair, the emoji it makes kept", QString(high) + low, QString(high) + low},
    };
    for (const auto& row : rows)
        EXPECT_EQ(OneLogLine(row.text), row.line) << row.why;
}

TEST(SystemLog, AliasesThatDifferOnlyByInvisibleCharactersReadApart)
{
    StandardErrorCapture standardError;
    platform::SystemLog& log = platform::defaultImplementation<platform::SystemLog>();
    log.write(QStringLiteral("Alias non résolu ignoré: Brouillon.app"));
    log.write(QStringLiteral("Alias non résolu ignoré: Brou\u00adillon.app"));
    log.write(QStringLiteral("Alias non résolu ignoré: Brouillon\u3164.app"));
    EXPECT_EQ(standardError.text(),
              QByteArray("Alias non résolu ignoré: Brouillon.app\n"
                         "Alias non résolu ignoré: Brou\\u00adillon.app\n"
                         "Alias non résolu ignoré: Brouillon\\u3164.app\n"));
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
