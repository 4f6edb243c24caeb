#include "platform/linux/system/curl_http_client.h"

#include "platform/core/errors.h"
#include "platform/system/network_interfaces.h"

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

NetworkError libraryFailure(TextLanguage language)
{
    return NetworkError(InLanguage(language, "The network library could not be initialised.",
                                   "La bibliothèque réseau n'a pas pu être initialisée."),
                        url_error::kUnknown);
}

void initialiseCurlOnce(TextLanguage language)
{
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised)
        throw libraryFailure(language);
}

} // namespace

NetworkError TransferError(int curlCode, long osErrno, bool overCap, TextLanguage language)
{
    using namespace url_error;
    const auto error = [language](int number, const char* english, const char* french) {
        return NetworkError(InLanguage(language, english, french), number);
    };
    const auto offline = [&error] {
        return error(kNotConnectedToInternet, "The Internet connection appears to be offline.",
                     "La connexion Internet semble être désactivée.");
    };
    if (overCap || curlCode == CURLE_FILESIZE_EXCEEDED)
        return error(kDataLengthExceedsMaximum, "The resource exceeds the maximum size.",
                     "La ressource dépasse la taille maximale.");
    switch (curlCode) {
    case CURLE_OPERATION_TIMEDOUT:
        return error(kTimedOut, "The request timed out.", "La requête a expiré.");
    case CURLE_COULDNT_RESOLVE_HOST:
        // An offline machine fails on the name before it tries to connect.
        if (!use<NetworkInterfaces>().anyConnected())
            return offline();
        return error(kCannotFindHost, "A server with the specified hostname could not be found.",
                     "Un serveur avec le nom d'hôte indiqué est introuvable.");
    case CURLE_COULDNT_CONNECT:
        if (osErrno == ENETUNREACH || osErrno == ENETDOWN)
            return offline();
        return error(kCannotConnectToHost, "Could not connect to the server.", "Impossible de se connecter au serveur.");
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return error(kUnsupportedUrl, "unsupported URL", "URL non prise en charge");
    case CURLE_TOO_MANY_REDIRECTS:
        return error(kHttpTooManyRedirects, "too many HTTP redirects", "trop de redirections HTTP");
    case CURLE_PEER_FAILED_VERIFICATION:
        return error(kServerCertificateUntrusted, "The certificate for this server is invalid.",
                     "Le certificat de ce serveur n'est pas valide.");
    case CURLE_SSL_CONNECT_ERROR:
        return error(kSecureConnectionFailed, "A TLS error caused the secure connection to fail.",
                     "Une erreur TLS a entraîné l'échec de la connexion sécurisée.");
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return error(kNetworkConnectionLost, "The network connection was lost.", "La connexion réseau a été perdue.");
    default: {
        // libcurl's own wording, in English only.
        const QString detail = QString::fromUtf8(curl_easy_strerror(CURLcode(curlCode)));
        return NetworkError(language == TextLanguage::French ? QStringLiteral("Erreur réseau : ") + detail : detail,
                            kUnknown);
    }
    }
}

const char* redirectSchemesFor(const QString& url)
{
    return url.startsWith(QStringLiteral("https:"), Qt::CaseInsensitive) ? "https" : "http,https";
}

QString CurlHttpClient::get(const QString& url, std::chrono::milliseconds timeout, TextLanguage language)
{
    initialiseCurlOnce(language);
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        throw libraryFailure(language);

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
        throw TransferError(code, osErrno, download.overCap, language);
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
