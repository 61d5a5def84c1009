#pragma once

namespace view {

// What the tray window passes on: the icon's mouse messages, the commands
// posted to the window and the taskbar's re-creation.
class ITrayIconDelegate {
public:
    virtual ~ITrayIconDelegate() = default;
    virtual bool onTrayMessage(int mouseMessage) = 0;
    virtual bool onTrayCommand(int commandId) = 0;
    virtual void onTaskbarCreated() = 0;
};

}  // namespace view
