/*
 * Exercises the element class directly, with no parser involved. Attributes keep the position of
 * their first insertion and are matched by exact case, and the views handed out stay
 * zero-terminated while values grow and shrink. Children pass to the tree as unique_ptr, and the
 * raw pointer from addChild is used to build further down.
 */
#include <gtest/gtest.h>

#include "utility/xml/XmlElement.h"

using utility::XmlElement;

TEST(XmlElementTest, SettingAnExistingAttributeReplacesItInPlace) {
    XmlElement e(L"game");
    e.setAttribute(L"a", L"1");
    e.setAttribute(L"b", L"2");
    e.setAttribute(L"a", L"3");
    e.setAttribute(L"A", L"4");  // names are case-sensitive
    ASSERT_EQ(3, e.attributeCount());
    EXPECT_EQ(L"a", e.attributeName(0));
    EXPECT_EQ(L"3", e.attributeValue(0));
    EXPECT_EQ(L"b", e.attributeName(1));
    EXPECT_EQ(L"2", e.attributeValue(1));
    EXPECT_EQ(L"4", e.attribute(L"A"));
    EXPECT_EQ(L"", e.attribute(L"missing"));
}

TEST(XmlElementTest, ValuesOfOtherLengthsReplaceInPlaceAndStayZeroTerminated) {
    XmlElement e(L"game");
    e.setAttribute(L"a", L"12");
    e.setAttribute(L"b", L"34");
    e.setAttribute(L"c", L"56");
    // b grows from 2 to 19 characters and then shrinks to 1, while a becomes empty. The untouched
    // c shows whether its neighbours' changes damage it.
    e.setAttribute(L"b", L"a much longer value");
    e.setAttribute(L"a", L"");
    e.setAttribute(L"b", L"7");
    // A value taken from the element itself survives the element growing.
    e.setAttribute(L"d", e.attribute(L"c"));
    // b is "7" by now, so c becomes "7", while d keeps the "56" it took from c one step earlier.
    e.setAttribute(L"c", e.attribute(L"b"));
    const wchar_t* expected[][2] = {{L"a", L""}, {L"b", L"7"}, {L"c", L"7"}, {L"d", L"56"}};
    ASSERT_EQ(4, e.attributeCount());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i][0], e.attributeName(i));
        EXPECT_EQ(expected[i][1], e.attributeValue(i));
        EXPECT_EQ(expected[i][1], e.attribute(expected[i][0]));
        EXPECT_EQ(L'\0', e.attributeValue(i).data()[e.attributeValue(i).size()]);
    }
    EXPECT_EQ(L'\0', *e.attribute(L"missing").data());
}

TEST(XmlElementTest, ChildOutsideTheRangeIsNull) {
    XmlElement e(L"games");
    XmlElement* first = e.addChild(std::make_unique<XmlElement>(L"game"));
    e.addChild(std::make_unique<XmlElement>(L"game"));
    EXPECT_EQ(2, e.childCount());
    EXPECT_EQ(first, e.child(0));
    EXPECT_EQ(nullptr, e.child(-1));
    EXPECT_EQ(nullptr, e.child(2));
}

// A tree built in code has no depth limit; freeing it must not recurse.
TEST(XmlElementTest, AMillionDeepTreeIsFreedWithoutRunningOutOfStack) {
    auto root = std::make_unique<XmlElement>(L"root");
    XmlElement* last = root.get();
    for (int i = 0; i < 1000000; ++i)
        last = last->addChild(std::make_unique<XmlElement>(L"x"));
    // Reaching the next line is the whole check, since a stack overflow would end the process.
    root.reset();
    SUCCEED();
}
