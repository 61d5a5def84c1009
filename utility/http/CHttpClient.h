#pragma once

#include <string>

namespace utility {

class IHttpConnection;
class IHttpClientSink;

// One GET request at a time over one connection, results pushed to a sink.
class CHttpClient {
public:
    // Error codes passed to IHttpClientSink::onError.
    enum ErrorCode {
        kErrorOpen = 10,
        kErrorParseUrl = 11,
        kErrorConnect = 12,
        kErrorSend = 16,
        kErrorQuery = 17,
        kErrorRead = 19,
    };

    // Takes ownership of connection; null means a WinINet connection.
    explicit CHttpClient(IHttpConnection* connection = nullptr);
    ~CHttpClient();
    CHttpClient(const CHttpClient&) = delete;
    CHttpClient& operator=(const CHttpClient&) = delete;

    // Prepares one request; no traffic beyond opening the root handle.
    bool initRequest(const std::wstring& url, const std::wstring& headers, IHttpClientSink* sink);
    // Performs the prepared request and streams the body to the sink; true
    // when the whole announced body was delivered. A body that ends before
    // its content length is a read error, never a completion.
    bool sendRequest();
    // The reply's content length without reading the body; 0 when the request
    // fails or the status is not 2xx.
    int getTotalSize();
    // Closes the connection's handles; may be called from another thread to
    // abort a running sendRequest.
    void endRequest();

private:
    bool startRequest(int& status, int& contentLength);
    void fail(int code);

    std::wstring host_;
    unsigned short port_ = 0;
    std::wstring path_;
    std::wstring headers_;
    IHttpConnection* connection_;
    IHttpClientSink* sink_ = nullptr;
};

}  // namespace utility
