/*
 * Accessibility interfaces for the painted parts of a widget, each registered with QAccessible and
 * known by its id. Make registers a part. AddChild registers one with this part as its parent and
 * keeps its id, and the destructor deletes those ids, so a part's whole subtree goes with it.
 * Texts, place and state come from callbacks run on every query. The widget is held through a
 * QPointer, so once it is destroyed the part reports itself invalid, with empty texts and rect,
 * and invisible.
 */
#include "PaintedAccessible.h"

#include <QWindow>

#include <algorithm>

CPaintedAccessible::CPaintedAccessible(QWidget* widget, QAccessibleInterface* parent, QAccessible::Role role,
                                       TextSource texts, RectSource rect, StateSource state)
    : m_widget(widget), m_parent(parent), m_role(role), m_texts(std::move(texts)), m_rect(std::move(rect)),
      m_state(std::move(state)) {}

CPaintedAccessible::~CPaintedAccessible() {
    for (QAccessible::Id id : m_children)
        QAccessible::deleteAccessibleInterface(id);
}

QAccessible::Id CPaintedAccessible::Make(QWidget* widget, QAccessibleInterface* parent,
                                         QAccessible::Role role, TextSource texts, RectSource rect,
                                         StateSource state) {
    return QAccessible::registerAccessibleInterface(
        new CPaintedAccessible(widget, parent, role, std::move(texts), std::move(rect), std::move(state)));
}

CPaintedAccessible* CPaintedAccessible::AddChild(QAccessible::Role role, TextSource texts, RectSource rect,
                                                 StateSource state) {
    const QAccessible::Id id =
        Make(m_widget, this, role, std::move(texts), std::move(rect), std::move(state));
    m_children.push_back(id);
    // The cast holds because this id was just registered for a CPaintedAccessible.
    return static_cast<CPaintedAccessible*>(QAccessible::accessibleInterface(id));
}

bool CPaintedAccessible::isValid() const {
    return !m_widget.isNull();
}

QWindow* CPaintedAccessible::window() const {
    return m_widget ? m_widget->window()->windowHandle() : nullptr;
}

QAccessibleInterface* CPaintedAccessible::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    return QAccessible::accessibleInterface(m_children[size_t(index)]);
}

int CPaintedAccessible::indexOfChild(const QAccessibleInterface* child) const {
    for (int i = 0; i < childCount(); ++i)
        if (QAccessible::accessibleInterface(m_children[size_t(i)]) == child)
            return i;
    return -1;
}

QAccessibleInterface* CPaintedAccessible::childAt(int x, int y) const {
    for (int i = 0; i < childCount(); ++i) {
        QAccessibleInterface* part = child(i);
        // The point is in screen coordinates, matching rect(). The first visible direct child that
        // contains it wins; grandchildren are not searched.
        if (part && !part->state().invisible && part->rect().contains(x, y))
            return part;
    }
    return nullptr;
}

QString CPaintedAccessible::text(QAccessible::Text t) const {
    return m_widget && m_texts ? m_texts(t) : QString();
}

QRect CPaintedAccessible::rect() const {
    if (!m_widget || !m_rect)
        return QRect();
    const QRect local = m_rect();
    // The callback's rect is local to the widget; only its corner is mapped to the screen, and its
    // size is kept.
    return QRect(m_widget->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State CPaintedAccessible::state() const {
    QAccessible::State state;
    if (m_state)
        state = m_state();
    // A part of a widget that is not shown is not shown either.
    if (!m_widget || !m_widget->isVisible())
        state.invisible = true;
    return state;
}
