#include "utility/http/CHttpClient.h"

#include <windows.h>

#include <vector>

#include "utility/http/CWinInetHttpConn.h"
#include "utility/http/IHttpClientSink.h"
#include "utility/log/logger.h"

namespace utility {

namespace {
const int kReadChunk = 32768;
}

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

    std::vector<char> buffer(kReadChunk);
    int remaining = contentLength;
    for (;;) {
        int n = connection_->read(buffer.data(), kReadChunk);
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
        if (sink_ && !sink_->onData(buffer.data(), n)) {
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
