/*
 * Performs HTTP requests through WinINet, which handles the sockets, TLS and certificate checks
 * itself. Three handles build on one another: open creates the session, connect the connection,
 * and each send a new request whose reply queryResponse and read then use. parseUrl must run
 * before a send, because it records in secure_ whether the request goes over TLS. Failures are
 * logged and leave their reason in the thread's last error.
 */
#include "utility/http/CWinInetHttpConn.h"

#include <stdlib.h>

#include "utility/http/CertificateError.h"
#include "utility/log/logger.h"

namespace utility {

namespace {
// Replies come from the server rather than the local cache, and are not stored there.
const DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_TRANSFER_ASCII;
const DWORD kHostChars = 255;
}

CWinInetHttpConn::~CWinInetHttpConn() {
    close();
}

void CWinInetHttpConn::close() {
    // Released from the innermost handle outwards: the request was opened from the connection, and
    // the connection from the session.
    request_.reset();
    connection_.reset();
    root_.reset();
}

bool CWinInetHttpConn::open() {
    // An existing session is kept, so calling open again is harmless and costs nothing.
    if (root_.get())
        return true;
    // PRECONFIG takes over the proxy settings configured for the user in Windows.
    root_.reset(InternetOpenW(L"", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!root_.get()) {
        logger::doLog(logger::kError, L"InternetOpen failed: lasterror %d", static_cast<int>(GetLastError()));
        return false;
    }
    return true;
}

bool CWinInetHttpConn::parseUrl(std::wstring& host, unsigned short& port, std::wstring& path,
                                const std::wstring& url) {
    // One character more than the length announced below, leaving room for the terminating zero.
    wchar_t hostBuffer[kHostChars + 1] = {};
    URL_COMPONENTSW parts = {};
    parts.dwStructSize = sizeof(parts);
    parts.lpszHostName = hostBuffer;
    parts.dwHostNameLength = kHostChars;
    // A non-zero length without a buffer asks for a pointer into the URL.
    parts.dwUrlPathLength = 1;
    if (!InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) {
        logger::doLog(logger::kError, L"cannot split url %s: lasterror %d", url.c_str(), static_cast<int>(GetLastError()));
        return false;
    }
    // TLS follows the scheme, whatever the port: "https://host:8443/" must
    // never go out in clear, nor "http://host:443/" expect TLS.
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) {
        logger::doLog(logger::kError, L"not an http address: %s", url.c_str());
        SetLastError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
        return false;
    }
    secure_ = parts.nScheme == INTERNET_SCHEME_HTTPS;
    // On success dwHostNameLength holds the number of characters copied, no longer the size of the
    // buffer.
    host.assign(hostBuffer, parts.dwHostNameLength);
    port = parts.nPort;
    // The extra-info part was not separated, so the path runs to the end.
    path = parts.lpszUrlPath ? std::wstring(parts.lpszUrlPath) : std::wstring();
    if (path.empty())
        path = L"/";
    return true;
}

bool CWinInetHttpConn::connect(const std::wstring& host, unsigned short port) {
    host_ = host;
    // For HTTP this only prepares a handle; the server is contacted when a request is sent, so an
    // unknown or unreachable host shows up there and not here. The session from open must exist.
    connection_.reset(InternetConnectW(root_.get(), host.c_str(), port, nullptr, nullptr,
                                       INTERNET_SERVICE_HTTP, 0, 1));
    if (!connection_.get()) {
        logger::doLog(logger::kError, L"InternetConnect %s:%d failed: lasterror %d", host.c_str(), port,
                      static_cast<int>(GetLastError()));
        return false;
    }
    return true;
}

DWORD CWinInetHttpConn::requestFlags() const {
    return kRequestFlags | (secure_ ? INTERNET_FLAG_SECURE : 0);
}

bool CWinInetHttpConn::openRequest(const wchar_t* verb, const std::wstring& path, DWORD flags) {
    // WinINet walks this list up to the null entry, which therefore must stay.
    const wchar_t* accept[] = {L"*/*", nullptr};
    request_.reset(HttpOpenRequestW(connection_.get(), verb, path.c_str(), L"HTTP/1.1", nullptr, accept,
                                    flags, 1));
    if (!request_.get()) {
        logger::doLog(logger::kError, L"HttpOpenRequest %s failed: lasterror %d", path.c_str(),
                      static_cast<int>(GetLastError()));
        return false;
    }
    return true;
}

bool CWinInetHttpConn::sendGet(const std::wstring& path, const std::wstring& headers) {
    if (!openRequest(L"GET", path, requestFlags()))
        return false;
    if (!HttpSendRequestW(request_.get(), headers.c_str(), static_cast<DWORD>(headers.size()), nullptr, 0)) {
        // Fetched at once and restored after logging, so that the caller sees the reason for the
        // failure and not a side effect of the log call.
        DWORD error = GetLastError();
        // A refused certificate is never overridden: the request fails.
        if (const wchar_t* name = certificateErrorName(error))
            logger::doLog(logger::kError, L"certificate of %s refused: %s (lasterror %d)", host_.c_str(), name,
                          static_cast<int>(error));
        else
            logger::doLog(logger::kError, L"HttpSendRequest %s failed: lasterror %d", path.c_str(),
                          static_cast<int>(error));
        SetLastError(error);
        return false;
    }
    return true;
}

bool CWinInetHttpConn::sendPost(const std::wstring& path, const std::wstring& headers, const char* body,
                                int bodyLength) {
    if (!openRequest(L"POST", path, requestFlags()))
        return false;
    INTERNET_BUFFERSW buffers = {};
    buffers.dwStructSize = sizeof(buffers);
    buffers.lpcszHeader = headers.c_str();
    buffers.dwHeadersLength = static_cast<DWORD>(headers.size());
    buffers.lpvBuffer = const_cast<char*>(body);
    buffers.dwBufferLength = static_cast<DWORD>(bodyLength);
    // The total equals the first buffer, so the whole body goes out with this one call and no
    // InternetWriteFile has to follow. WinINet announces the total as the content length.
    buffers.dwBufferTotal = static_cast<DWORD>(bodyLength);
    // HttpEndRequestW completes the request and must succeed before the reply can be queried; it
    // is skipped when sending has already failed.
    if (!HttpSendRequestExW(request_.get(), &buffers, nullptr, 0, 1) ||
        !HttpEndRequestW(request_.get(), nullptr, 0, 1)) {
        logger::doLog(logger::kError, L"HttpSendRequestEx %s failed: lasterror %d", path.c_str(),
                      static_cast<int>(GetLastError()));
        return false;
    }
    return true;
}

bool CWinInetHttpConn::queryResponse(int& status, int& contentLength) {
    DWORD code = 0;
    DWORD size = sizeof(code);
    if (!HttpQueryInfoW(request_.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &code, &size,
                        nullptr)) {
        logger::doLog(logger::kError, L"HttpQueryInfo status failed: lasterror %d", static_cast<int>(GetLastError()));
        return false;
    }
    status = static_cast<int>(code);
    contentLength = -1;

    // Read as text: a 32-bit number query would wrap a length of 4 GB or more.
    wchar_t text[32] = {};
    // The size is in bytes: 64 less 2 lets at most 31 characters be written, so the zero-filled
    // buffer stays terminated.
    size = sizeof(text) - sizeof(wchar_t);
    // A reply without this header makes the query fail, which is no error here: contentLength
    // stays -1 for unknown.
    if (HttpQueryInfoW(request_.get(), HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr)) {
        wchar_t* end = nullptr;
        long long length = _wcstoi64(text, &end, 10);
        if (end == text || length < 0)
            return true;
        // The largest length an int can hold, 2147483647, is accepted; anything above would wrap
        // in the cast.
        if (length > 0x7FFFFFFF) {
            logger::doLog(logger::kError, L"reply content length %s is 2 GB or more, refused", text);
            SetLastError(ERROR_FILE_TOO_LARGE);
            return false;
        }
        contentLength = static_cast<int>(length);
    }
    return true;
}

int CWinInetHttpConn::read(char* buffer, int size) {
    DWORD got = 0;
    // Success with a count of 0 marks the end of the body, so a failed read has to answer -1 to be
    // told apart from it.
    if (!InternetReadFile(request_.get(), buffer, static_cast<DWORD>(size), &got))
        return -1;
    return static_cast<int>(got);
}

}  // namespace utility
