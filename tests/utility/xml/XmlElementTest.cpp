#include <gtest/gtest.h>

#include "utility/xml/XmlElement.h"

using utility::XmlElement;

TEST(XmlElementTest, SettingAnExistingAttributeReplacesItInPlace) {
    XmlElement e(L"game");
    e.setAttribute(L"a", L"1");
    e.setAttribute(L"b", L"2");
    e.setAttribute(L"a", L"3");
    e.setAttribute(L"A", L"4");  // names are case-sensitive
    ASSERT_EQ(3u, e.attributes().size());
    EXPECT_EQ(XmlElement::Attribute(L"a", L"3"), e.attributes()[0]);
    EXPECT_EQ(XmlElement::Attribute(L"b", L"2"), e.attributes()[1]);
    EXPECT_EQ(L"4", e.attribute(L"A"));
    EXPECT_EQ(L"", e.attribute(L"missing"));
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
