#pragma once

#include "platform/http_client.h"

namespace platform {

// HTTP client on libcurl: http and https only, redirects followed, TLS peers
// and host names always verified, and the body held to a cap so that a
// runaway answer cannot fill the memory (it fails as too large instead).
class CurlHttpClient final : public HttpClient {
public:
    static constexpr qsizetype kDefaultBodyCap = 1024 * 1024;

    explicit CurlHttpClient(qsizetype bodyCap = kDefaultBodyCap) : bodyCap_(bodyCap) {}
    QString get(const QString& url, std::chrono::milliseconds timeout) override;

private:
    qsizetype bodyCap_;
};

// The schemes a redirect may lead to: a secure request never falls back to
// plain http, which would give up the verified peer.
const char* redirectSchemesFor(const QString& url);

} // namespace platform
