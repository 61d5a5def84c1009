/*
 * Sets up COM, OLE and Winsock for the process, runs the application object around the message
 * loop, and releases everything in reverse order.
 */
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <ole2.h>
#include <winsock2.h>

#include "assistant/app/ZPAssistantImpl.h"
#include "assistant/ui/ZPSkin.h"
#include "utility/system/usystem.h"
#include "utility/thread/global.h"
#include "windowkit/UIManager.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR cmdLine, int) {
    utility::usystem::restrictLibrarySearch();
    ZPSkin::init(instance);
    InitCommonControls();

    if (FAILED(CoInitialize(nullptr))) {
        MessageBoxW(nullptr, L"启动错误", L"CoInitialize 失败", MB_OK);
        return 0;
    }
    OleInitialize(nullptr);
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);

    ZPAssistantImpl* app = ZPAssistantImpl::instance();
    if (app->init(cmdLine ? cmdLine : L"")) {
        MSG msg;
        // GetMessageW returns 0 for WM_QUIT and -1 on an error, so the comparison ends the loop
        // for both.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            // A message taken by the window kit or an embedded page must not be dispatched a
            // second time.
            if (windowkit::CPaintManagerUI::TranslateMessage(&msg) || app->offerToBrowsers(&msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // Also runs when init returned false, since it had already started services and created the
    // window.
    app->uninit();
    ZPAssistantImpl::destroy();

    // The last lines of the run are still queued; write them before the
    // process ends.
    utility::global::closeLog();

    WSACleanup();
    OleUninitialize();
    CoUninitialize();
    return 0;
}
