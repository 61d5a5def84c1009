#pragma once

#include <string>

#include "assistant/app/CCmdLine.h"

// The application object: runs the assistant's start-up and shutdown
// sequences on the main thread.
class ZPAssistantImpl {
public:
    static ZPAssistantImpl* instance();
    static void destroy();

    // Runs the start-up sequence; true means the message loop is to run.
    bool init(const std::wstring& cmdLine);
    void uninit();

    const CCmdLine& cmdLine() const { return cmdLine_; }
    const std::wstring& getIEVersion() const { return ieVersion_; }

private:
    ZPAssistantImpl() = default;
    ZPAssistantImpl(const ZPAssistantImpl&) = delete;
    ZPAssistantImpl& operator=(const ZPAssistantImpl&) = delete;

    static ZPAssistantImpl* instance_;

    CCmdLine cmdLine_;
    std::wstring ieVersion_;
};
