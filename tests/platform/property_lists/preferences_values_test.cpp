#include "platform/property_lists/preferences_values.h"
#include "platform/system/preferences_folder.h"
#include "support/hostile_plists.h"
#include "support/preferences_sandbox.h"

#include <gtest/gtest.h>

namespace {

using platform::ReadPreferencesValues;
using platform::StoredValue;
using platform::ValueForm;

// The preferences file has one bound, its size, with the elements an XML
// file of that size holds when each takes 64 bytes: its parse takes
// every file within it and refuses one past it.
TEST(PreferencesValues, TheFilesBoundHoldsForItsParse)
{
    const auto xmlArrayOf = [](const QByteArray& element, qint64 count) {
        return "<plist><array>" + element.repeated(count) + "</array></plist>";
    };
    const qint64 leaves = platform::kMaxPreferencesElements - 2; // the plist and array elements are nodes too
    const qint64 shared = platform::kMaxPreferencesFileBytes / 1024;
    const struct {
        const char* what;
        QByteArray bytes;
        bool parses;
    } rows[] = {
        {"8 MB of hidden paths", PreferencesOfSize(platform::kMaxPreferencesFileBytes, QString()), true},
        {"a byte more", PreferencesOfSize(platform::kMaxPreferencesFileBytes + 1, QString()), false},
        {"as many elements as allowed", xmlArrayOf("<true/>", leaves), true},
        {"an element more", xmlArrayOf("<true/>", leaves + 1), false},
        {"a binary list whose shared data adds up to the bound", SharedDataPlist(1024, 1, int(shared)), true},
        {"a byte more in the shared data", SharedDataPlist(1024, 1, int(shared) + 1), false},
        {"a binary list of as many nodes as allowed",
         SharedDataPlist(int(platform::kMaxPreferencesElements - 1), 1, 0), true},
        {"a node more", SharedDataPlist(int(platform::kMaxPreferencesElements), 1, 0), false},
        {"a binary list nested past the depth allowed", NestedBinaryPlist(513), false},
        {"a dictionary key holding a NUL", NulKeyPlist(), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ReadPreferencesValues(row.bytes, {}, ValueForm::Stored).has_value(), row.parses) << row.what;
}

TEST(PreferencesValues, EachValueKeepsItsKindAndItsBytes)
{
    const struct {
        const char* element;
        StoredValue::Kind kind;
        QByteArray bytes; // a text's bytes, or another kind's element as XML
        const char* printed;
    } rows[] = {
        {"<integer>-5</integer>", StoredValue::Kind::Integer, {}, "-5"},
        {"<real>0.1</real>", StoredValue::Kind::Real, {}, "0.1"},
        {"<true/>", StoredValue::Kind::Boolean, {}, "1"},
        {"<string> 9 &amp; \xe9</string>", StoredValue::Kind::String, " 9 & \xe9", " 9 & \xef\xbf\xbd"},
        {"<date>2001-01-01T00:00:01Z</date>", StoredValue::Kind::Other, "<date>2001-01-01T00:00:01Z</date>\n",
         "2001-01-01 00:00:01 +0000"},
        {"<array><integer>1</integer></array>", StoredValue::Kind::Other,
         "<array>\n\t<integer>1</integer>\n</array>\n", "(\n    1\n)"},
    };
    for (const auto& row : rows) {
        const QByteArray file = "<plist><dict><key>K</key>" + QByteArray(row.element) + "</dict></plist>";
        const auto stored = ReadPreferencesValues(file, {"K", "Absent"}, ValueForm::Stored);
        const auto printed = ReadPreferencesValues(file, {"K", "Absent"}, ValueForm::Printed);
        ASSERT_TRUE(stored && printed) << row.element;
        ASSERT_EQ(stored->values.size(), 1) << row.element;
        EXPECT_EQ(stored->values.value("K").kind, row.kind) << row.element;
        EXPECT_EQ(stored->values.value("K").bytes, row.bytes) << row.element;
        ASSERT_EQ(printed->values.size(), 1) << row.element;
        EXPECT_EQ(printed->values.value("K").printed, QString::fromUtf8(row.printed)) << row.element;
    }
    const auto values = ReadPreferencesValues("<plist><dict><key>R</key><real>0.1</real>"
                                              "<key>I</key><integer>7</integer><key>B</key><false/></dict></plist>",
                                              {"R", "I", "B"}, ValueForm::Stored);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->values.value("R").real, 0.1);
    EXPECT_EQ(values->values.value("I").integer, 7);
    EXPECT_FALSE(values->values.value("B").boolean);

    const auto notADictionary = ReadPreferencesValues("<plist><array><integer>1</integer></array></plist>", {"K"},
                                                        ValueForm::Stored, "K");
    ASSERT_TRUE(notADictionary) << "a property list all the same";
    EXPECT_TRUE(notADictionary->values.isEmpty());
    EXPECT_FALSE(notADictionary->strings);
}

// The printed and stored forms of one string agree: each ends at a NUL
// inside it, as the defaults tool prints C text and no XML element holds one.
TEST(PreferencesValues, AStringHoldingANulIsTakenUpToItInEachForm)
{
    const struct {
        const char* what;
        QByteArray file;
    } rows[] = {
        {"a UTF-16 string holding U+0000 in a binary list", NulStringPlist("K")},
        {"an XML string holding a NUL byte",
         QByteArray("<plist><dict><key>K</key><string>public.app-category.") + '\0'
             + "games</string></dict></plist>"},
    };
    for (const auto& row : rows) {
        const auto stored = ReadPreferencesValues(row.file, {"K"}, ValueForm::Stored);
        const auto printed = ReadPreferencesValues(row.file, {"K"}, ValueForm::Printed);
        ASSERT_TRUE(stored && printed) << row.what;
        EXPECT_EQ(stored->values.value("K").kind, StoredValue::Kind::String) << row.what;
        EXPECT_EQ(stored->values.value("K").bytes, "public.app-category.") << row.what;
        EXPECT_EQ(printed->values.value("K").printed, QString("public.app-category.")) << row.what;
    }
}

TEST(PreferencesValues, TheArraysStringsAreTakenAsStored)
{
    plist_t list = plist_new_array();
    plist_array_append_item(list, plist_new_string("/Applications/A.app"));
    plist_array_append_item(list, plist_new_uint(3));
    plist_array_append_item(list, plist_new_string("/Applications/Tom & Jerry.app"));
    plist_array_append_item(list, plist_new_array());
    const QByteArray binary = BinaryPlist({{"AppsMasquees", list}, {"Autre", plist_new_string("x")}});
    const QByteArray xml = "<plist><dict><key>AppsMasquees</key><array><string>/Applications/A.app</string>"
                           "<integer>3</integer><string>/Applications/Tom &amp; Jerry.app</string><array/></array>"
                           "<key>Autre</key><string>x</string></dict></plist>";
    for (const QByteArray& file : {binary, xml}) {
        const auto values = ReadPreferencesValues(file, {}, ValueForm::Stored, "AppsMasquees");
        ASSERT_TRUE(values);
        EXPECT_EQ(values->strings, (QList<QByteArray>{"/Applications/A.app", "/Applications/Tom & Jerry.app"}));
        EXPECT_FALSE(ReadPreferencesValues(file, {}, ValueForm::Stored, "Autre")->strings) << "a string is no array";
        EXPECT_FALSE(ReadPreferencesValues(file, {}, ValueForm::Stored)->strings) << "none asked for";
    }
}

} // namespace
