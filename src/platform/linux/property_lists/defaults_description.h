#pragma once

#include <QString>
#include <QVariant>
#include <locale.h>
#include <optional>

namespace platform::linux_impl {

// libplist reads reals with strtod, which follows the locale's decimal mark:
// under a French locale "0.5" would read as 0. Parsing runs with the C
// numeric conventions on this thread only, while one of these lives.
class CNumericLocale {
public:
    CNumericLocale();
    ~CNumericLocale();
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t c_ = nullptr;
    locale_t previous_ = nullptr;
};

// A value's text as "defaults read" prints it (old-style property-list text
// for arrays and dictionaries); nothing when it would pass 1 MB.
std::optional<QString> DefaultsDescription(const QVariant& value);

bool IsContainer(const QVariant& value);

} // namespace platform::linux_impl
