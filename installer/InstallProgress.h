#pragma once

// The progress display of the installer's window: it never moves backwards,
// and between the core's steps it creeps on by itself up to 95 %.
class InstallProgress {
public:
    static constexpr int kCreepLimit = 94;

    // Rounded percentage of a fraction from the core.
    static int percentOf(double fraction);
    // Width of the spacer left of the percentage label, so the label rides
    // along the bar without leaving it on either side.
    static int labelSpacerWidth(int percent, int barWidth);

    // True when percent is to be shown (not below the highest so far); it
    // then becomes the highest.
    bool show(int percent);
    int highest() const { return highest_; }

private:
    int highest_ = 0;
};
