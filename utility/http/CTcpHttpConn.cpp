#include "utility/http/CTcpHttpConn.h"

#include <ws2tcpip.h>

#include <stdlib.h>
#include <string.h>

#include "utility/log/logger.h"
#include "utility/system/ustring.h"

namespace utility {

namespace {
// A peer that stops sending must not hold a worker forever.
const DWORD kReceiveTimeoutMs = 30000;
// A reply head larger than this is not an HTTP reply we want.
const size_t kMaxHeadBytes = 16 * 1024;

// The value of the named header in the head (lower-case name), or empty.
bool findHeader(const std::string& head, const char* name, std::string& value) {
    std::string lower = head;
    ustring::toLower(lower);
    std::string key = std::string("\r\n") + name + ":";
    size_t at = lower.find(key);
    if (at == std::string::npos)
        return false;
    size_t start = at + key.size();
    size_t end = head.find("\r\n", start);
    value = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
    ustring::trim(value);
    return true;
}
}  // namespace

CTcpHttpConn::~CTcpHttpConn() {
    close();
}

// Called from another thread to end the running request: a connect still in
// progress sees the flag once its socket is stored and gives up.
void CTcpHttpConn::close() {
    closed_ = true;
    closeSocket();
}

void CTcpHttpConn::closeSocket() {
    SOCKET s = socket_.exchange(INVALID_SOCKET);
    if (s != INVALID_SOCKET)
        closesocket(s);
}

bool CTcpHttpConn::open() {
    return true;
}

bool CTcpHttpConn::parseUrl(std::wstring& host, unsigned short& port, std::wstring& path,
                            const std::wstring& url) {
    size_t schemeEnd = url.find(L"://");
    if (schemeEnd == std::wstring::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::wstring scheme = url.substr(0, schemeEnd);
    // This connection speaks plain HTTP only: an https address is refused
    // rather than sent in clear.
    if (_wcsicmp(scheme.c_str(), L"https") == 0) {
        logger::doLog(logger::kError, L"https is not supported over a plain socket: %s", url.c_str());
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    unsigned short defaultPort = 0;
    if (_wcsicmp(scheme.c_str(), L"http") == 0)
        defaultPort = 80;
    size_t hostStart = schemeEnd + 3;
    size_t pathStart = url.find(L'/', hostStart);
    std::wstring authority = url.substr(hostStart, pathStart == std::wstring::npos ? std::wstring::npos
                                                                                    : pathStart - hostStart);
    size_t colon = authority.rfind(L':');
    host = authority.substr(0, colon);
    port = defaultPort;
    if (colon != std::wstring::npos) {
        wchar_t* end = nullptr;
        unsigned long value = wcstoul(authority.c_str() + colon + 1, &end, 10);
        if (*end != L'\0' || value == 0 || value > 65535) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        port = static_cast<unsigned short>(value);
    }
    if (defaultPort == 0 || host.empty() || port == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    path = pathStart == std::wstring::npos ? std::wstring(L"/") : url.substr(pathStart);
    return true;
}

bool CTcpHttpConn::connect(const std::wstring& host, unsigned short port) {
    closeSocket();
    closed_ = false;
    pending_.clear();
    ADDRINFOW hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    ADDRINFOW* found = nullptr;
    std::wstring service = std::to_wstring(port);
    int rc = GetAddrInfoW(host.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) {
        SetLastError(static_cast<DWORD>(rc));
        logger::doLog(logger::kError, L"cannot resolve %s: lasterror %d", host.c_str(), rc);
        return false;
    }
    SOCKET s = INVALID_SOCKET;
    int error = 0;
    for (ADDRINFOW* a = found; a; a = a->ai_next) {
        s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == INVALID_SOCKET)
            continue;
        if (::connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) == 0)
            break;
        error = WSAGetLastError();
        closesocket(s);
        s = INVALID_SOCKET;
    }
    FreeAddrInfoW(found);
    if (s == INVALID_SOCKET) {
        logger::doLog(logger::kError, L"cannot connect to %s:%d: lasterror %d", host.c_str(), port, error);
        SetLastError(static_cast<DWORD>(error));
        return false;
    }
    DWORD timeout = kReceiveTimeoutMs;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
    socket_ = s;
    if (closed_) {
        closeSocket();
        SetLastError(WSAECONNABORTED);
        return false;
    }
    return true;
}

bool CTcpHttpConn::sendAll(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        int n = send(socket_.load(), bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (n <= 0) {
            int error = WSAGetLastError();
            logger::doLog(logger::kError, L"socket send failed: lasterror %d", error);
            SetLastError(static_cast<DWORD>(error));
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool CTcpHttpConn::sendGet(const std::wstring& path, const std::wstring& headers) {
    return sendAll("GET " + ustring::toUtf8(path) + " " + ustring::toUtf8(headers));
}

bool CTcpHttpConn::sendPost(const std::wstring& path, const std::wstring& headers, const char* body,
                            int bodyLength) {
    return sendAll("POST " + ustring::toUtf8(path) + " " + ustring::toUtf8(headers) +
                   std::string(body, static_cast<size_t>(bodyLength)));
}

bool CTcpHttpConn::queryResponse(int& status, int& contentLength) {
    std::string head;
    size_t headEnd;
    while ((headEnd = head.find("\r\n\r\n")) == std::string::npos) {
        if (head.size() > kMaxHeadBytes) {
            logger::doLog(logger::kError, L"reply head too large");
            SetLastError(ERROR_INVALID_DATA);
            return false;
        }
        char buffer[4096];
        int n = recv(socket_.load(), buffer, sizeof(buffer), 0);
        if (n <= 0) {
            int error = n == 0 ? ERROR_HANDLE_EOF : WSAGetLastError();
            logger::doLog(logger::kError, L"reading reply head failed: lasterror %d", error);
            SetLastError(static_cast<DWORD>(error));
            return false;
        }
        head.append(buffer, static_cast<size_t>(n));
    }
    pending_ = head.substr(headEnd + 4);
    head.resize(headEnd + 2);

    // "HTTP/1.1 200 OK"
    size_t blank = head.find(' ');
    if (head.compare(0, 5, "HTTP/") != 0 || blank == std::string::npos) {
        logger::doLog(logger::kError, L"not an http reply");
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    status = atoi(head.c_str() + blank + 1);
    contentLength = -1;
    std::string value;
    if (findHeader(head, "content-length", value) && !value.empty()) {
        char* end = nullptr;
        long long length = _strtoi64(value.c_str(), &end, 10);
        if (*end != '\0' || length < 0)
            return true;
        if (length > 0x7FFFFFFF) {
            logger::doLog(logger::kError, L"reply content length %S is 2 GB or more, refused", value.c_str());
            SetLastError(ERROR_FILE_TOO_LARGE);
            return false;
        }
        contentLength = static_cast<int>(length);
    }
    return true;
}

int CTcpHttpConn::read(char* buffer, int size) {
    if (!pending_.empty()) {
        int n = static_cast<int>(pending_.size() < static_cast<size_t>(size) ? pending_.size() : size);
        memcpy(buffer, pending_.data(), static_cast<size_t>(n));
        pending_.erase(0, static_cast<size_t>(n));
        return n;
    }
    int n = recv(socket_.load(), buffer, size, 0);
    if (n < 0) {
        SetLastError(static_cast<DWORD>(WSAGetLastError()));
        return -1;
    }
    return n;
}

}  // namespace utility
