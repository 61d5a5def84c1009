/*
 * Turns layout markup into a tree of controls. Both public entry points load the text, store the
 * callback and manager, and walk the markup recursively: buildRoot tells a window from a fragment,
 * buildChildren handles the elements that are not controls, and createControl makes a control,
 * recurses into its children and then hangs it on its parent. An include loads another layout and
 * re-enters at buildRoot one level deeper. Problems inside the tree are logged and cost the
 * element concerned, while the rest of the build goes on.
 */
#include "windowkit/UIDlgBuilder.h"

#include "windowkit/UIActiveX.h"
#include "windowkit/UIAttr.h"
#include "windowkit/UIButton.h"
#include "windowkit/UIContainer.h"
#include "windowkit/UIEdit.h"
#include "windowkit/UIList.h"
#include "windowkit/UIManager.h"
#include "windowkit/UIMarkup.h"
#include "windowkit/UIProgress.h"
#include "windowkit/UIResource.h"
#include "windowkit/UIScrollBar.h"

#include "utility/log/logger.h"

using utility::logger;

namespace windowkit {

namespace {

// Includes nest; a layout that includes itself must not loop forever.
const int kMaxDepth = 16;

// Matches the kit's own elements by exact, case-sensitive name and answers null for the rest,
// which makes createControl turn to the callback. Built-in names are tried first, so a callback
// cannot replace one of them.
CControlUI* createKnown(const std::wstring& name) {
    if (name == L"Control") return new CControlUI;
    if (name == L"Container") return new CContainerUI;
    if (name == L"VerticalLayout") return new CVerticalLayoutUI;
    if (name == L"HorizontalLayout") return new CHorizontalLayoutUI;
    if (name == L"TabLayout") return new CTabLayoutUI;
    if (name == L"TileLayout") return new CTileLayoutUI;
    if (name == L"Label") return new CLabelUI;
    if (name == L"Text") return new CTextUI;
    if (name == L"Button") return new CButtonUI;
    if (name == L"Option") return new COptionUI;
    if (name == L"Edit") return new CEditUI;
    if (name == L"RichEdit") return new CRichEditUI;
    if (name == L"Progress") return new CProgressUI;
    if (name == L"List") return new CListUI;
    if (name == L"ListContainerElement") return new CListContainerElementUI;
    if (name == L"ScrollBar") return new CScrollBarUI;
    if (name == L"ActiveX") return new CActiveXUI;
    return nullptr;
}

// True only when the attribute is present, parses and says true; a missing or malformed one counts
// as false.
bool boolAttr(const CMarkupNode& node, const wchar_t* name) {
    bool value = false;
    const std::wstring* text = node.GetAttribute(name);
    return text && UIAttr::parseBool(*text, value) && value;
}

}  // namespace

CControlUI* CDialogBuilder::Create(const std::wstring& xmlPath, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager, CControlUI* parent) {
    std::string bytes;
    if (!CResourceManager::ReadFile(xmlPath, bytes)) {
        logger::doLog(logger::kError, L"layout %s not found", xmlPath.c_str());
        return nullptr;
    }
    CMarkup markup;
    if (!markup.Load(bytes)) {
        logger::doLog(logger::kError, L"layout %s unreadable: %s", xmlPath.c_str(), markup.GetLastError().c_str());
        return nullptr;
    }
    // Stored before the walk because the recursive steps read both from the members. The builder
    // owns neither, so they must outlive the build.
    m_callback = callback;
    m_manager = manager;
    m_unknown.clear();
    return buildRoot(markup.GetRoot(), parent, 0);
}

CControlUI* CDialogBuilder::CreateFromText(const std::string& utf8, IDialogBuilderCallback* callback,
                                           CPaintManagerUI* manager, CControlUI* parent) {
    CMarkup markup;
    if (!markup.Load(utf8)) {
        logger::doLog(logger::kError, L"layout unreadable: %s", markup.GetLastError().c_str());
        return nullptr;
    }
    m_callback = callback;
    m_manager = manager;
    m_unknown.clear();
    return buildRoot(markup.GetRoot(), parent, 0);
}

// A Window root makes no control of its own: its attributes go to the manager, its children go
// straight into parent, and the first control made is the answer. Included layouts come through
// here too, so a Window root in one of them sets attributes on the same manager.
CControlUI* CDialogBuilder::buildRoot(const CMarkupNode& root, CControlUI* parent, int depth) {
    if (root.name == L"Window") {
        applyWindow(root);
        return buildChildren(root, parent, depth);
    }
    return createControl(root, parent, depth);
}

// A value that does not parse, or a name not listed here, changes nothing on the manager and is
// not logged.
void CDialogBuilder::applyWindow(const CMarkupNode& node) {
    if (!m_manager)
        return;
    for (const auto& attr : node.attributes) {
        SIZE sz{};
        RECT rc{};
        DWORD color = 0;
        if (attr.first == L"size" && UIAttr::parseSize(attr.second, sz))
            m_manager->SetInitSize(sz.cx, sz.cy);
        else if (attr.first == L"caption" && UIAttr::parseRect(attr.second, rc))
            m_manager->SetCaptionRect(rc);
        else if (attr.first == L"mininfo" && UIAttr::parseSize(attr.second, sz))
            m_manager->SetMinInfo(sz.cx, sz.cy);
        else if (attr.first == L"sizebox" && UIAttr::parseRect(attr.second, rc))
            m_manager->SetSizeBox(rc);
        else if (attr.first == L"roundcorner" && UIAttr::parseSize(attr.second, sz))
            m_manager->SetRoundCorner(sz.cx, sz.cy);
        else if (attr.first == L"defaultfontcolor" && UIAttr::parseColor(attr.second, color))
            m_manager->SetDefaultTextColor(color);
        else if (attr.first == L"linkcolor" && UIAttr::parseColor(attr.second, color))
            m_manager->SetDefaultLinkColor(color);
    }
}

CControlUI* CDialogBuilder::buildChildren(const CMarkupNode& node, CControlUI* parent, int depth) {
    // Keeps the earliest non-null result, so a leading Font or a skipped element does not become
    // the answer.
    CControlUI* first = nullptr;
    // Counts the Font elements, with or without an id, and numbers those that have none. Three
    // fonts of which only the second has an id, 5, are registered as 0, 5 and 2.
    int fontIndex = 0;
    for (const CMarkupNode& child : node.children) {
        CControlUI* made = nullptr;
        if (child.name == L"Font") {
            if (m_manager) {
                int id = fontIndex;
                int size = 12;
                if (const std::wstring* v = child.GetAttribute(L"id"))
                    UIAttr::parseInt(*v, id);
                if (const std::wstring* v = child.GetAttribute(L"size"))
                    UIAttr::parseInt(*v, size);
                const std::wstring* face = child.GetAttribute(L"name");
                m_manager->AddFont(id, face ? *face : L"", size, boolAttr(child, L"bold"), boolAttr(child, L"underline"),
                                   boolAttr(child, L"italic"), boolAttr(child, L"default"));
            }
            ++fontIndex;
        } else if (child.name == L"Default") {
            const std::wstring* name = child.GetAttribute(L"name");
            const std::wstring* value = child.GetAttribute(L"value");
            if (m_manager && name && value)
                m_manager->AddDefaultAttributeList(*name, *value);
        } else if (child.name == L"Include") {
            made = include(child, parent, depth);
        } else {
            made = createControl(child, parent, depth);
        }
        if (!first)
            first = made;
    }
    return first;
}

// Reads the named layout once and builds it count times into the same parent, which repeats a row
// or tile without repeating its markup. A count of zero or less builds nothing and answers null.
CControlUI* CDialogBuilder::include(const CMarkupNode& node, CControlUI* parent, int depth) {
    const std::wstring* source = node.GetAttribute(L"source");
    // Depth grows per include, not per nested element. The outermost layout is at 0, so includes
    // at depths 0 to 15 are followed and one at 16 is refused.
    if (!source || depth >= kMaxDepth) {
        logger::doLog(logger::kError, L"include without source or nested too deep");
        return nullptr;
    }
    std::string bytes;
    CMarkup markup;
    if (!CResourceManager::ReadFile(*source, bytes) || !markup.Load(bytes)) {
        logger::doLog(logger::kError, L"included layout %s not readable %s", source->c_str(),
                               markup.GetLastError().c_str());
        return nullptr;
    }
    int count = 1;
    if (const std::wstring* v = node.GetAttribute(L"count"))
        UIAttr::parseInt(*v, count);
    CControlUI* first = nullptr;
    for (int i = 0; i < count; ++i) {
        CControlUI* made = buildRoot(markup.GetRoot(), parent, depth + 1);
        if (!first)
            first = made;
    }
    return first;
}

// Tries three makers in turn: the kit, the callback, the process-wide factory. The control gets
// its attributes and children before its parent sees it.
CControlUI* CDialogBuilder::createControl(const CMarkupNode& node, CControlUI* parent, int depth) {
    CControlUI* control = createKnown(node.name);
    if (!control && m_callback)
        control = m_callback->CreateControl(node.name);
    if (!control)
        control = CPaintManagerUI::CreatePluginControl(node.name);
    if (!control) {
        logger::doLog(logger::kError, L"unknown layout element %s skipped", node.name.c_str());
        // Names are joined by commas and a repeated one is listed again: Foo, Bar and Foo give
        // "Foo,Bar,Foo".
        if (!m_unknown.empty())
            m_unknown += L',';
        m_unknown += node.name;
        return nullptr;
    }
    // Defaults go on first so that the element's own attributes, set after them, can override
    // them. A Default element therefore has to stand before the controls it is meant for.
    if (m_manager) {
        if (const std::wstring* defaults = m_manager->GetDefaultAttributeList(node.name))
            control->ApplyAttributeList(*defaults);
    }
    for (const auto& attr : node.attributes)
        control->SetAttribute(attr.first, attr.second);
    if (!node.children.empty()) {
        if (control->GetInterface(L"Container"))
            buildChildren(node, control, depth);
        else
            logger::doLog(logger::kError, L"element %s holds children but is no container", node.name.c_str());
    }
    if (parent) {
        auto* container = static_cast<CContainerUI*>(parent->GetInterface(L"Container"));
        // A control the container refuses still belongs to the builder, so it is deleted here.
        if (!container || !container->Add(control)) {
            logger::doLog(logger::kError, L"element %s has no container to go into", node.name.c_str());
            delete control;
            return nullptr;
        }
    } else if (m_manager) {
        // The top of a tree has no container to be added to, so it gets the manager directly.
        control->SetManager(m_manager, nullptr);
    }
    return control;
}

}  // namespace windowkit
