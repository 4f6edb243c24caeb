#include "platform/linux/system/curl_http_client.h"

#include "platform/core/errors.h"
#include "platform/system/network_interfaces.h"

#include <QByteArray>
#include <cerrno>
#include <curl/curl.h>
#include <dlfcn.h>
#include <memory>
#include <optional>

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

// libcurl is opened at the first request rather than linked: its TLS, LDAP,
// Kerberos and SSH libraries, some thirty, would otherwise be mapped and
// relocated at every start-up for an update check that few runs make.
struct CurlLibrary {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
};

template <typename Function>
bool resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// The library, opened and initialised once; null when either failed.
const CurlLibrary* curlLibrary()
{
    static const std::optional<CurlLibrary> opened = []() -> std::optional<CurlLibrary> {
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return std::nullopt;
        CurlLibrary curl;
        const bool resolved = resolve(library, "curl_global_init", curl.globalInit)
                              && resolve(library, "curl_easy_init", curl.easyInit)
                              && resolve(library, "curl_easy_cleanup", curl.easyCleanup)
                              && resolve(library, "curl_easy_setopt", curl.easySetopt)
                              && resolve(library, "curl_easy_perform", curl.easyPerform)
                              && resolve(library, "curl_easy_getinfo", curl.easyGetinfo)
                              && resolve(library, "curl_easy_strerror", curl.easyStrerror);
        if (!resolved || curl.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            return std::nullopt;
        return curl;
    }();
    return opened ? &*opened : nullptr;
}

const CurlLibrary& openCurl(TextLanguage language)
{
    const CurlLibrary* curl = curlLibrary();
    if (!curl)
        throw libraryFailure(language);
    return *curl;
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
        const CurlLibrary* curl = curlLibrary();
        const QString detail = curl ? QString::fromUtf8(curl->easyStrerror(CURLcode(curlCode)))
                                    : QStringLiteral("libcurl error %1").arg(curlCode);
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
    const CurlLibrary& library = openCurl(language);
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(library.easyInit(), library.easyCleanup);
    if (!curl)
        throw libraryFailure(language);

    Download download;
    download.cap = bodyCap_;
    const QByteArray address = url.toUtf8();
    CURL* handle = curl.get();
    library.easySetopt(handle, CURLOPT_URL, address.constData());
    library.easySetopt(handle, CURLOPT_HTTPGET, 1L);
    library.easySetopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    library.easySetopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, redirectSchemesFor(url));
    library.easySetopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    library.easySetopt(handle, CURLOPT_MAXREDIRS, 10L);
    library.easySetopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    library.easySetopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    library.easySetopt(handle, CURLOPT_TIMEOUT_MS, long(timeout.count()));
    library.easySetopt(handle, CURLOPT_NOSIGNAL, 1L);
    library.easySetopt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(bodyCap_));
    library.easySetopt(handle, CURLOPT_WRITEFUNCTION, &appendToBody);
    library.easySetopt(handle, CURLOPT_WRITEDATA, &download);

    const CURLcode code = library.easyPerform(handle);
    if (code != CURLE_OK) {
        long osErrno = 0;
        library.easyGetinfo(handle, CURLINFO_OS_ERRNO, &osErrno);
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
