/*
 * Checks how layout element names become the assistant's own controls, first by calling the
 * factory directly and then by building a layout through the kit. Both tests load the assistant
 * skin first; the label control needs its files to build its children.
 */
#include "assistant/ui/controls/ZPButtonEx.h"
#include "assistant/ui/controls/ZPButtonMenu.h"
#include "assistant/ui/controls/ZPControlFactory.h"
#include "assistant/ui/controls/ZPDownloadingControl.h"
#include "assistant/ui/controls/ZPImageControl.h"
#include "assistant/ui/controls/ZPLabelBtnControl.h"
#include "windowkit/UIDlgBuilder.h"
#include "windowkit/UIManager.h"

#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using windowkit::CControlUI;

TEST(ZPControlFactory, MakesItsControlsByExactName) {
    uitest::useAssistantSkin();
    // createControl hands over a new control that the caller must delete, so each result is held
    // by a unique_ptr until the end of its check.
    auto make = [](const wchar_t* name) { return std::unique_ptr<CControlUI>(ZPControlFactory::createControl(name)); };
    EXPECT_NE(nullptr, dynamic_cast<ZPButtonMenu*>(make(L"ZPMenuBtn").get()));
    EXPECT_NE(nullptr, dynamic_cast<ZPImageControl*>(make(L"ZPImageControl").get()));
    EXPECT_NE(nullptr, dynamic_cast<ZPButtonEx*>(make(L"ZPButtonEx").get()));
    EXPECT_NE(nullptr, dynamic_cast<ZPLabelBtnControl*>(make(L"ZPLabelBtnControl").get()));
    EXPECT_NE(nullptr, dynamic_cast<ZPDownloadingControl*>(make(L"ZPDownloadingControl").get()));
    // Near misses in case, word order, trailing space and length must all give null, as must the
    // kit's own Button.
    for (const wchar_t* other : {L"zpmenubtn", L"ZPButtonMenu", L"ZPImageControl ", L"ZPButton", L"Button", L""})
        EXPECT_EQ(nullptr, make(other)) << other;
}

TEST(ZPControlFactory, LayoutsGetTheControlsAndTheKitReportsOtherNames) {
    uitest::useAssistantSkin();
    windowkit::CPaintManagerUI manager;
    windowkit::CDialogBuilder builder;
    // No builder callback is passed, so the custom elements have to be resolved without help from
    // the caller.
    std::unique_ptr<CControlUI> root(builder.CreateFromText(
        "<HorizontalLayout><ZPButtonEx name='tab' buttonIndex='2'/><ZPButtonEx name='plain'/>"
        "<zpbuttonex name='lower'/><ZPLabelBtnControl name='label'/></HorizontalLayout>",
        nullptr, &manager));
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(2, static_cast<ZPButtonEx*>(root->FindControlByName(L"tab"))->buttonIndex());
    EXPECT_EQ(0, static_cast<ZPButtonEx*>(root->FindControlByName(L"plain"))->buttonIndex());
    // The unknown element is skipped and its name reported, while the label that follows it in the
    // same layout is still built.
    EXPECT_EQ(nullptr, root->FindControlByName(L"lower"));
    EXPECT_EQ(L"zpbuttonex", builder.GetUnknownElements());

    // The label control brings its children from "labelbtn.xml" of the skin.
    auto* label = static_cast<ZPLabelBtnControl*>(root->FindControlByName(L"label"));
    ASSERT_NE(nullptr, label->nameLabel());
    ASSERT_NE(nullptr, label->startButton());
    EXPECT_TRUE(label->nameLabel()->IsVisible());
    EXPECT_FALSE(label->startButton()->IsVisible());
    // The start button's tag holds the address of its tile, which leads from the button back to
    // the control that owns it.
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(label), label->startButton()->GetTag());
}
