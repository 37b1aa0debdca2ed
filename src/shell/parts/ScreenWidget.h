#pragma once

#include <QWidget>

namespace scrivet {

// A screen of the main window's content area, or a room of the workshop.
// The content view builds it, shows it, and tells it when it goes:
//
//   appeared()  once, the first time the screen is shown, after the event
//               loop turn that routed to it, so everything the route set up
//               (a pending opening, a pending sheet) is already in the store;
//   leaving()   once, before the screen is hidden for another, on a change
//               of phase and at quit, while the store is still open: commit
//               what the writer typed here.
//
// Subclasses that handle show events call the base event().
//
// The keyboard stays in the screen while it changes its own controls: when
// the control that has it is hidden or disabled, Qt hands it on as if by Tab,
// and along the window the next control may lie outside the screen, often a
// rail destination, which a stray space then presses. The part of the screen
// around the old control that still shows holds it instead: keys do nothing
// there, and Tab goes on from there to the controls that replaced the old
// one. A view that knows which new control should have it gives it there.
class ScreenWidget : public QWidget {
    Q_OBJECT

public:
    explicit ScreenWidget(QWidget *parent = nullptr);

    virtual void appeared() { }
    virtual void leaving() { }

    bool hasAppeared() const { return m_appeared; }
    bool hasLeft() const { return m_left; }

    // Runs leaving() unless it ran already. For the content view.
    void leave();

protected:
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool m_appeared = false;
    bool m_left = false;
};

} // namespace scrivet
