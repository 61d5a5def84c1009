#pragma once

#include "windowkit/UIControl.h"

#include <vector>

// The download overlay of a tile: its background picture covers the part of
// the icon not yet downloaded, a wedge that opens clockwise from twelve
// o'clock as the progress rises.
class ZPDownloadingControl : public windowkit::CControlUI {
public:
    static constexpr int kComplete = 1000;

    ~ZPDownloadingControl() override = default;

    int progress() const { return m_progress; }
    // Thousandths; the owner asks for the repaint.
    void setProgress(int progress) { m_progress = progress; }

    // The covered polygon for rc and progress; empty when the picture is
    // drawn whole (no progress yet, or a rectangle at the origin).
    static std::vector<POINT> coveredPolygon(const RECT& rc, int progress);

    void PaintBkImage(HDC hDC) override;

private:
    int m_progress = 0;
};
