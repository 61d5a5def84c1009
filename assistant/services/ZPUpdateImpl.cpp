/*
 * Asks the API server for an update on a worker thread and later starts the downloaded updater. A
 * check begins only if the owner agrees; the worker then fetches and parses the reply and posts
 * the outcome to the owner through task_. The updater starts only after a finished update was
 * reported as done.
 */
#include "assistant/services/ZPUpdateImpl.h"

#include "assistant/games/WebQuery.h"
#include "assistant/services/DownloadedProgram.h"
#include "assistant/services/JsonReply.h"
#include "assistant/services/WebServices.h"
#include "utility/log/logger.h"
#include "utility/system/cmdline.h"
#include "utility/system/ufile.h"
#include "utility/system/ustring.h"
#include "utility/thread/Runable.h"

using utility::logger;

namespace {
const int kCheckAttempts = 3;
const DWORD kRetryWaitMs = 1000;
}  // namespace

ZPUpdateImpl::~ZPUpdateImpl() {
    stop();
}

std::wstring ZPUpdateImpl::updaterPath() {
    return downloadedprogram::folder() + L"澄枫助手更新.exe";
}

void ZPUpdateImpl::checkUpdate(bool silent) {
    if (!owner_.beginCheck(silent))
        return;
    // The previous worker is ended before the same downloader is started again.
    downloader_.stop();
    downloader_.start(newRunable(this, &ZPUpdateImpl::threadProcCheck, silent));
}

void ZPUpdateImpl::threadProcCheck(bool silent) {
    // The wait follows every failed attempt, the last included, so three immediate failures are
    // reported after about 3 seconds.
    for (int attempt = 0; attempt < kCheckAttempts; ++attempt) {
        const std::wstring url = webservices::apiServer() + L"/checkKTHelperVersion" + webquery::commonQuery() +
                                 L"&bytime=" + (silent ? L"1" : L"0");
        logger::doLog(logger::kPerf, L"update url: %s", url.c_str());
        std::string body;
        if (downloader_.download2mem(body, url)) {
            std::wstring version, address;
            // A reply that arrives but cannot be parsed is not retried: it is posted as false with
            // both texts empty. True means only that both were present; no versions are compared
            // here.
            const bool newer = parseReply(body, version, address);
            task_.post([this, newer, version, address] { owner_.checked(newer, version, address); });
            return;
        }
        if (!downloader_.waitFor(kRetryWaitMs))
            break;  // stopped
    }
    task_.post([this] { owner_.checked(false, std::wstring(), std::wstring()); });
}

bool ZPUpdateImpl::parseReply(const std::string& body, std::wstring& version, std::wstring& url) {
    rapidjson::Document reply;
    if (!parseJsonReply(reply, body) || !reply.IsObject())
        return false;
    auto v = reply.FindMember("version");
    auto u = reply.FindMember("url");
    if (v == reply.MemberEnd() || u == reply.MemberEnd() || !v->value.IsString() || !u->value.IsString())
        return false;
    version = utility::ustring::utf8ToWString(std::string(v->value.GetString(), v->value.GetStringLength()));
    url = utility::ustring::utf8ToWString(std::string(u->value.GetString(), u->value.GetStringLength()));
    return true;
}

void ZPUpdateImpl::updateFinished(bool done) {
    // Once true it stays true, so a later failed update does not withdraw an updater that is
    // ready.
    updateReady_ = updateReady_ || done;
    downloader_.stop();
}

void ZPUpdateImpl::stop() {
    // The worker goes first because it posts to task_; in the other order it could still post
    // after task_ was stopped.
    downloader_.stop();
    task_.stop();
}

void ZPUpdateImpl::startUpdater() {
    if (!updateReady_)
        return;
    const std::wstring path = updaterPath();
    logger::doLog(logger::kPerf, L"start updater %s", path.c_str());
    // Quoted: the installer reads arguments, and the folder may hold blanks.
    downloadedprogram::shell(path, L"--path=" + utility::cmdline::quote(utility::ufile::applicationDir()));
}
