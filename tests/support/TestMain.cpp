#include <gtest/gtest.h>

#include "utility/thread/global.h"

// Every test program is a main thread with the library's dispatch window, as
// the real programs are.
int main(int argc, char** argv) {
    utility::global::init();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
