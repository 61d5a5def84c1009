#pragma once

#include <string>
#include <vector>

namespace test {

// The web-service stand-in (tests/fakes/webstub.py) that ctest's "webstub"
// fixture starts; ZP_WEBSTUB_DIR names its state folder (a Linux path).
class WebStub {
public:
    static int port();
    // "http://127.0.0.1:<port>" + pathAndQuery.
    static std::wstring url(const std::wstring& pathAndQuery);
    // Writes a file the stub serves under "/" + name ("a/b" makes folder a).
    static bool publish(const std::string& name, const std::string& bytes);
    // Removes a published file; true when it is gone.
    static bool unpublish(const std::string& name);
    // Range header values ("-" for none) of the requests received so far
    // whose path (query included) starts with "/" + name.
    static std::vector<std::string> rangesOf(const std::string& name);

    // The most requests with "group=" + group in their query that the stub
    // answered at once so far; 0 before the first.
    static int mostInFlight(const std::string& group);

    // One request to a statistics endpoint as the stub received it.
    struct Received {
        std::string pathAndQuery;
        std::string host;         // "-" for none
        std::string contentType;  // "-" for none
    };
    // The requests received so far by the endpoint "/" + name, in order.
    static std::vector<Received> receivedBy(const std::string& name);
};

// Bytes that differ at every offset of a short period, so a shifted or
// repeated piece does not compare equal.
std::string patternBytes(size_t size, unsigned seed);

}  // namespace test
