#pragma once

#include <string>

namespace utility {

// One connection to one server for one request at a time. close may be called
// from another thread to make a running read fail.
class IHttpConnection {
public:
    virtual ~IHttpConnection() = default;
    // Closes the request, then the server connection, then the root handle;
    // safe at any time and more than once.
    virtual void close() = 0;
    virtual bool open() = 0;
    // Splits an absolute URL; path runs from the first "/" after the host to
    // the end, query included.
    virtual bool parseUrl(std::wstring& host, unsigned short& port, std::wstring& path,
                          const std::wstring& url) = 0;
    virtual bool connect(const std::wstring& host, unsigned short port) = 0;
    virtual bool sendGet(const std::wstring& path, const std::wstring& headers) = 0;
    virtual bool sendPost(const std::wstring& path, const std::wstring& headers, const char* body,
                          int bodyLength) = 0;
    // contentLength is -1 when the reply has none. A reply announcing 2 GB or
    // more fails: sizes are 32-bit by design.
    virtual bool queryResponse(int& status, int& contentLength) = 0;
    // Body bytes read, 0 at the end of the body, -1 on failure.
    virtual int read(char* buffer, int size) = 0;
};

}  // namespace utility
