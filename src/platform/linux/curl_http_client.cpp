#include "platform/linux/curl_http_client.h"

#include "platform/errors.h"

#include <QByteArray>
#include <cerrno>
#include <curl/curl.h>
#include <memory>

namespace platform {
namespace {

struct Download {
    QByteArray body;
    qsizetype cap = 0;
    bool overCap = false;
};

size_t appendToBody(char* data, size_t size, size_t count, void* userData)
{
    auto* download = static_cast<Download*>(userData);
    const size_t bytes = size * count;
    if (download->body.size() + qsizetype(bytes) > download->cap) {
        download->overCap = true;
        return 0; // a short write makes libcurl abort the transfer
    }
    download->body.append(data, qsizetype(bytes));
    return bytes;
}

void initialiseCurlOnce()
{
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised)
        throw NetworkError(QStringLiteral("The network library could not be initialised."), url_error::kUnknown);
}

// The URL-loading number and description for a failed transfer, worded as the
// platform's own descriptions are.
NetworkError errorFor(CURLcode code, long osErrno, const Download& download)
{
    using namespace url_error;
    if (download.overCap || code == CURLE_FILESIZE_EXCEEDED)
        return NetworkError(QStringLiteral("The resource exceeds the maximum size."), kDataLengthExceedsMaximum);
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return NetworkError(QStringLiteral("The request timed out."), kTimedOut);
    case CURLE_COULDNT_RESOLVE_HOST:
        return NetworkError(QStringLiteral("A server with the specified hostname could not be found."),
                            kCannotFindHost);
    case CURLE_COULDNT_CONNECT:
        if (osErrno == ENETUNREACH || osErrno == ENETDOWN)
            return NetworkError(QStringLiteral("The Internet connection appears to be offline."),
                                kNotConnectedToInternet);
        return NetworkError(QStringLiteral("Could not connect to the server."), kCannotConnectToHost);
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return NetworkError(QStringLiteral("unsupported URL"), kUnsupportedUrl);
    case CURLE_TOO_MANY_REDIRECTS:
        return NetworkError(QStringLiteral("too many HTTP redirects"), kHttpTooManyRedirects);
    case CURLE_PEER_FAILED_VERIFICATION:
        return NetworkError(QStringLiteral("The certificate for this server is invalid."),
                            kServerCertificateUntrusted);
    case CURLE_SSL_CONNECT_ERROR:
        return NetworkError(QStringLiteral("A TLS error caused the secure connection to fail."),
                            kSecureConnectionFailed);
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return NetworkError(QStringLiteral("The network connection was lost."), kNetworkConnectionLost);
    default:
        return NetworkError(QString::fromUtf8(curl_easy_strerror(code)), kUnknown);
    }
}

} // namespace

const char* redirectSchemesFor(const QString& url)
{
    return url.startsWith(QStringLiteral("https:"), Qt::CaseInsensitive) ? "https" : "http,https";
}

QString CurlHttpClient::get(const QString& url, std::chrono::milliseconds timeout)
{
    initialiseCurlOnce();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        throw NetworkError(QStringLiteral("The network library could not be initialised."), url_error::kUnknown);

    Download download;
    download.cap = bodyCap_;
    const QByteArray address = url.toUtf8();
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, address.constData());
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, redirectSchemesFor(url));
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, long(timeout.count()));
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(bodyCap_));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &appendToBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &download);

    const CURLcode code = curl_easy_perform(handle);
    if (code != CURLE_OK) {
        long osErrno = 0;
        curl_easy_getinfo(handle, CURLINFO_OS_ERRNO, &osErrno);
        throw errorFor(code, osErrno, download);
    }
    return QString::fromUtf8(download.body);
}

template <>
HttpClient& defaultImplementation<HttpClient>()
{
    static CurlHttpClient client;
    return client;
}

} // namespace platform
