#include "assistant/services/ZPStatics.h"

#include "assistant/games/WebQuery.h"
#include "assistant/services/MachineIdentity.h"
#include "assistant/services/WebServices.h"
#include "utility/http/CTcpHttpConn.h"
#include "utility/log/logger.h"
#include "utility/system/ufile.h"
#include "utility/thread/Runable.h"

using utility::logger;

namespace {

const DWORD kFirstReportDelayMs = 8000;
const int kOnlineReportTries = 3;
const DWORD kRetryDelayMs = 5000;
const DWORD kIdentityWaitMs = 3000;
const DWORD kStopWaitMs = 2000;
const wchar_t kDownloadKind[] = L"download";

std::wstring identityPath() {
    return utility::ufile::appdataDir() + L"\\morlex_assistant.data";
}

}  // namespace

ZPStatics& ZPStatics::instance() {
    static ZPStatics statics;
    return statics;
}

// Both reports go over a socket, with TLS for an https server: stop can cut a
// hanging request at once by closing it, where a blocked WinINet call may keep
// its thread until the bounded stop has to kill it.
ZPStatics::ZPStatics() : onlineClient_(new utility::CTcpHttpConn()), reportClient_(new utility::CTcpHttpConn()) {}

ZPStatics::~ZPStatics() {
    stop();
}

void ZPStatics::start() {
    // The event outlives stop: another thread may be waiting on it, and an
    // identity once known stays valid for the whole run.
    if (!identityReady_)
        identityReady_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    {
        utility::ScopedLock lock(queueLock_);
        reporting_ = true;
        if (!queue_.empty())
            startReportWorker();
    }
    if (WaitForSingleObject(identityReady_.get(), 0) != WAIT_OBJECT_0)
        onlineWorker_.start(newRunable(this, &ZPStatics::establishIdentity), L"machine identity");
    scheduleOnlineReport(kFirstReportDelayMs);
}

// Shutdown first: a worker between two requests then never starts another one.
// Once the online worker has ended nothing posts a schedule any more.
void ZPStatics::stop() {
    {
        utility::ScopedLock lock(queueLock_);
        reporting_ = false;
    }
    onlineWorker_.shutdown();
    onlineClient_.endRequest();
    onlineWorker_.stop(kStopWaitMs);
    onlineTask_.stop();
    onlineTimer_.killTimer();
    reportWorker_.shutdown();
    reportClient_.endRequest();
    reportWorker_.stop(kStopWaitMs);
    utility::ScopedLock lock(queueLock_);
    draining_ = false;
}

// Every web request carries the identity; one made without it says so in the
// log (not ready in time, or no identity could be made on this machine).
std::wstring ZPStatics::machineId() {
    bool ready = identityReady_ && WaitForSingleObject(identityReady_.get(), kIdentityWaitMs) == WAIT_OBJECT_0;
    if (!ready || identity_.empty()) {
        logger::doLog(logger::kError, L"machine id %s: the request goes without it",
                      ready ? L"missing" : L"not ready");
        return std::wstring();
    }
    return identity_;
}

void ZPStatics::reportDownload(const std::wstring& gameId) {
    utility::ScopedLock lock(queueLock_);
    queue_.push_back(Record{kDownloadKind, gameId});
    if (reporting_)
        startReportWorker();
}

// Most runs report no download at all: a worker runs only while records wait,
// and ends once it finds the queue empty.
void ZPStatics::startReportWorker() {
    if (draining_)
        return;
    reportWorker_.stop(kStopWaitMs);  // the last one has left the queue: only reap it
    draining_ = reportWorker_.start([this] { downloadReportLoop(); }, L"download report");
}

void ZPStatics::onError(int, int) {}

bool ZPStatics::onResponse(int contentLength, int statusCode) {
    return statusCode >= 200 && statusCode <= 299 && contentLength >= 1;
}

bool ZPStatics::onData(const char* data, int size) {
    if (onlineWorker_.isShutdown())
        return false;
    reply_.append(data, static_cast<size_t>(size));
    return true;
}

void ZPStatics::onComplete() {}

void ZPStatics::establishIdentity() {
    identity_ = machineidentity::loadOrCreate(identityPath());
    SetEvent(identityReady_.get());
}

bool ZPStatics::isReporting() {
    utility::ScopedLock lock(queueLock_);
    return reporting_;
}

void ZPStatics::scheduleOnlineReport(DWORD delayMs) {
    onlineTimer_.setTimer(delayMs > USER_TIMER_MINIMUM ? delayMs : USER_TIMER_MINIMUM,
                          [this] { startOnlineReport(); });
}

void ZPStatics::startOnlineReport() {
    onlineTimer_.killTimer();
    if (!isReporting())
        return;
    onlineWorker_.stop(kStopWaitMs);  // the previous one has posted this schedule: only reap it
    onlineWorker_.start(newRunable(this, &ZPStatics::onlineReport), L"online report");
}

// The next report is due one interval after this one began, at once when
// this one took longer.
void ZPStatics::onlineReport() {
    DWORD began = GetTickCount();
    sendOnlineReport();
    if (onlineWorker_.isShutdown())
        return;
    DWORD elapsed = GetTickCount() - began;
    DWORD interval = webservices::onlineReportInterval();
    DWORD delay = elapsed < interval ? interval - elapsed : 0;
    onlineTask_.post([this, delay] {
        if (isReporting())
            scheduleOnlineReport(delay);
    });
}

void ZPStatics::sendOnlineReport() {
    std::wstring url = webservices::apiServer() + L"/countKTHelperOnline" +
                       webquery::commonQuery(webquery::currentInputs(machineId()));
    logger::doLog(logger::kPerf, L"static url: %s", url.c_str());
    std::wstring requestTail = L"HTTP/1.1\r\nHost:" + webservices::apiHost() + L"\r\n\r\n";
    for (int attempt = 1; attempt <= kOnlineReportTries && !onlineWorker_.isShutdown(); ++attempt) {
        onlineClient_.endRequest();
        reply_.clear();
        // The reply carries nothing the assistant uses.
        if (onlineClient_.initRequest(url, requestTail, this) && onlineClient_.sendRequest())
            return;
        if (attempt < kOnlineReportTries)
            onlineWorker_.waitFor(kRetryDelayMs);
    }
    logger::doLog(logger::kError, L"online report failed, lasterror %d", static_cast<int>(GetLastError()));
}

void ZPStatics::downloadReportLoop() {
    for (;;) {
        Record record;
        {
            utility::ScopedLock lock(queueLock_);
            if (queue_.empty()) {
                draining_ = false;
                return;
            }
            record = queue_.front();
            queue_.pop_front();
        }
        if (reportWorker_.isShutdown())
            return;
        if (record.kind == kDownloadKind)
            sendDownloadReport(record.value);
    }
}

void ZPStatics::sendDownloadReport(const std::wstring& gameId) {
    // The game id comes from the game-center page: escaped, it stays one value.
    std::wstring url = webservices::feedServer() + L"/getGameList" +
                       webquery::signedQuery(L"99", webquery::currentInputs(machineId()), webservices::signingKey()) +
                       L"&appname=10000&appid=" + webquery::escape(gameId);
    logger::doLog(logger::kPerf, L"report download game: %s", url.c_str());
    std::wstring requestTail = L"HTTP/1.1\r\nHost:" + webservices::feedHost() +
                               L"\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n";
    reportClient_.endRequest();
    bool sent = reportClient_.initRequest(url, requestTail, nullptr) && reportClient_.sendRequest();
    if (sent)
        logger::doLog(logger::kPerf, L"report download game sucess");
    else
        logger::doLog(logger::kError, L"report download game error");
}
