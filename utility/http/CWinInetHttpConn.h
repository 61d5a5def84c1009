#pragma once

#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <string>

#include "utility/http/IHttpConnection.h"

namespace utility {

// IHttpConnection over WinINet, with the system's proxy settings and no cache.
class CWinInetHttpConn : public IHttpConnection {
public:
    CWinInetHttpConn() = default;
    ~CWinInetHttpConn() override;
    CWinInetHttpConn(const CWinInetHttpConn&) = delete;
    CWinInetHttpConn& operator=(const CWinInetHttpConn&) = delete;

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
    // An internet handle that another thread may close while this one uses it.
    class InternetHandle {
    public:
        InternetHandle() = default;
        ~InternetHandle() { reset(); }
        InternetHandle(const InternetHandle&) = delete;
        InternetHandle& operator=(const InternetHandle&) = delete;
        HINTERNET get() const { return h_; }
        void reset(HINTERNET h = nullptr) {
            HINTERNET old = h_.exchange(h);
            if (old)
                InternetCloseHandle(old);
        }

    private:
        std::atomic<HINTERNET> h_{nullptr};
    };

    DWORD requestFlags() const;
    bool openRequest(const wchar_t* verb, const std::wstring& path, DWORD flags);

    InternetHandle root_;
    InternetHandle connection_;
    InternetHandle request_;
    // Set by parseUrl from the address's scheme.
    bool secure_ = false;
    // For the log line of a refused certificate.
    std::wstring host_;
};

}  // namespace utility
