// Timed harness: downloads one URL to a file and prints the throughput.
//   httpbench.exe MODE URL PATH
// Modes:
//   ref   the reference: a minimal WinINet client reading 1 MB per call
//   refthread  the reference on a thread started for it and joined after it,
//         as CHttpDownloaderEx and ZPDownloader run
//   file  CHttpDownloader::download2file (WinINet)
//   ex    CHttpDownloaderEx (WinINet, on its own worker thread)
//   game  the resumable ZPDownloader (PATH + ".tmp", final move)
//   tcp   CHttpClient over CTcpHttpConn, written to the file
#include <windows.h>
#include <wininet.h>
#include <stdio.h>

#include <memory>
#include <string>

#include "assistant/games/ZPDownloader.h"
#include "utility/http/CHttpClient.h"
#include "utility/http/CHttpDownloader.h"
#include "utility/http/CHttpDownloaderEx.h"
#include "utility/http/CTcpHttpConn.h"
#include "utility/http/IHttpClientSink.h"
#include "utility/system/ScopedWin.h"
#include "utility/system/ufile.h"
#include "utility/thread/global.h"

namespace {

using utility::ScopedHandle;

struct InternetHandle {
    HINTERNET h;
    explicit InternetHandle(HINTERNET handle) : h(handle) {}
    ~InternetHandle() {
        if (h)
            InternetCloseHandle(h);
    }
};

// Plain WinINet, nothing of the project: 1 MB per read into the file. The
// request flags are the project's (under Wine the transfer-type flag alone
// moves throughput by half), so the two differ only in how they read.
const DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_TRANSFER_ASCII;

bool downloadReference(const std::wstring& url, const std::wstring& path) {
    wchar_t host[256] = {};
    URL_COMPONENTSW parts = {};
    parts.dwStructSize = sizeof(parts);
    parts.lpszHostName = host;
    parts.dwHostNameLength = 255;
    parts.dwUrlPathLength = 1;
    if (!InternetCrackUrlW(url.c_str(), 0, 0, &parts))
        return false;
    InternetHandle root(InternetOpenW(L"", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    InternetHandle connection(
        InternetConnectW(root.h, host, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1));
    const wchar_t* accept[] = {L"*/*", nullptr};
    InternetHandle request(HttpOpenRequestW(connection.h, L"GET", parts.lpszUrlPath, L"HTTP/1.1", nullptr, accept,
                                            kRequestFlags, 1));
    if (!request.h || !HttpSendRequestW(request.h, nullptr, 0, nullptr, 0))
        return false;
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    const DWORD kBuffer = 1024 * 1024;
    std::unique_ptr<char[]> buffer(new char[kBuffer]);
    for (;;) {
        DWORD got = 0;
        if (!InternetReadFile(request.h, buffer.get(), kBuffer, &got))
            return false;
        if (got == 0)
            return true;
        DWORD written = 0;
        if (!WriteFile(file.get(), buffer.get(), got, &written, nullptr) || written != got)
            return false;
    }
}

// Starting and joining a thread takes several milliseconds under Wine, about
// a tenth of a fast 100 MB download: the downloaders that run on a worker
// thread of their own are compared with the reference run the same way.
struct ReferenceJob {
    std::wstring url;
    std::wstring path;
    bool ok;
};

DWORD WINAPI referenceThread(void* param) {
    ReferenceJob* job = static_cast<ReferenceJob*>(param);
    job->ok = downloadReference(job->url, job->path);
    return 0;
}

bool downloadReferenceOnThread(const std::wstring& url, const std::wstring& path) {
    ReferenceJob job{url, path, false};
    ScopedHandle thread(CreateThread(nullptr, 0, referenceThread, &job, 0, nullptr));
    if (!thread)
        return false;
    WaitForSingleObject(thread.get(), INFINITE);
    return job.ok;
}

class GameSink : public ZPDownloader::IGameDownloadSink {
public:
    void onProgress(int, int) override {}
    void onFinished(std::wstring) override {
        finished = true;
        SetEvent(ended.get());
    }
    void onFailed() override { SetEvent(ended.get()); }
    volatile bool finished = false;
    ScopedHandle ended{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

bool downloadGame(const std::wstring& url, const std::wstring& path) {
    GameSink sink;
    ZPDownloader downloader(&sink);
    downloader.download(url, path);
    WaitForSingleObject(sink.ended.get(), INFINITE);
    return sink.finished;
}

bool downloadEx(const std::wstring& url, const std::wstring& path) {
    ScopedHandle ended(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    volatile bool finished = false;
    utility::CHttpDownloaderEx downloader;
    downloader.finished = [&] {
        finished = true;
        SetEvent(ended.get());
    };
    downloader.failed = [&] { SetEvent(ended.get()); };
    downloader.download2file(url, path);
    WaitForSingleObject(ended.get(), INFINITE);
    return finished;
}

class FileWriter : public utility::IHttpClientSink {
public:
    explicit FileWriter(const std::wstring& path)
        : file_(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    void onError(int, int) override {}
    bool onResponse(int contentLength, int statusCode) override {
        return file_ && statusCode == 200 && contentLength > 0;
    }
    bool onData(const char* data, int size) override {
        DWORD written = 0;
        return WriteFile(file_.get(), data, static_cast<DWORD>(size), &written, nullptr) &&
               written == static_cast<DWORD>(size);
    }
    void onComplete() override { complete = true; }
    bool complete = false;

private:
    ScopedHandle file_;
};

// The socket connection sends this text unchanged after the path.
bool downloadTcp(const std::wstring& url, const std::wstring& path) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    FileWriter writer(path);
    utility::CHttpClient client(new utility::CTcpHttpConn());
    if (!client.initRequest(url, L"HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", &writer))
        return false;
    return client.sendRequest() && writer.complete;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        fwprintf(stderr, L"usage: httpbench ref|refthread|file|ex|game|tcp URL PATH\n");
        return 2;
    }
    utility::global::init();
    std::wstring mode = argv[1], url = argv[2], path = argv[3];
    utility::ufile::removeFile(path);
    utility::ufile::removeFile(path + L".tmp");

    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    bool ok = false;
    if (mode == L"ref") {
        ok = downloadReference(url, path);
    } else if (mode == L"refthread") {
        ok = downloadReferenceOnThread(url, path);
    } else if (mode == L"file") {
        utility::CHttpDownloader downloader;
        ok = downloader.download2file(url, path, nullptr);
    } else if (mode == L"ex") {
        ok = downloadEx(url, path);
    } else if (mode == L"game") {
        ok = downloadGame(url, path);
    } else if (mode == L"tcp") {
        ok = downloadTcp(url, path);
    } else {
        fwprintf(stderr, L"unknown mode %ls\n", mode.c_str());
        return 2;
    }
    QueryPerformanceCounter(&end);

    unsigned long long size = 0;
    if (!ok || !utility::ufile::getFileSize(path, size)) {
        fwprintf(stderr, L"%ls: download failed\n", mode.c_str());
        return 1;
    }
    double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
    // Processor time is the steadier figure on a busy machine: wall time
    // includes waiting for a processor.
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto hundredNs = [](const FILETIME& t) {
        return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    };
    double processor = (hundredNs(kernel) + hundredNs(user)) / 1e7;
    wprintf(L"%ls %llu bytes %.3f s processor %.3f s %.1f MB/s\n", mode.c_str(), size, seconds, processor,
            size / seconds / 1e6);
    return 0;
}
