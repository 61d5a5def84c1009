#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "assistant/games/ZPDownloader.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TlsStub.h"
#include "utility/system/ufile.h"

namespace {

class EndSink : public ZPDownloader::IGameDownloadSink {
public:
    void onProgress(int, int) override {}
    void onFinished(std::wstring) override { ++finished; }
    void onFailed() override { ++failed; }
    std::atomic<int> finished{0};
    std::atomic<int> failed{0};
};

// A game download resumes over https from the bytes on disk; a refused
// certificate fails it and keeps the partial file for a later attempt.
TEST(ZPDownloaderTls, ResumesOverHttpsAndARefusedCertificateKeepsThePartialFile) {
    const std::string source = test::TlsStub::body();
    ASSERT_EQ(300000u, source.size());
    std::wstring dir = test::makeTempDir(L"zpdltls");
    std::wstring path = dir + L"\\com.example.tls.apk";
    for (const char* server : {"expired", "valid"}) {
        SCOPED_TRACE(server);
        bool valid = std::string(server) == "valid";
        // The partial file holds the first 120000 of 300000 bytes, so the valid round must append
        // the other 180000 at the right offset to equal the source.
        ASSERT_TRUE(test::writeFile(path + L".tmp", source.substr(0, 120000)));
        EndSink sink;
        ZPDownloader downloader(&sink);
        downloader.expectedSize = static_cast<int>(source.size());
        // Naming the server in the query keeps the ranges recorded for the two rounds apart.
        std::string query = std::string("?resume=") + server;
        downloader.download(test::TlsStub::url(server, L"/tls.bin" + std::wstring(query.begin(), query.end())), path);
        ASSERT_TRUE(test::pumpUntil([&] { return sink.finished + sink.failed > 0; }, 30000));
        EXPECT_EQ(valid ? 1 : 0, sink.finished);
        if (valid) {
            EXPECT_TRUE(test::readFile(path) == source);
            // The size probe, then the rest from the partial size.
            EXPECT_EQ((std::vector<std::string>{"-", "bytes=120000-"}), test::TlsStub::rangesOf("tls.bin" + query));
        } else {
            EXPECT_TRUE(test::readFile(path + L".tmp") == source.substr(0, 120000));
            EXPECT_FALSE(utility::ufile::pathFileExist(path));
            // No request got through, not even the size probe that the valid round records as "-".
            EXPECT_TRUE(test::TlsStub::rangesOf("tls.bin" + query).empty());
        }
    }
    test::removeTree(dir);
}

}  // namespace
