#pragma once

#include <winsock2.h>
#define SECURITY_WIN32
#include <security.h>
#include <schannel.h>

#include <atomic>
#include <string>

#include "utility/http/IHttpConnection.h"

namespace utility {

// IHttpConnection over a TCP socket (Winsock started by the program), plain
// for http addresses and TLS through Schannel for https ones, the server's
// certificate checked for the host like WinINet checks it.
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
    bool sendRaw(const char* data, size_t size);
    // Reply bytes, decrypted on a TLS connection: the count, 0 at the end,
    // -1 on failure.
    int receive(char* buffer, int size);
    int receiveRaw(char* buffer, int size);
    // Appends at least one byte to encrypted_; false at the end or on failure.
    bool receiveEncrypted();
    bool handshake(const std::wstring& host);
    bool checkCertificate(const std::wstring& host);
    // Decrypts the next record into decrypted_: 1, 0 at the end, -1 on failure.
    int decryptRecord();
    void freeTls();
    void closeSocket();

    std::atomic<SOCKET> socket_{INVALID_SOCKET};
    std::atomic<bool> closed_{false};
    // Body bytes that arrived with the reply head.
    std::string pending_;

    // Set by parseUrl from the address's scheme. The TLS state is used by the
    // requesting thread only; close just closes the socket under it.
    bool secure_ = false;
    CredHandle credentials_ = {};
    bool haveCredentials_ = false;
    CtxtHandle context_ = {};
    bool haveContext_ = false;
    SecPkgContext_StreamSizes sizes_ = {};
    std::string encrypted_;
    std::string decrypted_;
};

}  // namespace utility
