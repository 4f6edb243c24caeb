#pragma once

#include "platform/core/errors.h"
#include "platform/system/http_client.h"

namespace platform {

// HTTP client on libcurl: http and https only, redirects followed, TLS peers
// and host names always verified, and the body held to a cap so that a
// runaway answer cannot fill the memory (it fails as too large instead).
class CurlHttpClient final : public HttpClient {
public:
    static constexpr qsizetype kDefaultBodyCap = 1024 * 1024;

    explicit CurlHttpClient(qsizetype bodyCap = kDefaultBodyCap) : bodyCap_(bodyCap) {}
    QString get(const QString& url, std::chrono::milliseconds timeout, TextLanguage language) override;

private:
    qsizetype bodyCap_;
};

// The URL-loading error for a failed transfer (libcurl's code, the system's
// errno of a failed connection, whether the body passed the cap), worded as
// the platform's own descriptions are, in `language`.
NetworkError TransferError(int curlCode, long osErrno, bool overCap, TextLanguage language);

// The schemes a redirect may lead to: a secure request never falls back to
// plain http, which would give up the verified peer.
const char* redirectSchemesFor(const QString& url);

} // namespace platform
