#pragma once

#include "platform/core/service.h"
#include "platform/system/text_language.h"

#include <QString>
#include <chrono>

namespace platform {

// URL-loading error numbers that the HTTP client raises (NetworkError).
namespace url_error {
inline constexpr int kUnknown = -1;
inline constexpr int kTimedOut = -1001;
inline constexpr int kUnsupportedUrl = -1002;
inline constexpr int kCannotFindHost = -1003;
inline constexpr int kCannotConnectToHost = -1004;
inline constexpr int kNetworkConnectionLost = -1005;
inline constexpr int kHttpTooManyRedirects = -1007;
inline constexpr int kNotConnectedToInternet = -1009;
inline constexpr int kDataLengthExceedsMaximum = -1103;
inline constexpr int kSecureConnectionFailed = -1200;
inline constexpr int kServerCertificateUntrusted = -1202;
} // namespace url_error

// One synchronous HTTP(S) request on the calling thread.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    // GETs the URL and returns its body as text, whatever the HTTP status.
    // Raises NetworkError with a url_error number and its description in
    // the language asked for.
    virtual QString get(const QString& url, std::chrono::milliseconds timeout, TextLanguage language) = 0;
};

template <>
HttpClient& defaultImplementation<HttpClient>();

} // namespace platform
