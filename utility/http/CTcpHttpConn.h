#pragma once

#include <winsock2.h>

#include <atomic>
#include <string>

#include "utility/http/IHttpConnection.h"

namespace utility {

// IHttpConnection over a plain TCP socket (Winsock started by the program).
// The header text completes the request line: "GET " + path + " " + headers is
// sent unchanged as the whole request head, so it carries the protocol
// version, the Host line and the final blank line.
class CTcpHttpConn : public IHttpConnection {
public:
    CTcpHttpConn() = default;
    ~CTcpHttpConn() override;
    CTcpHttpConn(const CTcpHttpConn&) = delete;
    CTcpHttpConn& operator=(const CTcpHttpConn&) = delete;

    void close() override;
    bool open() override;
    bool parseUrl(std::wstring& host, unsigned short& port, std::wstring& path,
                  const std::wstring& url) override;
    bool connect(const std::wstring& host, unsigned short port) override;
    bool sendGet(const std::wstring& path, const std::wstring& headers) override;
    bool sendPost(const std::wstring& path, const std::wstring& headers, const char* body,
                  int bodyLength) override;
    bool queryResponse(int& status, int& contentLength) override;
    int read(char* buffer, int size) override;

private:
    bool sendAll(const std::string& bytes);
    void closeSocket();

    std::atomic<SOCKET> socket_{INVALID_SOCKET};
    std::atomic<bool> closed_{false};
    // Body bytes that arrived with the reply head.
    std::string pending_;
};

}  // namespace utility
