#pragma once

#include <string>

// Progress and cancel of the payload extraction; called on the extracting
// thread.
class ZipCallBack {
public:
    virtual ~ZipCallBack() = default;
    // True asks the extractor to stop after the entry it has just written.
    virtual bool isCancel() = 0;
    // Once before the first entry (empty name, index 0), then after each
    // entry has been written.
    virtual void onUnziping(const std::wstring& name, int index, int count) = 0;
};
