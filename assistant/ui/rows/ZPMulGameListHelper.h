#pragma once

#include <functional>
#include <string>
#include <vector>

#include "assistant/games/GameRecord.h"
#include "utility/thread/Timer.h"

class ZPGameModel;
class ZPMulGameItem;
class ZPPlayerModel;

namespace windowkit {
class CControlUI;
class CListUI;
}

// The copies of the selected game in the multi-instance list
// ("listMulPlayer"), the busy animation while an emulator instance is
// created, and what the rows' buttons do. Main thread only.
class ZPMulGameListHelper {
public:
    static const UINT kFrameMs = 120;
    static const UINT kScrollDelayMs = 500;

    ZPMulGameListHelper(ZPGameModel& games, ZPPlayerModel& player);
    ~ZPMulGameListHelper();
    ZPMulGameListHelper(const ZPMulGameListHelper&) = delete;
    ZPMulGameListHelper& operator=(const ZPMulGameListHelper&) = delete;

    // Set by the main window.
    std::function<void()> notReady;
    std::function<void(const std::wstring& text, const std::wstring& title, std::function<void()> onOk)> ask;
    // The list has rows to show: the right column switches to it.
    std::function<void()> showList;

    void bind(windowkit::CListUI* list, windowkit::CControlUI* loading, windowkit::CControlUI* addButton);

    // One row per record of the package, in library order.
    void refresh(const std::wstring& package, bool scrollToEnd);
    void showAddingAnimation();
    void stopAddingAnimation();

    // A new copy of the package's game in the next free instance; the list
    // shows it at once when that instance exists, else after the emulator
    // has created it (onPlayerAdded).
    void addCopy(const std::wstring& package);
    void onPlayerAdded(const std::wstring& selectedPackage);
    void onStart(ZPMulGameItem* row);
    void onEdit(ZPMulGameItem* row);
    // The edit lost the focus: a non-empty text becomes the copy's name.
    void onEditDone(ZPMulGameItem* row);
    // Asks, then removes the copy from the library and its instance.
    void onDelete(ZPMulGameItem* row);
    // Removes the copy from its instance and the library, saves, and shows
    // the package's list again.
    void deleteCopy(const std::wstring& package, int index);

    // The row whose control is; null when no row of the list has it.
    ZPMulGameItem* rowOwning(const windowkit::CControlUI* control) const;
    int rowCount() const;
    ZPMulGameItem* row(int index) const;
    int frame() const { return frame_; }

private:
    void nextFrame();
    void scrollToEnd();

    ZPGameModel& games_;
    ZPPlayerModel& player_;
    windowkit::CListUI* list_ = nullptr;
    windowkit::CControlUI* loading_ = nullptr;
    windowkit::CControlUI* addButton_ = nullptr;
    std::vector<GameRecord> records_;
    std::wstring package_;
    utility::Timer animation_;
    utility::Timer scroll_;
    int frame_ = 0;
};
