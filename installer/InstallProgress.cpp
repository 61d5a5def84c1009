#include "installer/InstallProgress.h"

#include <cmath>

int InstallProgress::percentOf(double fraction) {
    return static_cast<int>(std::lround(fraction * 100.0));
}

int InstallProgress::labelSpacerWidth(int percent, int barWidth) {
    const int x = percent * barWidth / 100;
    if (x == 0)
        return 1;
    const int width = x > barWidth - 40 ? x - 40 : x - 20;
    // Near the left end the label would start before the bar.
    return width < 1 ? 1 : width;
}

bool InstallProgress::show(int percent) {
    if (percent < highest_)
        return false;
    highest_ = percent;
    return true;
}
