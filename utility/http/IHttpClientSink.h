#pragma once

namespace utility {

// The callbacks of one CHttpClient request, called on the thread that runs
// sendRequest.
class IHttpClientSink {
public:
    virtual ~IHttpClientSink() = default;
    // A step failed: code is one of CHttpClient's error codes, systemError
    // the Windows last-error value at that moment.
    virtual void onError(int code, int systemError) = 0;
    // The reply head arrived; false ends the request before the body.
    virtual bool onResponse(int contentLength, int statusCode) = 0;
    // A chunk of the body; false aborts the request.
    virtual bool onData(const char* data, int size) = 0;
    // The whole announced body has been delivered.
    virtual void onComplete() = 0;
};

}  // namespace utility
