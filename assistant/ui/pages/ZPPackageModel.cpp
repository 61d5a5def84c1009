#include "assistant/ui/pages/ZPPackageModel.h"

#include "assistant/services/WebServices.h"
#include "assistant/services/ZPPackageList.h"
#include "assistant/services/ZPStatics.h"
#include "utility/log/logger.h"

using utility::logger;

namespace {

struct Name {
    const wchar_t* name;
    LONG id;
};
const Name kCommands[] = {
    {L"getVersion", ZPPackageModel::CmdGetVersion},
    {L"showMessagebox", ZPPackageModel::CmdShowMessagebox},
    {L"getPCMac", ZPPackageModel::CmdGetPCMac},
    {L"getMyPackageList", ZPPackageModel::CmdGetMyPackageList},
    {L"addPackage", ZPPackageModel::CmdAddPackage},
    {L"showGameCenter", ZPPackageModel::CmdShowGameCenter},
    {L"otherCommand", ZPPackageModel::CmdOtherCommand},
    {L"reFresh", ZPPackageModel::CmdRefresh},
};

}  // namespace

ZPPackageModel::ZPPackageModel(ZPPackageList& packages)
    : ZPWebPage(pageUrl(), this, L"package web loaded"),
      machineId([] { return ZPStatics::instance().machineId(); }),
      packages_(packages) {}

std::wstring ZPPackageModel::pageUrl() {
    return webservices::pageServer() + L"/kthelper/package_list.html";
}

void ZPPackageModel::jumpToPackageCenter(const std::wstring& a1, const std::wstring& a2, const std::wstring& a3) {
    logger::doLog(logger::kPerf, L"showPackageCenter arg1 = %s, arg2 = %s, arg3 = %s", a1.c_str(), a2.c_str(),
                  a3.c_str());
    callPage(L"jumpToPackageCenter", {a1, a2, a3});
}

HRESULT ZPPackageModel::getIdOfName(const wchar_t* name, LONG& id) {
    id = -1;
    for (const Name& command : kCommands) {
        if (name && wcscmp(name, command.name) == 0) {
            id = command.id;
            return S_OK;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

HRESULT ZPPackageModel::invoke(LONG id, const std::vector<std::wstring>& args, VARIANT* result) {
    switch (id) {
    case CmdGetVersion:
        answerVersion(result);
        break;
    case CmdShowMessagebox:
        if (args.size() >= 3) {
            logger::doLog(logger::kPerf, L"show message box");
            if (host_)
                host_->showMessage(args[0], args[1], args[2]);
        }
        break;
    case CmdGetPCMac:
        logger::doLog(logger::kPerf, L"from web: pc map");
        setText(result, machineId ? machineId() : std::wstring());
        break;
    case CmdGetMyPackageList:
        logger::doLog(logger::kPerf, L"from web: get current packages");
        setText(result, packages_.json());
        break;
    case CmdAddPackage:
        logger::doLog(logger::kPerf, L"add package. size = %d", static_cast<int>(args.size()));
        if (args.size() < 6) {
            logger::doLog(logger::kPerf, L"not all of args in");
            break;
        }
        packages_.addPackage(PackageRecord{args[0], args[1], args[2], args[3], args[4], args[5]});
        break;
    case CmdShowGameCenter:
        if (args.size() >= 3 && host_)
            host_->showGameCenter(args[0], args[1], args[2]);
        break;
    case CmdOtherCommand:
        otherCommand(args);
        break;
    case CmdRefresh:
        logger::doLog(logger::kPerf, L"package from web update");
        refresh(args.empty() ? std::wstring() : args[0]);
        break;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
    return S_OK;
}
