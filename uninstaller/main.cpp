#include <windows.h>

#include "utility/thread/global.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    utility::global::init();
    return 0;
}
