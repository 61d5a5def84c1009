#include "assistant/services/ZPUpdateImpl.h"

#include "assistant/app/ZPAssistantImpl.h"
#include "assistant/games/WebQuery.h"
#include "assistant/services/DownloadedProgram.h"
#include "assistant/services/JsonReply.h"
#include "assistant/services/WebServices.h"
#include "assistant/ui/ZPMainFrame.h"
#include "assistant/ui/update/ZPUpdateFrame.h"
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

ZPUpdateImpl& ZPUpdateImpl::instance() {
    static ZPUpdateImpl update;
    return update;
}

std::wstring ZPUpdateImpl::updaterPath() {
    return downloadedprogram::folder() + L"澄枫助手更新.exe";
}

void ZPUpdateImpl::checkUpdate(bool silent) {
    if (!frame_) {
        ZPMainFrame* main = ZPAssistantImpl::instance()->mainFrame();
        frame_ = ZPUpdateFrame::create(main ? main->GetHWND() : nullptr, updaterPath(),
                                       [this](bool done) { updateFinished(done); });
        if (!frame_)
            return;
    }
    if (!silent) {
        frame_->CenterWindow();
        frame_->ShowWindow(true, true);
    }
    // A download under way keeps its page: checking again would only offer
    // the same download a second time.
    if (frame_->downloading())
        return;
    frame_->showChecking();
    downloader_.stop();
    downloader_.start(newRunable(this, &ZPUpdateImpl::threadProcCheck, silent));
}

void ZPUpdateImpl::threadProcCheck(bool silent) {
    for (int attempt = 0; attempt < kCheckAttempts; ++attempt) {
        const std::wstring url = webservices::apiServer() + L"/checkKTHelperVersion" + webquery::commonQuery() +
                                 L"&bytime=" + (silent ? L"1" : L"0");
        logger::doLog(logger::kPerf, L"update url: %s", url.c_str());
        std::string body;
        if (downloader_.download2mem(body, url)) {
            std::wstring version, address;
            const bool newer = parseReply(body, version, address);
            task_.post([this, newer, version, address] { onChecked(newer, version, address); });
            return;
        }
        if (!downloader_.waitFor(kRetryWaitMs))
            break;  // stopped
    }
    task_.post([this] { onChecked(false, std::wstring(), std::wstring()); });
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

void ZPUpdateImpl::onChecked(bool newer, const std::wstring& version, const std::wstring& url) {
    if (!frame_)
        return;
    if (!newer) {
        frame_->showLatest();  // a hidden window stays hidden
        return;
    }
    frame_->showNewVersion(version, url);
    frame_->CenterWindow();
    frame_->ShowWindow(true, true);
}

void ZPUpdateImpl::updateFinished(bool done) {
    updateReady_ = updateReady_ || done;
    frame_ = nullptr;
    downloader_.stop();
}

void ZPUpdateImpl::stop() {
    downloader_.stop();
    task_.stop();
    if (frame_)
        DestroyWindow(frame_->GetHWND());  // its last message forgets it here
}

void ZPUpdateImpl::startUpdater() {
    if (!updateReady_)
        return;
    const std::wstring path = updaterPath();
    logger::doLog(logger::kPerf, L"start updater %s", path.c_str());
    // Quoted: the installer reads arguments, and the folder may hold blanks.
    downloadedprogram::shell(path, L"--path=" + utility::cmdline::quote(utility::ufile::applicationDir()));
}
