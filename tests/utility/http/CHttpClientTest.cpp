/*
 * Runs CHttpClient over a WinINet and a socket connection through one set of parameterised tests,
 * against a local web stub whose query string picks the fault, delay or announced length of a
 * reply. A test calls initRequest, then mostly sendRequest, and judges the run by what
 * RecordingSink gathered: status, length, body, error codes and completions. The two plain tests
 * at the end need no server: one feeds the client from memory to watch its read size grow, the
 * other checks how addresses are split.
 */
#include <gtest/gtest.h>
#include <winsock2.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/support/WebStub.h"
#include "utility/http/CHttpClient.h"
#include "utility/http/CTcpHttpConn.h"
#include "utility/http/CWinInetHttpConn.h"
#include "utility/http/IHttpConnection.h"
#include "utility/http/IHttpClientSink.h"
#include "utility/system/ustring.h"
#include "utility/thread/Runable.h"
#include "utility/thread/ThreadBase.h"

namespace {

using utility::CHttpClient;

// Records everything; accepts replies the way every sink of the system does.
class RecordingSink : public utility::IHttpClientSink {
public:
    // Codes are appended, not overwritten, so a test that compares the whole vector also fails
    // when one failure is reported twice.
    void onError(int code, int) override { errors.push_back(code); }
    bool onResponse(int contentLength, int statusCode) override {
        length = contentLength;
        status = statusCode;
        // False ends the request with neither onError nor onComplete, as the status=500,
        // status=404 and nolength cases below expect. A 206 passes; a length of 0 or less is
        // refused even with status 200.
        return statusCode >= 200 && statusCode <= 299 && contentLength > 0;
    }
    bool onData(const char* data, int size) override {
        body.append(data, static_cast<size_t>(size));
        // The slow-link test measures the gaps between these stamps.
        arrivals.push_back(GetTickCount());
        chunks++;
        return true;
    }
    void onComplete() override { completes++; }

    std::vector<int> errors;
    int length = 0;
    int status = 0;
    std::string body;
    std::vector<DWORD> arrivals;
    // Atomic because the endRequest test polls it while the worker is still inside sendRequest;
    // that test reads the plain fields after the worker is done.
    std::atomic<int> chunks{0};
    int completes = 0;
};

// The test parameter. Its number also goes into some query strings, so that the two runs of a test
// ask for different addresses.
enum class Kind { WinInet, Tcp };

class HttpClientTest : public ::testing::TestWithParam<Kind> {
protected:
    // Winsock is started here because UnreachableServerFailsToConnect calls socket itself. The
    // figures in the tests lean on the 200,000 published bytes: a range from 150000 leaves 50,000,
    // and length=250000 announces 50,000 too many.
    static void SetUpTestSuite() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        source_ = test::patternBytes(200000, 1);
        ASSERT_TRUE(test::WebStub::publish("client.bin", source_));
    }

    // The caller owns the client; the tests put it straight into a unique_ptr.
    CHttpClient* newClient() {
        if (GetParam() == Kind::Tcp)
            return new CHttpClient(new utility::CTcpHttpConn());
        return new CHttpClient(new utility::CWinInetHttpConn());
    }

    // The header text each connection kind is used with.
    std::wstring headers(const std::wstring& range = L"") {
        // The socket's text starts with the HTTP version, the end of the request line, so method
        // and path have to go out in front of it. It also needs the blank line that closes the
        // header block. WinINet builds both itself and takes bare header lines, with CRLF between
        // them.
        if (GetParam() == Kind::Tcp) {
            std::wstring text = L"HTTP/1.1\r\nHost:127.0.0.1\r\n";
            if (!range.empty())
                text += L"Range:bytes=" + range + L"\r\n";
            return text + L"\r\n";
        }
        std::wstring text = L"Content-Type: application/x-www-form-urlencoded";
        if (!range.empty())
            text += L"\r\nRange:bytes=" + range;
        return text;
    }

    // True needs both steps to succeed. The client is destroyed on return, before the caller looks
    // at the sink, so what the sink holds by then is final.
    bool get(const std::wstring& pathAndQuery, RecordingSink& sink, const std::wstring& range = L"") {
        std::unique_ptr<CHttpClient> client(newClient());
        if (!client->initRequest(test::WebStub::url(pathAndQuery), headers(range), &sink))
            return false;
        return client->sendRequest();
    }

    static std::string source_;
};

std::string HttpClientTest::source_;

TEST_P(HttpClientTest, WholeBodyArrivesAndTheQueryStringIsKept) {
    RecordingSink sink;
    // The kind keeps the two runs apart in the stub's records, so the count of 1 at the end holds
    // for both. The %20 must reach the server still escaped, or the lookup by the same text finds
    // nothing.
    std::wstring query = L"?a=1&b=x%20y&kind=" + std::to_wstring(static_cast<int>(GetParam()));
    ASSERT_TRUE(get(L"/client.bin" + query, sink));
    EXPECT_EQ(200, sink.status);
    EXPECT_EQ(static_cast<int>(source_.size()), sink.length);
    // Compared inside EXPECT_TRUE, so a mismatch does not print 200,000 bytes.
    EXPECT_TRUE(sink.body == source_);
    EXPECT_EQ(1, sink.completes);
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_EQ(1u, test::WebStub::rangesOf("client.bin" + utility::ustring::toUtf8(query)).size());
}

TEST_P(HttpClientTest, RangedRequestGets206AndTheTail) {
    RecordingSink sink;
    ASSERT_TRUE(get(L"/client.bin", sink, L"150000-"));
    EXPECT_EQ(206, sink.status);
    // The length is that of the part sent, bytes 150000 to 199999, not of the whole file.
    EXPECT_EQ(50000, sink.length);
    EXPECT_TRUE(sink.body == source_.substr(150000));
}

// One fault and how far the sink gets with it. In all cases the request must return false and
// onComplete must stay uncalled.
struct FailureCase {
    const wchar_t* query;
    int status;          // seen by onResponse, 0 = not reached
    int error;           // code given to onError, 0 = none
    size_t bodyBytes;    // bytes handed to onData
};

TEST_P(HttpClientTest, RefusedAndBrokenRepliesNeverComplete) {
    // The faults strike at three stages. A refusal by onResponse leaves a status but no error; a
    // broken body gives kErrorRead after the bytes that did arrive; 3000000000 does not fit a
    // signed 32-bit int (at most 2147483647), so the query fails before onResponse and the status
    // stays 0.
    const FailureCase cases[] = {
        {L"?status=500", 500, 0, 0},
        {L"?status=404", 404, 0, 0},
        {L"?nolength=1", 200, 0, 0},                      // no Content-Length: refused silently
        {L"?cut=70000", 200, CHttpClient::kErrorRead, 70000},  // connection cut mid-body
        {L"?length=250000", 200, CHttpClient::kErrorRead, 200000},  // body shorter than announced
        {L"?length=3000000000", 0, CHttpClient::kErrorQuery, 0},    // 2 GB or more
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.query);
        // A new sink for each case, since body and errors add up.
        RecordingSink sink;
        EXPECT_FALSE(get(std::wstring(L"/client.bin") + c.query, sink));
        EXPECT_EQ(c.status, sink.status);
        if (c.error)
            EXPECT_EQ(std::vector<int>{c.error}, sink.errors);
        else
            EXPECT_TRUE(sink.errors.empty());
        // Bytes that came before the break have already been handed over: 70,000 for cut=70000. A
        // sink may therefore hold a partial body, and onComplete is what tells it from a whole
        // one.
        EXPECT_EQ(c.bodyBytes, sink.body.size());
        EXPECT_EQ(0, sink.completes);
    }
}

TEST_P(HttpClientTest, BodyLongerThanItsLengthIsReadOnlyUpToTheLength) {
    RecordingSink sink;
    // The stub announces 1000 bytes for a 200,000-byte file. The client stops at the announced
    // length and counts that as complete.
    ASSERT_TRUE(get(L"/client.bin?length=1000", sink));
    EXPECT_EQ(1000, sink.length);
    EXPECT_TRUE(sink.body == source_.substr(0, 1000));
    EXPECT_EQ(1, sink.completes);
}

TEST_P(HttpClientTest, UnreachableServerFailsToConnect) {
    // A port that was just free: bind and close a listener to find one.
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 in the zeroed address lets the system choose a free port; getsockname then reads
    // which one it took, in network byte order.
    ASSERT_EQ(0, bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)));
    int len = sizeof(addr);
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    closesocket(s);

    RecordingSink sink;
    std::unique_ptr<CHttpClient> client(newClient());
    std::wstring url = L"http://127.0.0.1:" + std::to_wstring(ntohs(addr.sin_port)) + L"/x.bin";
    // Succeeds for both kinds with nobody listening, so the failure has to come from sendRequest.
    ASSERT_TRUE(client->initRequest(url, headers(), &sink));
    EXPECT_FALSE(client->sendRequest());
    // WinINet connects lazily, on sending the request.
    ASSERT_EQ(1u, sink.errors.size());
    EXPECT_TRUE(sink.errors[0] == CHttpClient::kErrorConnect || sink.errors[0] == CHttpClient::kErrorSend)
        << sink.errors[0];
}

TEST_P(HttpClientTest, EndRequestFromAnotherThreadStopsTheReadWithError19) {
    RecordingSink sink;
    std::unique_ptr<CHttpClient> client(newClient());
    ASSERT_TRUE(client->initRequest(test::WebStub::url(L"/client.bin?delay=100"), headers(), &sink));
    std::atomic<bool> done{false};
    // Starts as true, so that the false checked below can only come from sendRequest.
    std::atomic<bool> result{true};
    utility::ThreadBase worker;
    worker.start([&] {
        result = client->sendRequest();
        done = true;
    });
    // The request is ended once a first chunk has arrived, so the stop falls into the reading
    // stage and kErrorRead is the code to expect.
    ASSERT_TRUE(test::pumpUntil([&] { return sink.chunks > 0; }, 10000));
    DWORD start = GetTickCount();
    client->endRequest();
    EXPECT_TRUE(test::pumpUntil([&] { return done.load(); }, 10000));
    EXPECT_LT(GetTickCount() - start, 5000u);
    worker.stop(1000);
    EXPECT_FALSE(result);
    // Ending a request is reported to the sink like a failed read, once, and not as a completion.
    EXPECT_EQ(std::vector<int>{CHttpClient::kErrorRead}, sink.errors);
    EXPECT_EQ(0, sink.completes);
}

// A WinINet read returns only with a full buffer; on a slow link (about
// 160 KB/s here) the read size must follow the link, so data keeps arriving.
TEST_P(HttpClientTest, ASlowLinkStillBringsDataEverySecond) {
    RecordingSink sink;
    // Taken before the request, so the first gap includes connecting and waiting for the reply.
    DWORD last = GetTickCount();
    ASSERT_TRUE(get(L"/client.bin?delay=100&slow=" + std::to_wstring(static_cast<int>(GetParam())), sink));
    EXPECT_TRUE(sink.body == source_);
    DWORD longest = 0;
    for (DWORD arrival : sink.arrivals) {
        // Unsigned subtraction gives the right gap even when the tick count wraps to 0. With last
        // at 100 and arrivals at 300 and 450 the gaps are 200 and 150, and longest stays 200.
        longest = std::max(longest, arrival - last);
        last = arrival;
    }
    EXPECT_LT(longest, 1000u);
}

TEST_P(HttpClientTest, TotalSizeIsTheContentLengthOfA2xxReply) {
    std::unique_ptr<CHttpClient> client(newClient());
    // No sink is given because the test never sends for a body; getTotalSize answers from the
    // reply's status and length.
    ASSERT_TRUE(client->initRequest(test::WebStub::url(L"/client.bin"), headers(), nullptr));
    EXPECT_EQ(static_cast<int>(source_.size()), client->getTotalSize());
    // Closes the first request before the same client takes up another.
    client->endRequest();
    ASSERT_TRUE(client->initRequest(test::WebStub::url(L"/client.bin?status=404"), headers(), nullptr));
    EXPECT_EQ(0, client->getTotalSize());
}

// The stand-in speaks plain HTTP only: an https address on its port must
// fail the TLS handshake, never be fetched in clear.
TEST_P(HttpClientTest, AnHttpsAddressOnAPlainServerIsNeverFetchedInClear) {
    RecordingSink sink;
    std::unique_ptr<CHttpClient> client(newClient());
    const std::wstring url =
        L"https://127.0.0.1:" + std::to_wstring(test::WebStub::port()) + L"/client.bin?https=" +
        std::to_wstring(static_cast<int>(GetParam()));
    // The && skips sendRequest when initRequest has already failed; the refusal may come from
    // either step.
    const bool sent = client->initRequest(url, headers(), &sink) && client->sendRequest();
    EXPECT_FALSE(sent);
    EXPECT_TRUE(sink.body.empty());
    EXPECT_EQ(0, sink.completes);
    ASSERT_EQ(1u, sink.errors.size());
    // WinINet shakes hands when it sends, the socket when it connects.
    EXPECT_EQ(GetParam() == Kind::Tcp ? CHttpClient::kErrorConnect : CHttpClient::kErrorSend, sink.errors[0]);
    EXPECT_TRUE(test::WebStub::rangesOf("client.bin?https=").empty());
}

// The lambda names the runs Tcp and WinInet; without it they would be numbered 0 and 1.
INSTANTIATE_TEST_SUITE_P(BothConnections, HttpClientTest, ::testing::Values(Kind::WinInet, Kind::Tcp),
                         [](const testing::TestParamInfo<Kind>& info) {
                             return info.param == Kind::Tcp ? "Tcp" : "WinInet";
                         });

// A connection that, like a socket, hands over at most what has arrived: a
// fixed amount per read, at once, whatever the buffer's size.
class ShortReadConnection : public utility::IHttpConnection {
public:
    ShortReadConnection(const std::string& body, int perRead) : body_(body), perRead_(perRead) {}
    void close() override {}
    bool open() override { return true; }
    // Ignores the address and gives fixed parts, since nothing here is really connected.
    bool parseUrl(std::wstring& host, unsigned short& port, std::wstring& path, const std::wstring&) override {
        host = L"stand-in";
        port = 80;
        path = L"/";
        return true;
    }
    bool connect(const std::wstring&, unsigned short) override { return true; }
    bool sendGet(const std::wstring&, const std::wstring&) override { return true; }
    bool sendPost(const std::wstring&, const std::wstring&, const char*, int) override { return false; }
    bool queryResponse(int& status, int& contentLength) override {
        status = 200;
        contentLength = static_cast<int>(body_.size());
        return true;
    }
    int read(char* buffer, int size) override {
        // Noted before the amount is cut down, because the test is about what the client asks for,
        // not what it gets.
        largestAsked = std::max(largestAsked, size);
        // The smallest of the buffer, the fixed amount and what is left. Once at_ reaches the end
        // this is 0, the end of the data.
        int n = std::min({size, perRead_, static_cast<int>(body_.size() - at_)});
        body_.copy(buffer, static_cast<size_t>(n), at_);
        at_ += static_cast<size_t>(n);
        return n;
    }

    int largestAsked = 0;

private:
    std::string body_;
    int perRead_;
    size_t at_ = 0;
};

// Short reads that come back at once are a fast link, not a slow one: the
// read size still grows to the largest, 1 MB, so a fast socket download is
// not held to thousands of small receives.
TEST(HttpClientReads, QuickShortReadsStillGrowTheReadSize) {
    const std::string body = test::patternBytes(3 * 1024 * 1024, 7);
    // The pointer is kept beside the client to read largestAsked at the end, while the client is
    // still in scope. At 48 KB a read, the 3 MB body takes 64 reads, which is the room the read
    // size has to grow in.
    ShortReadConnection* connection = new ShortReadConnection(body, 48 * 1024);
    CHttpClient client(connection);
    RecordingSink sink;
    ASSERT_TRUE(client.initRequest(L"http://stand-in/", L"", &sink));
    ASSERT_TRUE(client.sendRequest());
    EXPECT_TRUE(sink.body == body);
    EXPECT_EQ(1, sink.completes);
    EXPECT_EQ(1024 * 1024, connection->largestAsked);
}

// Both splitters must agree on the same table: 80 for http and 443 for https when no port is
// written, 18080 when it is, and the query left on the path. parseUrl is called here without open
// or connect.
TEST(HttpConnection, UrlSplitKeepsTheQueryAndAppliesSchemeDefaults) {
    struct Case {
        const wchar_t* url;
        const wchar_t* host;
        unsigned short port;
        const wchar_t* path;
    } cases[] = {
        {L"http://example.test/a/b.json?x=1&y=2", L"example.test", 80, L"/a/b.json?x=1&y=2"},
        {L"https://example.test/pay", L"example.test", 443, L"/pay"},
        {L"http://127.0.0.1:18080/f.apk", L"127.0.0.1", 18080, L"/f.apk"},
    };
    utility::CWinInetHttpConn wininet;
    utility::CTcpHttpConn tcp;
    utility::IHttpConnection* conns[] = {&wininet, &tcp};
    for (utility::IHttpConnection* conn : conns) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.url);
            std::wstring host, path;
            unsigned short port = 0;
            ASSERT_TRUE(conn->parseUrl(host, port, path, c.url));
            EXPECT_EQ(c.host, host);
            EXPECT_EQ(c.port, port);
            EXPECT_EQ(c.path, path);
        }
    }
    std::wstring host, path;
    unsigned short port = 0;
    EXPECT_FALSE(wininet.parseUrl(host, port, path, L"ftp://example.test/f.apk"));
}

}  // namespace
