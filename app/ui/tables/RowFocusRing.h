#pragma once

class QAbstractItemView;

namespace qf {

// The keyboard focus of a list or table: the theme's focus ring around the whole current row
// while the view has the focus, or around the whole view when no row is current. The view calls
// `paint` after painting its rows and `changed` whenever the focus or the current row may have moved.
struct RowFocusRing {
    static void paint(QAbstractItemView& view);
    static void changed(QAbstractItemView& view);
};

} // namespace qf
