/*
 * Paints the background picture through a clip polygon that shrinks as the progress rises. An
 * empty polygon means the whole picture, so PaintBkImage has to sort out the finished state before
 * it asks for one.
 */
#include "assistant/ui/controls/ZPDownloadingControl.h"

std::vector<POINT> ZPDownloadingControl::coveredPolygon(const RECT& rc, int progress) {
    const LONG w = rc.right - rc.left;
    const LONG cx = rc.left + w / 2;
    const LONG cy = rc.top + (rc.bottom - rc.top) / 2;
    if (cx == 0 || cy == 0 || progress <= 0 || progress >= kComplete)
        return {};

    // n is the edge the moving corner is on and also the number of points; a is the progress along
    // that edge, 250 for a full side. For a square from 100 to 150 at progress 250, n is 6, a is
    // 125 and b is 25, so the top right quarter is uncovered.
    int n = 7;
    int a = progress;
    if (progress >= 875) {
        n = 3;
        a = progress - 875;
    } else if (progress >= 625) {
        n = 4;
        a = progress - 625;
    } else if (progress >= 375) {
        n = 5;
        a = progress - 375;
    } else if (progress >= 125) {
        n = 6;
        a = progress - 125;
    }
    // Every edge is measured with the width: the control is square.
    const LONG b = w * a / 250;

    std::vector<POINT> points{{cx, cy}, {cx, rc.top}};
    if (n == 3)
        points.push_back({rc.left + b, rc.top});
    if (n >= 4)
        points.push_back({rc.left, rc.top});
    if (n == 4)
        points.push_back({rc.left, rc.bottom - b});
    if (n >= 5)
        points.push_back({rc.left, rc.bottom});
    if (n == 5)
        points.push_back({rc.right - b, rc.bottom});
    if (n >= 6)
        points.push_back({rc.right, rc.bottom});
    if (n == 6)
        points.push_back({rc.right, rc.top + b});
    if (n == 7) {
        points.push_back({rc.right, rc.top});
        points.push_back({cx + b, rc.top});
    }
    return points;
}

void ZPDownloadingControl::PaintBkImage(HDC hDC) {
    if (m_progress >= kComplete)
        return;
    const std::vector<POINT> points = coveredPolygon(m_rcItem, m_progress);
    if (points.empty()) {
        CControlUI::PaintBkImage(hDC);
        return;
    }
    HRGN region = CreatePolygonRgn(points.data(), static_cast<int>(points.size()), ALTERNATE);
    if (!region)
        return;
    // RGN_AND stays within the clipping already set, and RestoreDC brings that back for whatever
    // is painted next.
    const int saved = SaveDC(hDC);
    ExtSelectClipRgn(hDC, region, RGN_AND);
    CControlUI::PaintBkImage(hDC);
    RestoreDC(hDC, saved);
    DeleteObject(region);
}
