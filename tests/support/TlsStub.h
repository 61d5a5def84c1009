#pragma once

#include <string>
#include <vector>

namespace test {

// The TLS stand-in (tests/fakes/tlsstub.sh) that ctest's "tlsstub" fixture
// starts; ZP_TLSSTUB_DIR names its state folder (a Linux path). Each server
// has a certificate of its own: "valid", "wronghost", "expired", "selfsigned",
// "unknownca".
class TlsStub {
public:
    static int port(const char* server);
    // "https://localhost:<port>" + pathAndQuery.
    static std::wstring url(const char* server, const std::wstring& pathAndQuery);
    // The 300 KB file every server serves as "/tls.bin".
    static std::string body();
    // Range header values ("-" for none) of the requests received so far
    // whose path (query included) starts with "/" + name.
    static std::vector<std::string> rangesOf(const std::string& name);
};

}  // namespace test
