#pragma once

#include <windows.h>

#include "windowkit/UIList.h"

// The rows of a list whose items are all of one row class, each of which
// marks its buttons with its own address as their tag. Null lists have no
// rows.
namespace listrows {

inline int count(const windowkit::CListUI* list) {
    return list ? list->GetCount() : 0;
}

template <class Row>
Row* at(const windowkit::CListUI* list, int index) {
    return list ? static_cast<Row*>(list->GetItemAt(index)) : nullptr;
}

// The row whose control is; null when no row of the list has it.
template <class Row>
Row* owning(const windowkit::CListUI* list, const windowkit::CControlUI* control) {
    for (int i = 0; control && i < count(list); ++i) {
        Row* row = at<Row>(list, i);
        if (control->GetTag() == reinterpret_cast<UINT_PTR>(row))
            return row;
    }
    return nullptr;
}

}  // namespace listrows
