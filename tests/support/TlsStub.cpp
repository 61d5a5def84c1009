/*
 * Looks up the running TLS test servers through files in their state folder: a port file per
 * server, the served file and the access log. Nothing is cached, so each call sees the files as
 * they are then. A port file that can't be read gives port 0.
 */
#include "tests/support/TlsStub.h"

#include <stdlib.h>

#include "tests/support/TestSupport.h"
#include "utility/system/ustring.h"

namespace test {

namespace {
std::wstring stateDir() {
    return linuxDirOf("ZP_TLSSTUB_DIR");
}
}  // namespace

int TlsStub::port(const char* server) {
    return atoi(readFile(stateDir() + L"\\port." + utility::ustring::toWString(server)).c_str());
}

std::wstring TlsStub::url(const char* server, const std::wstring& pathAndQuery) {
    return L"https://localhost:" + std::to_wstring(port(server)) + pathAndQuery;
}

std::string TlsStub::body() {
    return readFile(stateDir() + L"\\root\\tls.bin");
}

std::vector<std::string> TlsStub::rangesOf(const std::string& name) {
    std::vector<std::string> lines;
    utility::ustring::split(lines, readFile(stateDir() + L"\\nginx\\logs\\access.log"), "\n");
    std::vector<std::string> ranges;
    std::string prefix = "/" + name;
    for (const std::string& line : lines) {
        std::vector<std::string> fields;
        utility::ustring::split(fields, line, "\t");
        // The path must end or go on with a query after the name: "tls.bin" matches "/tls.bin" and
        // "/tls.bin?a=1" but not "/tls.bin2". The second field is the range.
        if (fields.size() == 3 && fields[0].compare(0, prefix.size(), prefix) == 0 &&
            (fields[0].size() == prefix.size() || fields[0][prefix.size()] == '?'))
            ranges.push_back(fields[1]);
    }
    return ranges;
}

}  // namespace test
