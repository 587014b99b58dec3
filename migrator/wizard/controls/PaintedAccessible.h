#pragma once
// CPaintedAccessible: a part of a widget that is only painted (the step list of a wizard page, the
// header of the preview pane), as screen readers and other accessibility clients see it: a role,
// texts, a state, a place in the widget and parts of its own. The widget's own accessibility
// interface makes these, hands them out as its children, and deletes them when it goes.
//
// The texts, the state and the place are asked for each time a client reads them, so they always
// follow what the widget paints; they are read on the user-interface thread.
#include <QAccessibleInterface>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <vector>

class CPaintedAccessible : public QAccessibleInterface {
public:
    using TextSource = std::function<QString(QAccessible::Text)>;
    using RectSource = std::function<QRect()>; // in the widget's coordinates
    using StateSource = std::function<QAccessible::State()>;

    // A part of `widget`; `parent` is the interface that lists it among its children.
    CPaintedAccessible(QWidget* widget, QAccessibleInterface* parent, QAccessible::Role role,
                       TextSource texts, RectSource rect, StateSource state = {});
    CPaintedAccessible(const CPaintedAccessible&) = delete;
    CPaintedAccessible& operator=(const CPaintedAccessible&) = delete;

    // Makes a part of this part; it belongs to this one.
    CPaintedAccessible* AddChild(QAccessible::Role role, TextSource texts, RectSource rect,
                                 StateSource state = {});
    // Makes a part of `widget` for the widget's own interface `parent`, which deletes it with
    // QAccessible::deleteAccessibleInterface under the id given here (a part's own parts go with it).
    static QAccessible::Id Make(QWidget* widget, QAccessibleInterface* parent, QAccessible::Role role,
                                TextSource texts, RectSource rect, StateSource state = {});

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override { return m_parent; }
    QAccessibleInterface* child(int index) const override;
    int childCount() const override { return int(m_children.size()); }
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return m_role; }
    QAccessible::State state() const override;

protected:
    ~CPaintedAccessible() override;

private:
    QPointer<QWidget> m_widget;
    QAccessibleInterface* m_parent;
    QAccessible::Role m_role;
    TextSource m_texts;
    RectSource m_rect;
    StateSource m_state;
    std::vector<QAccessible::Id> m_children;
};
