#include <gtest/gtest.h>
#include <winsock2.h>
#include <wininet.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/TestSupport.h"
#include "tests/support/TlsStub.h"
#include "tests/utility/system/LogWatch.h"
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

struct CertificateCase {
    const char* server;
    DWORD error;  // 0: the certificate is good
    const wchar_t* name;
};

const CertificateCase kCertificateCases[] = {
    {"valid", 0, nullptr},
    {"wronghost", ERROR_INTERNET_SEC_CERT_CN_INVALID, L"ERROR_INTERNET_SEC_CERT_CN_INVALID"},
    {"expired", ERROR_INTERNET_SEC_CERT_DATE_INVALID, L"ERROR_INTERNET_SEC_CERT_DATE_INVALID"},
    {"selfsigned", ERROR_INTERNET_INVALID_CA, L"ERROR_INTERNET_INVALID_CA"},
};

// Both connection kinds take a certificate of the test CA for the host and
// refuse the others, logging the reason by name. The socket connection gets
// the statistics' request text, which it sends unchanged inside TLS.
TEST_F(TlsTest, BothConnectionsTakeAValidCertificateAndRefuseTheOthersWithTheReason) {
    const std::string source = test::TlsStub::body();
    ASSERT_EQ(300000u, source.size());
    for (bool socketConnection : {false, true}) {
        for (const CertificateCase& c : kCertificateCases) {
            SCOPED_TRACE(testing::Message() << c.server << (socketConnection ? " socket" : " wininet"));
            std::wstring headers = L"Content-Type: application/x-www-form-urlencoded";
            utility::IHttpConnection* connection = new utility::CWinInetHttpConn();
            if (socketConnection) {
                headers = L"HTTP/1.1\r\nHost:localhost:" + std::to_wstring(test::TlsStub::port(c.server)) +
                          L"\r\n\r\n";
                connection = new utility::CTcpHttpConn();
            }
            CHttpClient client(connection);
            BodySink sink;
            test::LogWatch log;
            bool done = client.initRequest(test::TlsStub::url(c.server, L"/tls.bin?kind=report"), headers, &sink) &&
                        client.sendRequest();
            bool logged = c.name && log.hasPrefix(L"certificate of localhost refused: " + std::wstring(c.name));
            printf("TLS %-10s %-8s -> %s (onError %d, lasterror %d)%s\n", c.server,
                   socketConnection ? "socket" : "wininet", done ? "downloaded" : "refused", sink.errorCode,
                   sink.systemError, logged ? ", reason logged" : "");
            EXPECT_EQ(c.error == 0, done);
            if (c.error == 0) {
                EXPECT_TRUE(sink.body == source);
                continue;
            }
            EXPECT_TRUE(sink.body.empty());
            // WinINet checks the certificate when it sends, the socket when it connects.
            EXPECT_EQ(socketConnection ? CHttpClient::kErrorConnect : CHttpClient::kErrorSend, sink.errorCode);
            EXPECT_EQ(static_cast<int>(c.error), sink.systemError);
            EXPECT_TRUE(logged);
        }
    }
}

// The scheme decides, not the port: an https address on a port other than
// 443 is never sent in clear. A plain server behind an https address fails
// the handshake on both connections.
TEST_F(TlsTest, AnHttpsAddressIsNeverSentInClear) {
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof(address);
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    ASSERT_EQ(0, listen(listener, 4));
    ASSERT_EQ(0, getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size));
    std::wstring url = L"https://127.0.0.1:" + std::to_wstring(ntohs(address.sin_port)) + L"/clear";
    for (bool socketConnection : {false, true}) {
        SCOPED_TRACE(socketConnection ? "socket" : "wininet");
        std::string received;
        std::atomic<bool> clientDone{false};
        // Answers every connection in clear (a client may try again) and
        // keeps what arrived first.
        std::thread server([&] {
            while (!clientDone) {
                fd_set ready;
                FD_ZERO(&ready);
                FD_SET(listener, &ready);
                timeval wait = {0, 100000};
                if (select(0, &ready, nullptr, nullptr, &wait) != 1)
                    continue;
                SOCKET peer = accept(listener, nullptr, nullptr);
                char buffer[4096];
                int n = recv(peer, buffer, sizeof(buffer), 0);
                if (n > 0 && received.empty())
                    received.assign(buffer, static_cast<size_t>(n));
                const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nclear";
                send(peer, reply, sizeof(reply) - 1, 0);
                closesocket(peer);
            }
        });
        utility::IHttpConnection* connection = socketConnection
                                                   ? static_cast<utility::IHttpConnection*>(new utility::CTcpHttpConn())
                                                   : new utility::CWinInetHttpConn();
        CHttpClient client(connection);
        BodySink sink;
        std::wstring headers = socketConnection ? L"HTTP/1.1\r\nHost:127.0.0.1\r\n\r\n" : L"";
        EXPECT_FALSE(client.initRequest(url, headers, &sink) && client.sendRequest());
        clientDone = true;
        server.join();
        EXPECT_TRUE(sink.body.empty());
        EXPECT_EQ(std::string::npos, received.find("GET")) << received;
        // A TLS record of the handshake kind opens the connection.
        ASSERT_FALSE(received.empty());
        EXPECT_EQ(0x16, static_cast<unsigned char>(received[0]));
    }
    closesocket(listener);
}

// The downloaders over https: whole files to memory and to disk, and a
// refused certificate fails them.
TEST_F(TlsTest, DownloadersFetchOverHttpsAndFailOnARefusedCertificate) {
    const std::string source = test::TlsStub::body();
    std::wstring dir = test::makeTempDir(L"tlsdl");
    std::wstring path = dir + L"\\tls.bin";
    for (const char* server : {"valid", "expired"}) {
        SCOPED_TRACE(server);
        bool valid = std::string(server) == "valid";
        std::wstring url = test::TlsStub::url(server, L"/tls.bin");
        utility::CHttpDownloader downloader;
        std::string memory;
        EXPECT_EQ(valid, downloader.download2mem(memory, url));
        EXPECT_EQ(valid, memory == source);
        DeleteFileW(path.c_str());
        EXPECT_EQ(valid, downloader.download2file(url, path, nullptr));
        EXPECT_EQ(valid, test::readFile(path) == source);

        DeleteFileW(path.c_str());
        utility::CHttpDownloaderEx ex;
        std::atomic<int> finished{0}, failed{0};
        ex.finished = [&] { ++finished; };
        ex.failed = [&] { ++failed; };
        ex.progress = [](int, int) {};
        ex.download2file(url, path);
        ASSERT_TRUE(test::pumpUntil([&] { return finished + failed > 0; }, 30000));
        EXPECT_EQ(valid ? 1 : 0, finished);
        EXPECT_EQ(valid ? 0 : 1, failed);
        EXPECT_EQ(valid, test::readFile(path) == source);
    }
    test::removeTree(dir);
}

}  // namespace
