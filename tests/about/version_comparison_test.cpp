#include "app/moxel.h"
#include "support/test_access.h"

#include <gtest/gtest.h>

namespace {

struct Comparison {
    const char* sentence;
    const char* candidate;
    const char* current;
    bool newer;
};

const Comparison kComparisons[] = {
    {"an equal version is not newer", "1.3.0", "1.3.0", false},
    {"a higher minor number is newer", "1.4.0", "1.3.0", true},
    {"a missing component counts as zero", "1.4", "1.3.0", true},
    {"a short equal version is not newer", "1.3", "1.3.0", false},
    {"a fourth component is ignored", "1.3.0.9", "1.3.0", false},
    {"components compare as numbers, not text", "1.10.0", "1.9.0", true},
    {"an older version is not newer", "0.9.9", "1.3.0", false},
    {"the first difference decides", "2.0.0", "1.9.9", true},
    {"a lower major number loses whatever follows", "0.99.99", "1.0.0", false},
    {"blanks around a component are trimmed", " 1 . 4 . 0 ", "1.3.0", true},
    {"a component that is not a number counts as zero", "1.x.5", "1.0.4", true},
    {"leading digits of a component are its number", "1.4-beta", "1.3.0", true},
    {"a huge component does not wrap around", "1.99999999999999999999", "1.3", true},
    {"a component with a minus sign is below zero", "1.-4.0", "1.0.0", false},
    {"a version is newer than one with a negative component", "1.0.0", "1.-4.0", true},
};

// CTest names each row after its sentence rather than its bytes.
void PrintTo(const Comparison& row, std::ostream* out)
{
    *out << row.sentence;
}

class VersionComparison : public testing::TestWithParam<Comparison> {};

TEST_P(VersionComparison, comparesTheFirstThreeComponents)
{
    const Comparison& row = GetParam();
    EXPECT_EQ(TestAccess::VersionPlusRecente(App(), QString::fromUtf8(row.candidate), QString::fromUtf8(row.current)), row.newer)
        << row.sentence;
}

INSTANTIATE_TEST_SUITE_P(Rows, VersionComparison, testing::ValuesIn(kComparisons));

} // namespace
