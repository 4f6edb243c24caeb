#pragma once

#include <QString>

namespace platform {

// The language of the texts the system itself gives, such as the description
// of a failed request or of a refused password: the Mac gives them in the
// user's language, so the caller names the language of its interface.
enum class TextLanguage { English, French };

// The text in the language asked for; both forms are UTF-8.
inline QString InLanguage(TextLanguage language, const char* english, const char* french)
{
    return QString::fromUtf8(language == TextLanguage::French ? french : english);
}

} // namespace platform
