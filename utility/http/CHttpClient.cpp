#include "utility/http/CHttpClient.h"

#include <windows.h>

#include <memory>

#include "utility/http/CWinInetHttpConn.h"
#include "utility/http/IHttpClientSink.h"
#include "utility/log/logger.h"

namespace utility {

namespace {
// Under Wine every socket receive costs two round trips to its server, so
// large reads are what makes a download fast; but WinINet returns from a read
// only once the whole buffer is filled. The read size therefore follows the
// link: it doubles while reads come back quickly, up to 1 MB, and drops at
// once to what the link brings in a quick read when one takes long, so a
// slow link still brings data, progress and a pause within a second (only
// the one read during which a fast link turns slow can take longer). A quick
// read may be short: a socket hands over what has arrived, however large
// the buffer, so it grows the size all the same.
const int kMaxRead = 1024 * 1024;
const int kMinRead = 4 * 1024;
const int kFirstRead = 64 * 1024;
const ULONGLONG kQuickReadMs = 100;
const ULONGLONG kSlowReadMs = 300;

int nextReadSize(int size, int got, ULONGLONG elapsedMs) {
    if (elapsedMs > kSlowReadMs) {
        long long fits = static_cast<long long>(got) * static_cast<long long>(kQuickReadMs) /
                         static_cast<long long>(elapsedMs);
        return fits > kMinRead ? static_cast<int>(fits) : kMinRead;
    }
    if (elapsedMs < kQuickReadMs)
        return size * 2 < kMaxRead ? size * 2 : kMaxRead;
    return size;
}
}  // namespace

CHttpClient::CHttpClient(IHttpConnection* connection) : connection_(connection) {}

CHttpClient::~CHttpClient() {
    delete connection_;
}

void CHttpClient::fail(int code) {
    int systemError = static_cast<int>(GetLastError());
    if (sink_)
        sink_->onError(code, systemError);
}

bool CHttpClient::initRequest(const std::wstring& url, const std::wstring& headers, IHttpClientSink* sink) {
    sink_ = sink;
    if (!connection_)
        connection_ = new CWinInetHttpConn();
    if (!connection_->open()) {
        fail(kErrorOpen);
        return false;
    }
    if (!connection_->parseUrl(host_, port_, path_, url)) {
        fail(kErrorParseUrl);
        return false;
    }
    headers_ = headers;
    return true;
}

bool CHttpClient::startRequest(int& status, int& contentLength) {
    if (!connection_->connect(host_, port_)) {
        fail(kErrorConnect);
        return false;
    }
    if (!connection_->sendGet(path_, headers_)) {
        fail(kErrorSend);
        return false;
    }
    if (!connection_->queryResponse(status, contentLength)) {
        fail(kErrorQuery);
        return false;
    }
    return true;
}

bool CHttpClient::sendRequest() {
    if (!connection_)
        return false;
    int status = 0;
    int contentLength = -1;
    if (!startRequest(status, contentLength))
        return false;
    if (sink_ && !sink_->onResponse(contentLength, status))
        return false;

    // Sized to the body when it is smaller; never zero-filled, as fresh
    // pages are costly under Wine.
    const int capacity = contentLength > 0 && contentLength < kMaxRead ? contentLength : kMaxRead;
    std::unique_ptr<char[]> buffer(new char[capacity]);
    int size = kFirstRead < capacity ? kFirstRead : capacity;
    int remaining = contentLength;
    for (;;) {
        ULONGLONG started = GetTickCount64();
        int n = connection_->read(buffer.get(), size);
        ULONGLONG elapsed = GetTickCount64() - started;
        if (n < 0) {
            fail(kErrorRead);
            return false;
        }
        if (n == 0) {
            if (remaining > 0) {
                // The peer closed early: a truncated body must never pass
                // for a complete one.
                logger::doLog(logger::kError, L"http body ended %d bytes before its content length %d", remaining,
                              contentLength);
                SetLastError(ERROR_HANDLE_EOF);
                fail(kErrorRead);
                return false;
            }
            if (sink_)
                sink_->onComplete();
            return true;
        }
        // Bytes beyond the announced length are not part of the body.
        if (remaining > 0 && n > remaining)
            n = remaining;
        if (sink_ && !sink_->onData(buffer.get(), n)) {
            fail(kErrorRead);
            return false;
        }
        if (remaining > 0) {
            remaining -= n;
            if (remaining < 1) {
                if (sink_)
                    sink_->onComplete();
                return true;
            }
        }
        size = nextReadSize(size, n, elapsed);
        if (size > capacity)
            size = capacity;
    }
}

int CHttpClient::getTotalSize() {
    if (!connection_)
        return 0;
    int status = 0;
    int contentLength = -1;
    if (!startRequest(status, contentLength))
        return 0;
    if (status < 200 || status > 299 || contentLength < 0)
        return 0;
    return contentLength;
}

void CHttpClient::endRequest() {
    if (connection_)
        connection_->close();
}

}  // namespace utility
