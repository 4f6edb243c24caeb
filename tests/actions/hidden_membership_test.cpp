/*
 * Checks that the window's hidden-application lookup, EstAppMasquee, counts a path as listed
 * exactly when Qt's case-insensitive QString::compare finds it equal to a list entry. The fixture
 * builds a fresh Window1 inside a PreferencesSandbox, writes the list through TestAccess and then
 * queries the lookup. The first test sweeps every code point that has another case, then some
 * hand-picked rows. The second edits the window's own list in place, to check the lookup never
 * answers from a stale copy.
 */
#include "launcher/window1.h"
#include "support/preferences_sandbox.h"
#include "support/test_access.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class HiddenMembership : public testing::Test {
protected:
    // Whether `path` counts as hidden by a list holding `entry` alone.
    bool hiddenBy(const QString& entry, const QString& path)
    {
        // Replacing the whole list before each query tests one entry at a time, so no earlier
        // entry can make a later query pass.
        TestAccess::appsMasquees(*window) = {entry};
        return TestAccess::EstAppMasquee(*window, path);
    }

    // Declared before window, so the sandbox is built first and destroyed last, and the window's
    // whole lifetime falls inside it.
    PreferencesSandbox preferences;
    std::unique_ptr<Window1> window = std::make_unique<Window1>();
};

QString text(char32_t codePoint)
{
    // One UTF-32 unit gives one QChar up to U+FFFF and a surrogate pair above it, so text(0x10400)
    // has length 2.
    return QString::fromUcs4(&codePoint, 1);
}

// A listed path hides a bundle exactly when QString::compare, ignoring case,
// finds the two equal: checked for every character that has another case.
TEST_F(HiddenMembership, MatchesExactlyWhatTheCaseInsensitiveComparisonMatches)
{
    int checked = 0;
    // 0x10FFFF is the last Unicode code point; char32_t reaches it without wrapping.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Surrogate code points are halves of UTF-16 pairs, not characters, so they have no text
        // of their own to compare.
        if (QChar::isSurrogate(c))
            continue;
        // Any of the four mappings may return c itself, and two may return the same character; the
        // second case only repeats a check.
        for (const char32_t other : {QChar::toLower(c), QChar::toUpper(c), QChar::toTitleCase(c), QChar::toCaseFolded(c)}) {
            if (other == c)
                continue;
            // The expected answer comes from Qt itself, so the test ties the lookup to
            // QString::compare rather than to a fixed table.
            const bool equal = text(c).compare(text(other), Qt::CaseInsensitive) == 0;
            // Both directions are checked, since the lookup may fold the listed entry and the
            // queried path differently.
            ASSERT_EQ(hiddenBy("/A/" + text(c), "/A/" + text(other)), equal) << "U+" << std::hex << uint(c);
            ASSERT_EQ(hiddenBy("/A/" + text(other), "/A/" + text(c)), equal) << "U+" << std::hex << uint(c);
            ++checked;
        }
    }
    // Keeps the sweep from passing with nothing checked, as it would if every case mapping
    // returned c.
    EXPECT_GT(checked, 2000);

    // A high surrogate followed by a plain letter is ill-formed UTF-16, and the lookup must still
    // agree with compare on it.
    const char16_t loneHigh[] = {0xD801, u'a', 0};
    const char16_t loneHighUpper[] = {0xD801, u'A', 0};
    const struct {
        QString entry;
        QString path;
    } rows[] = {
        {"/Applications/Straße.app", "/applications/STRASSE.app"},   // folds to two letters: not simple
        {"/Applications/ﬁle.app", "/applications/FILE.app"},
        {"/Applications/Éditeur.app", "/applications/éDITEUR.APP"},
        {"/Applications/Σοφία.app", "/applications/ΣΟΦΊΑ.app"},
        {"/Applications/ὈΔΥΣΣΕΎΣ.app", "/applications/ὀδυσσεύς.app"}, // final sigma
        {"/Applications/İzmir.app", "/applications/izmir.app"},
        {"/Applications/\U00010400.app", "/applications/\U00010428.APP"}, // beyond the first plane
        {QString::fromUtf16(loneHigh), QString::fromUtf16(loneHighUpper)},
        {"", ""},
        {"/Applications/Notes.app", "/Applications/Notes.app "},
    };
    // Each row expects compare's own answer, so the trailing-space row must not match and the
    // empty row must.
    for (const auto& row : rows)
        EXPECT_EQ(hiddenBy(row.entry, row.path), row.entry.compare(row.path, Qt::CaseInsensitive) == 0)
            << row.entry.toStdString();
}

// The folded list follows every change made to the list, whatever makes it.
TEST_F(HiddenMembership, FollowsTheListThroughEveryChange)
{
    // A reference to the window's list: no call tells the lookup about the edits below, yet each
    // query must see them.
    QStringList& list = TestAccess::appsMasquees(*window);
    list = {"/Applications/Mail.app", "/Applications/Notes.app"};
    EXPECT_TRUE(TestAccess::EstAppMasquee(*window, "/applications/MAIL.app"));
    list.append("/Applications/Pages.app");
    EXPECT_TRUE(TestAccess::EstAppMasquee(*window, "/Applications/PAGES.app"));
    list.removeAt(0);
    EXPECT_FALSE(TestAccess::EstAppMasquee(*window, "/Applications/Mail.app"));
    // After the removal, index 0 holds Notes, so Keynote replaces it and Notes must stop matching.
    list[0] = "/Applications/Keynote.app";
    EXPECT_FALSE(TestAccess::EstAppMasquee(*window, "/Applications/Notes.app"));
    EXPECT_TRUE(TestAccess::EstAppMasquee(*window, "/Applications/keynote.app"));
    list.clear();
    EXPECT_FALSE(TestAccess::EstAppMasquee(*window, "/Applications/Pages.app"));
}

} // namespace
