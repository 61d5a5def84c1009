#pragma once

#include <string>

namespace windowkit {

class CControlUI;
class CPaintManagerUI;
struct CMarkupNode;

// Asked for every element name the kit does not know.
class IDialogBuilderCallback {
public:
    virtual ~IDialogBuilderCallback() = default;
    virtual CControlUI* CreateControl(const std::wstring& className) = 0;
};

// Builds a control tree from a layout. A "Window" root carries the window's
// attributes, fonts and default attribute lists; any other root is a
// fragment (a tile, a row). Element names are matched exactly; an unknown
// name goes to the callback, then to the process-wide factory, and is
// skipped with a log line when neither makes it.
class CDialogBuilder {
public:
    // xmlPath is read through the skin resources.
    CControlUI* Create(const std::wstring& xmlPath, IDialogBuilderCallback* callback = nullptr,
                       CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);
    CControlUI* CreateFromText(const std::string& utf8, IDialogBuilderCallback* callback = nullptr,
                               CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);
    // The element names skipped by the last build.
    const std::wstring& GetUnknownElements() const { return m_unknown; }

private:
    CControlUI* buildRoot(const CMarkupNode& root, CControlUI* parent, int depth);
    void applyWindow(const CMarkupNode& node);
    // Builds node's children into parent; answers the first control made.
    CControlUI* buildChildren(const CMarkupNode& node, CControlUI* parent, int depth);
    CControlUI* createControl(const CMarkupNode& node, CControlUI* parent, int depth);
    CControlUI* include(const CMarkupNode& node, CControlUI* parent, int depth);

    IDialogBuilderCallback* m_callback = nullptr;
    CPaintManagerUI* m_manager = nullptr;
    std::wstring m_unknown;
};

}  // namespace windowkit
