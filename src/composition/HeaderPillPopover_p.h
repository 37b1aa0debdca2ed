#pragma once

#include <QString>

class QWidget;

namespace scrivet {

class HeaderPillLabel;
class Popover;

namespace detail::headerPillPopover {

// The card a header pill opens: light paper, 420 wide, with `inner` scrolling
// inside it one point in from each edge, as tall as `inner` needs between 120
// points and `maximumHeight`.
QWidget *card(QWidget *inner, int maximumHeight);

// Pops `content` up below `label` for `owner`, inside the editor pane that
// holds the label; the label shows open until the popover closes, and the
// popover deletes itself on closing.
Popover *popUp(QWidget *content, HeaderPillLabel *label, QWidget *owner, const QString &objectName);

} // namespace detail::headerPillPopover

} // namespace scrivet
