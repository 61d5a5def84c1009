/*
 * Describes to ZPWebPage the commands a web page may send, and lets the assistant call one script
 * function in that page. Each table entry pairs a command name and id with an argument count and a
 * handler. Handlers answer through the VARIANT result, taking the data from packages_ or
 * machineId, or pass the request on to host_. The base class receives the whole table in its
 * constructor, before the members that the handlers use exist.
 */
#include "assistant/ui/pages/ZPPackageModel.h"

#include "assistant/services/WebServices.h"
#include "assistant/services/ZPPackageList.h"
#include "assistant/services/ZPStatics.h"
#include "utility/log/logger.h"

using utility::logger;

// The handlers capture this while the base is still being constructed, so no command may run
// before this constructor has finished. They read machineId, packages_ and host_ only when called.
ZPPackageModel::ZPPackageModel(ZPPackageList& packages)
    : ZPWebPage(pageUrl(), L"package web loaded",
                {
                    versionCommand(CmdGetVersion),
                    {L"showMessagebox", CmdShowMessagebox, 3,
                     [this](const Args& args, VARIANT*) {
                         logger::doLog(logger::kPerf, L"show message box");
                         if (host_)
                             host_->showMessage(args[0], args[1], args[2]);
                     }},
                    {L"getPCMac", CmdGetPCMac, 0,
                     [this](const Args&, VARIANT* result) {
                         logger::doLog(logger::kPerf, L"from web: pc map");
                         // Calling an empty std::function would throw, so an unset machineId
                         // answers with an empty string.
                         setText(result, machineId ? machineId() : std::wstring());
                     }},
                    {L"getMyPackageList", CmdGetMyPackageList, 0,
                     [this](const Args&, VARIANT* result) {
                         logger::doLog(logger::kPerf, L"from web: get current packages");
                         setText(result, packages_.json());
                     }},
                    {L"addPackage", CmdAddPackage, 6,
                     [this](const Args& args, VARIANT*) {
                         // The record is filled by position: the page's argument order must stay
                         // equal to the field order of PackageRecord.
                         packages_.addPackage(PackageRecord{args[0], args[1], args[2], args[3], args[4], args[5]});
                     },
                     L"add package. size = %d"},
                    {L"showGameCenter", CmdShowGameCenter, 3,
                     [this](const Args& args, VARIANT*) {
                         if (host_)
                             host_->showGameCenter(args[0], args[1], args[2]);
                     }},
                    otherCommand(this, CmdOtherCommand),
                    refreshCommand(this, CmdRefresh, L"package from web update"),
                }),
      machineId([] { return ZPStatics::instance().machineId(); }),
      packages_(packages) {}

// Static, because the constructor needs the address for the base class before the object exists.
std::wstring ZPPackageModel::pageUrl() {
    return webservices::pageServer() + L"/kthelper/package_list.html";
}

void ZPPackageModel::jumpToPackageCenter(const std::wstring& a1, const std::wstring& a2, const std::wstring& a3) {
    logger::doLog(logger::kPerf, L"showPackageCenter arg1 = %s, arg2 = %s, arg3 = %s", a1.c_str(), a2.c_str(),
                  a3.c_str());
    callPage(L"jumpToPackageCenter", {a1, a2, a3});
}
