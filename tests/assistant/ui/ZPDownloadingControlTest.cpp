/*
 * Checks the progress overlay at two levels: the polygon worked out for a given rectangle and
 * progress, and the pixels of a window that paints it. Progress runs from 0 to 1000 clockwise from
 * twelve o'clock, and the polygon describes the part still covered. The paint test is needed as
 * well because 0 and 1000 both give an empty polygon although they look opposite.
 */
#include "assistant/ui/controls/ZPDownloadingControl.h"

#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

// POINT is a global type: its comparison has to live there for the lookup.
static bool operator==(const POINT& a, const POINT& b) {
    return a.x == b.x && a.y == b.y;
}

// The test library finds this by argument lookup, so a failed comparison prints coordinates such
// as (46,20) instead of raw bytes.
static void PrintTo(const POINT& p, std::ostream* os) {
    *os << "(" << p.x << "," << p.y << ")";
}

namespace {

struct WedgeCase {
    int progress;
    std::vector<POINT> points;
};

}  // namespace

// A 72-pixel square away from the origin: left 10, top 20, centre (46, 56).
TEST(ZPDownloadingControl, CoveredPolygonFollowsTheProgress) {
    const RECT rc{10, 20, 82, 92};
    // Each polygon starts at the centre, goes up to twelve o'clock and then runs counterclockwise
    // over the corners still covered, ending at the progress point. At 250, a quarter turn, that
    // point is the middle of the right side, (82, 56). The corners fall on 125, 375, 625 and 875,
    // so the neighbours 124, 374, 624 and 874 check the step from one side to the next.
    const WedgeCase cases[] = {
        {0, {}},
        {1, {{46, 56}, {46, 20}, {10, 20}, {10, 92}, {82, 92}, {82, 20}, {46, 20}}},
        {124, {{46, 56}, {46, 20}, {10, 20}, {10, 92}, {82, 92}, {82, 20}, {81, 20}}},
        {125, {{46, 56}, {46, 20}, {10, 20}, {10, 92}, {82, 92}, {82, 20}}},
        {250, {{46, 56}, {46, 20}, {10, 20}, {10, 92}, {82, 92}, {82, 56}}},
        {374, {{46, 56}, {46, 20}, {10, 20}, {10, 92}, {82, 92}, {82, 91}}},
        {375, {{46, 56}, {46, 20}, {10, 20}, {10, 92}, {82, 92}}},
        {500, {{46, 56}, {46, 20}, {10, 20}, {10, 92}, {46, 92}}},
        {624, {{46, 56}, {46, 20}, {10, 20}, {10, 92}, {11, 92}}},
        {625, {{46, 56}, {46, 20}, {10, 20}, {10, 92}}},
        {750, {{46, 56}, {46, 20}, {10, 20}, {10, 56}}},
        {874, {{46, 56}, {46, 20}, {10, 20}, {10, 21}}},
        {875, {{46, 56}, {46, 20}, {10, 20}}},
        {999, {{46, 56}, {46, 20}, {45, 20}}},
        {1000, {}},
    };
    for (const WedgeCase& c : cases)
        EXPECT_EQ(c.points, ZPDownloadingControl::coveredPolygon(rc, c.progress)) << "progress " << c.progress;
}

TEST(ZPDownloadingControl, NoRegionForARectangleAtTheOrigin) {
    // One centre coordinate of zero is enough for an empty result. Progress 500 gives five points
    // in the table above, so the emptiness comes from the position.
    EXPECT_TRUE(ZPDownloadingControl::coveredPolygon(RECT{-36, 0, 36, 72}, 500).empty());  // cx = 0
    EXPECT_TRUE(ZPDownloadingControl::coveredPolygon(RECT{0, -36, 72, 36}, 500).empty());  // cy = 0
}

namespace {

// Paints the overlay (an opaque picture) over a white window at a progress
// and answers whether the left and the right half are covered.
class DownloadingPaint : public testing::Test {
protected:
    void SetUp() override {
        uitest::useAssistantSkin();
        // The padding keeps the square away from the window's corner, so its centre has no zero
        // coordinate and a region can be formed.
        ASSERT_TRUE(host.open("<HorizontalLayout bkcolor='#FFFFFFFF'>"
                              "<ZPDownloadingControl name='shade' width='72' height='72' padding='20,20,0,0'"
                              " bkimage='file=\"msg/button_normal.png\" source=\"4,4,44,18\"'/>"
                              "</HorizontalLayout>",
                              160, 120));
        shade = static_cast<ZPDownloadingControl*>(host.find(L"shade"));
        ASSERT_NE(nullptr, shade);
    }
    // Covered = not white, sampled in the middle of each quarter of the square.
    std::vector<bool> coveredAt(int progress) {
        shade->setProgress(progress);
        int w = 0, h = 0;
        const std::vector<DWORD> pixels = uitest::capture(host.GetHWND(), w, h);
        const RECT rc = shade->GetPos();
        // Half of a 72-pixel side is 36, so 18 pixels in from an edge is the middle of a quarter.
        const int qx[] = {rc.left + 18, rc.right - 18};
        const int qy[] = {rc.top + 18, rc.bottom - 18};
        std::vector<bool> out;  // top-left, top-right, bottom-left, bottom-right
        // Rows are the outer loop, which gives the order top-left, top-right, bottom-left,
        // bottom-right that the expectations rely on.
        for (int y : qy)
            for (int x : qx)
                out.push_back(pixels[static_cast<size_t>(y) * w + x] != 0xFFFFFF);
        return out;
    }
    uitest::HostWindow host;
    ZPDownloadingControl* shade = nullptr;
};

}  // namespace

TEST_F(DownloadingPaint, WedgeIsUncoveredClockwiseFromTwelve) {
    // Progress 0 must paint the whole square and 1000 none of it, though neither has a polygon.
    EXPECT_EQ((std::vector<bool>{true, true, true, true}), coveredAt(0));
    EXPECT_EQ((std::vector<bool>{true, false, true, true}), coveredAt(250));
    EXPECT_EQ((std::vector<bool>{true, false, true, false}), coveredAt(500));
    // 800 lies between the middle of the left side at 750 and the top-left corner at 875. The
    // top-left sample sits on the diagonal to that corner, so it is still covered.
    EXPECT_EQ((std::vector<bool>{true, false, false, false}), coveredAt(800));
    EXPECT_EQ((std::vector<bool>{false, false, false, false}), coveredAt(1000));
}
