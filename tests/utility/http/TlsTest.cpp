/*
 * Runs both connection kinds and the downloaders over https against local stub servers, each named
 * after the certificate it presents. A good certificate must bring the whole body. A bad one must
 * fail the request before any body byte reaches the sink, and the reason must show twice: as the
 * system error given to onError and by name in the log. kCertificateCases holds the expected
 * reasons, with a second pair where WinINet reports another one than the socket connection.
 */
#include <gtest/gtest.h>
#include <winsock2.h>
#include <wininet.h>

#include <atomic>
#include <memory>
#include <string>

#include "tests/support/LogWatch.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TlsStub.h"
#include "utility/http/CHttpClient.h"
#include "utility/http/CHttpDownloader.h"
#include "utility/http/CHttpDownloaderEx.h"
#include "utility/http/CTcpHttpConn.h"
#include "utility/http/CWinInetHttpConn.h"
#include "utility/http/IHttpClientSink.h"

namespace {

using utility::CHttpClient;

class BodySink : public utility::IHttpClientSink {
public:
    // Keeps both values: the code tells the stage that failed, the system error why. The parameter
    // hides the field of the same name, hence this->.
    void onError(int code, int systemError) override {
        errorCode = code;
        this->systemError = systemError;
    }
    bool onResponse(int contentLength, int statusCode) override {
        return statusCode >= 200 && statusCode <= 299 && contentLength > 0;
    }
    bool onData(const char* data, int size) override {
        body.append(data, static_cast<size_t>(size));
        return true;
    }
    // Left empty because success is judged by the result of sendRequest and the body.
    void onComplete() override {}

    int errorCode = 0;
    int systemError = 0;
    std::string body;
};

class TlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
};

// server is the key by which the stub gives its port and address. error and name are one reason as
// number and as text, and must be changed together.
struct CertificateCase {
    const char* server;
    DWORD error;  // 0: the certificate is good
    const wchar_t* name;
    // 0 means that both connection kinds report the reason above.
    DWORD wininetError;  // where WinINet names it otherwise
    const wchar_t* wininetName;
};

// The WinINet error numbers are expected of the socket connection too, so callers can read a
// refusal the same way for both.
const CertificateCase kCertificateCases[] = {
    {"valid", 0, nullptr, 0, nullptr},
    {"wronghost", ERROR_INTERNET_SEC_CERT_CN_INVALID, L"ERROR_INTERNET_SEC_CERT_CN_INVALID", 0, nullptr},
    {"expired", ERROR_INTERNET_SEC_CERT_DATE_INVALID, L"ERROR_INTERNET_SEC_CERT_DATE_INVALID", 0, nullptr},
    {"selfsigned", ERROR_INTERNET_INVALID_CA, L"ERROR_INTERNET_INVALID_CA", 0, nullptr},
    // Wine's WinINet reports a chain that ends below an untrusted root as a
    // failed revocation check; Windows says ERROR_INTERNET_INVALID_CA.
    {"unknownca", ERROR_INTERNET_INVALID_CA, L"ERROR_INTERNET_INVALID_CA", ERROR_INTERNET_SEC_CERT_REV_FAILED,
     L"ERROR_INTERNET_SEC_CERT_REV_FAILED"},
};

// Both connection kinds take a certificate of the test CA for the host and
// refuse the others, logging the reason by name. The socket connection gets
// the statistics' request text, which it sends unchanged inside TLS.
TEST_F(TlsTest, BothConnectionsTakeAValidCertificateAndRefuseTheOthersWithTheReason) {
    const std::string source = test::TlsStub::body();
    // Guards the comparisons below: with an empty source, an empty body would pass as a full
    // download.
    ASSERT_EQ(300000u, source.size());
    for (bool socketConnection : {false, true}) {
        for (const CertificateCase& c : kCertificateCases) {
            SCOPED_TRACE(testing::Message() << c.server << (socketConnection ? " socket" : " wininet"));
            std::wstring headers = L"Content-Type: application/x-www-form-urlencoded";
            utility::IHttpConnection* connection = new utility::CWinInetHttpConn();
            if (socketConnection) {
                // The Host line carries the port because the port depends on the server asked for.
                headers = L"HTTP/1.1\r\nHost:localhost:" + std::to_wstring(test::TlsStub::port(c.server)) +
                          L"\r\n\r\n";
                connection = new utility::CTcpHttpConn();
            }
            CHttpClient client(connection);
            BodySink sink;
            // Created before the request whose log lines it has to catch.
            test::LogWatch log;
            bool done = client.initRequest(test::TlsStub::url(c.server, L"/tls.bin?kind=report"), headers, &sink) &&
                        client.sendRequest();
            DWORD error = c.error;
            const wchar_t* name = c.name;
            // Number and name switch together. For unknownca, WinINet is expected to give
            // ERROR_INTERNET_SEC_CERT_REV_FAILED and the socket ERROR_INTERNET_INVALID_CA; the
            // other rows have 0 here and keep their first pair.
            if (!socketConnection && c.wininetError) {
                error = c.wininetError;
                name = c.wininetName;
            }
            // The good certificate has no name, and a wstring must not be built from a null
            // pointer, so name is tested first.
            bool logged = name && log.hasPrefix(L"certificate of localhost refused: " + std::wstring(name));
            printf("TLS %-10s %-8s -> %s (onError %d, lasterror %d)%s\n", c.server,
                   socketConnection ? "socket" : "wininet", done ? "downloaded" : "refused", sink.errorCode,
                   sink.systemError, logged ? ", reason logged" : "");
            EXPECT_EQ(error == 0, done);
            if (error == 0) {
                EXPECT_TRUE(sink.body == source);
                // The checks below are for refusals and would fail on a good download.
                continue;
            }
            EXPECT_TRUE(sink.body.empty());
            // WinINet checks the certificate when it sends, the socket when it connects.
            EXPECT_EQ(socketConnection ? CHttpClient::kErrorConnect : CHttpClient::kErrorSend, sink.errorCode);
            // The reason has to reach the sink as a number, not just the log.
            EXPECT_EQ(static_cast<int>(error), sink.systemError);
            EXPECT_TRUE(logged);
        }
    }
}

// The downloaders over https: whole files to memory and to disk, and a
// refused certificate fails them.
TEST_F(TlsTest, DownloadersFetchOverHttpsAndFailOnARefusedCertificate) {
    const std::string source = test::TlsStub::body();
    std::wstring dir = test::makeTempDir(L"tlsdl");
    std::wstring path = dir + L"\\tls.bin";
    for (const char* server : {"valid", "expired"}) {
        SCOPED_TRACE(server);
        // Serves as the expected value throughout: with the expired certificate the calls must
        // return false and the contents must differ from the source.
        bool valid = std::string(server) == "valid";
        std::wstring url = test::TlsStub::url(server, L"/tls.bin");
        utility::CHttpDownloader downloader;
        std::string memory;
        EXPECT_EQ(valid, downloader.download2mem(memory, url));
        EXPECT_EQ(valid, memory == source);
        // The file left by the valid server's pass would equal the source, and a failed download
        // does not remove an existing file, so the expired pass would find the old contents.
        DeleteFileW(path.c_str());
        EXPECT_EQ(valid, downloader.download2file(url, path, nullptr));
        EXPECT_EQ(valid, test::readFile(path) == source);

        // Deleted again, so that the last check sees what CHttpDownloaderEx wrote and not the file
        // of the download before.
        DeleteFileW(path.c_str());
        utility::CHttpDownloaderEx ex;
        std::atomic<int> finished{0}, failed{0};
        ex.finished = [&] { ++finished; };
        ex.failed = [&] { ++failed; };
        ex.progress = [](int, int) {};
        ex.download2file(url, path);
        // The outcome comes by callback, so the test waits for either one before it counts them.
        ASSERT_TRUE(test::pumpUntil([&] { return finished + failed > 0; }, 30000));
        EXPECT_EQ(valid ? 1 : 0, finished);
        EXPECT_EQ(valid ? 0 : 1, failed);
        EXPECT_EQ(valid, test::readFile(path) == source);
    }
    test::removeTree(dir);
}

}  // namespace
