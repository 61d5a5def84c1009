/*
 * Holds the main window's handle and the menu's query in two variables shared by the whole
 * program. While they are unset, posting does nothing and no menu counts as open.
 */
#include "assistant/ui/controls/ZPControlContext.h"

#include "utility/log/logger.h"

namespace {

HWND g_mainWindow = nullptr;
std::function<bool()> g_popupMenuQuery;

}  // namespace

void ZPControlContext::setMainWindow(HWND hWnd) {
    g_mainWindow = hWnd;
}

HWND ZPControlContext::mainWindow() {
    return g_mainWindow;
}

void ZPControlContext::postToMainWindow(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (g_mainWindow && !::PostMessageW(g_mainWindow, msg, wParam, lParam))
        utility::logger::doLog(utility::logger::kError, L"message %u not posted to the main window, error %u", msg, GetLastError());
}

// An empty function withdraws the query, after which isPopupMenuOpen answers false.
void ZPControlContext::setPopupMenuQuery(std::function<bool()> query) {
    g_popupMenuQuery = std::move(query);
}

bool ZPControlContext::isPopupMenuOpen() {
    return g_popupMenuQuery && g_popupMenuQuery();
}
