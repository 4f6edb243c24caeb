#include "one_request_server.h"

#include "platform/core/errors.h"
#include "platform/linux/system/curl_http_client.h"
#include "platform/system/network_interfaces.h"

#include <QFile>
#include <QProcess>
#include <curl/curl.h>
#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using platform::CurlHttpClient;
using platform::TextLanguage;

constexpr TextLanguage kEnglish = TextLanguage::English;

namespace {

int errorNumberOf(const std::function<void()>& request, QString* message = nullptr)
{
    try {
        request();
    } catch (const NetworkError& error) {
        if (message)
            *message = error.message();
        return error.errorNumber();
    }
    ADD_FAILURE() << "no network error was raised";
    return 0;
}

struct Answer {
    const char* sentence;
    const char* response;
    const char* body;
};

// CTest names each row after its sentence rather than its bytes.
void PrintTo(const Answer& row, std::ostream* out)
{
    *out << row.sentence;
}

class BodyFromServer : public testing::TestWithParam<Answer> {};

TEST_P(BodyFromServer, isReturnedAsTextWhateverTheStatus)
{
    OneRequestServer server(GetParam().response);
    CurlHttpClient client;
    EXPECT_EQ(client.get(server.url(), 5s, kEnglish), QString::fromUtf8(GetParam().body)) << GetParam().sentence;
    const QByteArray request = server.request();
    EXPECT_TRUE(request.startsWith("GET /auto-update/moxel/version.txt HTTP/1.1\r\n")) << request.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, BodyFromServer,
    testing::Values(
        Answer{"a version with its line break", "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n1.4.0\n", "1.4.0\n"},
        Answer{"an empty body", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", ""},
        Answer{"an error page still comes back",
               "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", "not found"},
        Answer{"a body that ends with the connection",
               "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n1.3.0", "1.3.0"},
        Answer{"UTF-8 text is decoded", "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n1.4\xc3\xa9\n",
               "1.4\xc3\xa9\n"}));

// libcurl and the thirty libraries it brings are mapped by the first request,
// not at every start-up. Checked in a fresh run of this program, which no
// earlier request of the suite has touched.
TEST(CurlHttpClient, theLibraryIsOpenedByTheFirstRequestOnly)
{
    static const char probeVariable[] = "MOXEL_FIRST_REQUEST_PROBE";
    const auto curlMapped = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly | QIODevice::Text) && maps.readAll().contains("/libcurl.so");
    };
    if (qEnvironmentVariableIsSet(probeVariable)) {
        if (curlMapped())
            std::_Exit(1);
        OneRequestServer server("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n1.3.0");
        if (CurlHttpClient().get(server.url(), 5s, kEnglish) != QStringLiteral("1.3.0"))
            std::_Exit(2);
        std::_Exit(curlMapped() ? 0 : 3);
    }
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(probeVariable), QStringLiteral("1"));
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral("/proc/self/exe"),
                {QStringLiteral("--gtest_filter=CurlHttpClient.theLibraryIsOpenedByTheFirstRequestOnly")});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0) << "1: mapped before any request; 2: the request failed; 3: never mapped";
}

TEST(CurlHttpClient, aSilentServerTimesOut)
{
    OneRequestServer server("", 1500ms);
    CurlHttpClient client;
    QString message;
    EXPECT_EQ(errorNumberOf([&] { client.get(server.url(), 300ms, kEnglish); }, &message), -1001);
    EXPECT_EQ(message, QStringLiteral("The request timed out."));
}

TEST(CurlHttpClient, aRefusedConnectionCannotConnectInTheLanguageAsked)
{
    CurlHttpClient client;
    QString message;
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort());
    EXPECT_EQ(errorNumberOf([&] { client.get(url, 5s, kEnglish); }, &message), -1004);
    EXPECT_EQ(message, QStringLiteral("Could not connect to the server."));
    EXPECT_EQ(errorNumberOf([&] { client.get(url, 5s, TextLanguage::French); }, &message), -1004);
    EXPECT_EQ(message, QStringLiteral("Impossible de se connecter au serveur."));
}

TEST(CurlHttpClient, aBodyOverTheCapFailsInsteadOfComingBackCut)
{
    const QByteArray body(100, 'x');
    OneRequestServer announced("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + body);
    OneRequestServer unannounced("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body);
    CurlHttpClient client(16);
    EXPECT_EQ(errorNumberOf([&] { client.get(announced.url(), 5s, kEnglish); }), -1103);
    EXPECT_EQ(errorNumberOf([&] { client.get(unannounced.url(), 5s, kEnglish); }), -1103);
}

TEST(CurlHttpClient, aBodyAtTheCapComesBackWhole)
{
    OneRequestServer server("HTTP/1.1 200 OK\r\nContent-Length: 16\r\n\r\n0123456789abcdef");
    CurlHttpClient client(16);
    EXPECT_EQ(client.get(server.url(), 5s, kEnglish), QStringLiteral("0123456789abcdef"));
}

TEST(CurlHttpClient, schemesOtherThanHttpAreRefused)
{
    CurlHttpClient client;
    EXPECT_EQ(errorNumberOf([&] { client.get(QStringLiteral("file:///etc/hostname"), 5s, kEnglish); }), -1002);
}

TEST(CurlHttpClient, aRedirectToAnotherSchemeIsNotFollowed)
{
    OneRequestServer server("HTTP/1.1 302 Found\r\nLocation: file:///etc/hostname\r\nContent-Length: 0\r\n\r\n");
    CurlHttpClient client;
    EXPECT_EQ(errorNumberOf([&] { client.get(server.url(), 5s, kEnglish); }), -1002);
}

TEST(CurlHttpClient, aSecureRequestIsNeverRedirectedToPlainHttp)
{
    EXPECT_STREQ(platform::redirectSchemesFor(QStringLiteral("https://example.org/v.txt")), "https");
    EXPECT_STREQ(platform::redirectSchemesFor(QStringLiteral("HTTPS://example.org/v.txt")), "https");
    EXPECT_STREQ(platform::redirectSchemesFor(QStringLiteral("http://127.0.0.1/v.txt")), "http,https");
}


// Whether the machine has a connected interface, as the test says.
class InterfacesAnswer : public platform::NetworkInterfaces {
public:
    explicit InterfacesAnswer(bool connected) : connected_(connected), scope_(*this) {}
    bool anyConnected() override { return connected_; }

private:
    bool connected_;
    platform::ScopedService<platform::NetworkInterfaces> scope_;
};

struct Failure {
    const char* sentence;
    int curlCode;
    long osErrno;
    bool overCap;
    bool connected;
    int number;
    const char* english;
    const char* french;
};

void PrintTo(const Failure& row, std::ostream* out)
{
    *out << row.sentence;
}

class TransferFailure : public testing::TestWithParam<Failure> {};

TEST_P(TransferFailure, isTheUrlLoadingErrorDescribedInEitherLanguage)
{
    const Failure& row = GetParam();
    InterfacesAnswer interfaces(row.connected);
    const NetworkError english = platform::TransferError(row.curlCode, row.osErrno, row.overCap, kEnglish);
    const NetworkError french = platform::TransferError(row.curlCode, row.osErrno, row.overCap, TextLanguage::French);
    EXPECT_EQ(english.errorNumber(), row.number);
    EXPECT_EQ(french.errorNumber(), row.number);
    EXPECT_EQ(english.message(), QString::fromUtf8(row.english));
    EXPECT_EQ(french.message(), QString::fromUtf8(row.french));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TransferFailure,
    testing::Values(
        Failure{"a time-out", CURLE_OPERATION_TIMEDOUT, 0, false, true, -1001, "The request timed out.",
                "La requête a expiré."},
        Failure{"an unknown host while connected", CURLE_COULDNT_RESOLVE_HOST, 0, false, true, -1003,
                "A server with the specified hostname could not be found.",
                "Un serveur avec le nom d'hôte indiqué est introuvable."},
        Failure{"a name that cannot be resolved with only loopback up is being offline", CURLE_COULDNT_RESOLVE_HOST,
                0, false, false, -1009, "The Internet connection appears to be offline.",
                "La connexion Internet semble être désactivée."},
        Failure{"a refused connection", CURLE_COULDNT_CONNECT, ECONNREFUSED, false, true, -1004,
                "Could not connect to the server.", "Impossible de se connecter au serveur."},
        Failure{"an unreachable network is being offline", CURLE_COULDNT_CONNECT, ENETUNREACH, false, true, -1009,
                "The Internet connection appears to be offline.", "La connexion Internet semble être désactivée."},
        Failure{"a failed TLS handshake", CURLE_SSL_CONNECT_ERROR, 0, false, true, -1200,
                "A TLS error caused the secure connection to fail.",
                "Une erreur TLS a entraîné l'échec de la connexion sécurisée."},
        Failure{"a body over the cap", CURLE_WRITE_ERROR, 0, true, true, -1103, "The resource exceeds the maximum size.",
                "La ressource dépasse la taille maximale."},
        Failure{"an announced size over the cap", CURLE_FILESIZE_EXCEEDED, 0, false, true, -1103,
                "The resource exceeds the maximum size.", "La ressource dépasse la taille maximale."},
        Failure{"an untrusted certificate", CURLE_PEER_FAILED_VERIFICATION, 0, false, true, -1202,
                "The certificate for this server is invalid.", "Le certificat de ce serveur n'est pas valide."},
        Failure{"a connection lost halfway", CURLE_RECV_ERROR, 0, false, true, -1005,
                "The network connection was lost.", "La connexion réseau a été perdue."}));

} // namespace
