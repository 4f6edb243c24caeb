#include "one_request_server.h"

#include "platform/errors.h"
#include "platform/linux/curl_http_client.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using platform::CurlHttpClient;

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
    EXPECT_EQ(client.get(server.url(), 5s), QString::fromUtf8(GetParam().body)) << GetParam().sentence;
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

TEST(CurlHttpClient, aSilentServerTimesOut)
{
    OneRequestServer server("", 1500ms);
    CurlHttpClient client;
    QString message;
    EXPECT_EQ(errorNumberOf([&] { client.get(server.url(), 300ms); }, &message), -1001);
    EXPECT_EQ(message, QStringLiteral("The request timed out."));
}

TEST(CurlHttpClient, aRefusedConnectionCannotConnect)
{
    CurlHttpClient client;
    QString message;
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort());
    EXPECT_EQ(errorNumberOf([&] { client.get(url, 5s); }, &message), -1004);
    EXPECT_EQ(message, QStringLiteral("Could not connect to the server."));
}

TEST(CurlHttpClient, aBodyOverTheCapFailsInsteadOfComingBackCut)
{
    const QByteArray body(100, 'x');
    OneRequestServer announced("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + body);
    OneRequestServer unannounced("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body);
    CurlHttpClient client(16);
    EXPECT_EQ(errorNumberOf([&] { client.get(announced.url(), 5s); }), -1103);
    EXPECT_EQ(errorNumberOf([&] { client.get(unannounced.url(), 5s); }), -1103);
}

TEST(CurlHttpClient, aBodyAtTheCapComesBackWhole)
{
    OneRequestServer server("HTTP/1.1 200 OK\r\nContent-Length: 16\r\n\r\n0123456789abcdef");
    CurlHttpClient client(16);
    EXPECT_EQ(client.get(server.url(), 5s), QStringLiteral("0123456789abcdef"));
}

TEST(CurlHttpClient, schemesOtherThanHttpAreRefused)
{
    CurlHttpClient client;
    EXPECT_EQ(errorNumberOf([&] { client.get(QStringLiteral("file:///etc/hostname"), 5s); }), -1002);
}

TEST(CurlHttpClient, aRedirectToAnotherSchemeIsNotFollowed)
{
    OneRequestServer server("HTTP/1.1 302 Found\r\nLocation: file:///etc/hostname\r\nContent-Length: 0\r\n\r\n");
    CurlHttpClient client;
    EXPECT_EQ(errorNumberOf([&] { client.get(server.url(), 5s); }), -1002);
}

TEST(CurlHttpClient, aSecureRequestIsNeverRedirectedToPlainHttp)
{
    EXPECT_STREQ(platform::redirectSchemesFor(QStringLiteral("https://example.org/v.txt")), "https");
    EXPECT_STREQ(platform::redirectSchemesFor(QStringLiteral("HTTPS://example.org/v.txt")), "https");
    EXPECT_STREQ(platform::redirectSchemesFor(QStringLiteral("http://127.0.0.1/v.txt")), "http,https");
}

} // namespace
