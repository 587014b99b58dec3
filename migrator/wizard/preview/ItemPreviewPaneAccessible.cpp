/*
 * Makes the preview pane's painted header readable by accessibility clients. A factory registered
 * once through Install builds a CItemPreviewPaneAccessible for each CItemPreviewPane. That object
 * puts three painted static texts (subject, sender, date) ahead of the pane's widget children.
 * Each text's name, rectangle and state are worked out from the pane's fields and font each time a
 * client asks, so no refresh is needed when the pane changes.
 */
#include "ItemPreviewPaneAccessible.h"

#include "ItemPreviewPane.h"
#include "PaintedAccessible.h"
#include "WizardTypes.h"

#include <QFontMetrics>

namespace {
// Qt asks every installed factory; nullptr hands any other class on to the next one, and the
// class-name check is what makes the static_cast below sound.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String("CItemPreviewPane") && object && object->isWidgetType())
        return new CItemPreviewPaneAccessible(static_cast<CItemPreviewPane*>(object));
    return nullptr;
}

// Any value other than subject or sender reads the date.
QString HeaderValue(const CItemPreviewPane* pane, int text) {
    switch (text) {
    case CItemPreviewPaneAccessible::HEADER_SUBJECT:
        return pane->m_strSubject;
    case CItemPreviewPaneAccessible::HEADER_FROM:
        return pane->m_strFrom;
    default:
        return pane->m_strDate;
    }
}

// Where the pane paints the text: the subject and the sender from x 80 at y 20 and 40, the date
// 150 pixels from the right edge at y 50; subject and sender in bold.
QRect HeaderRect(const CItemPreviewPane* pane, int text) {
    QFont font = pane->font();
    // Same weight as the pane paints, so the measured width matches the drawn text: bold for
    // subject and sender, plain for the date.
    font.setBold(text != CItemPreviewPaneAccessible::HEADER_DATE);
    const QFontMetrics metrics(font);
    const QString value = HeaderValue(pane, text);
    switch (text) {
    case CItemPreviewPaneAccessible::HEADER_SUBJECT:
        return QRect(80, 20, metrics.horizontalAdvance(value), metrics.height());
    case CItemPreviewPaneAccessible::HEADER_FROM:
        return QRect(80, 40, metrics.horizontalAdvance(value), metrics.height());
    default:
        return QRect(pane->width() - 150, 50, metrics.horizontalAdvance(value), metrics.height());
    }
}
} // namespace

// The descriptions pair the subject with heading 1, the sender with heading 0 and the date with
// heading 2.
CItemPreviewPaneAccessible::CItemPreviewPaneAccessible(CItemPreviewPane* pane) : QAccessibleWidget(pane) {
    // Each text is described by the heading of its column in the item list.
    const QString descriptions[HEADER_TEXTS] = {ITEM_GRID_HEADERS[1], ITEM_GRID_HEADERS[0],
                                                ITEM_GRID_HEADERS[2]};
    // The lambdas keep only the pane and an index, so name, rectangle and state follow the pane's
    // current fields.
    for (int i = 0; i < HEADER_TEXTS; ++i)
        m_header[i] = CPaintedAccessible::Make(
            pane, this, QAccessible::StaticText,
            [pane, i, description = descriptions[i]](QAccessible::Text t) {
                if (t == QAccessible::Name)
                    return HeaderValue(pane, i);
                return t == QAccessible::Description ? description : QString();
            },
            [pane, i] { return HeaderRect(pane, i); },
            [pane, i] {
                QAccessible::State state;
                state.readOnly = true;
                // An empty text is drawn as nothing; after ShowPreviewFailure all three texts are
                // empty and hidden from clients and from childAt.
                state.invisible = HeaderValue(pane, i).isEmpty();
                return state;
            });
}

CItemPreviewPaneAccessible::~CItemPreviewPaneAccessible() {
    for (QAccessible::Id id : m_header)
        QAccessible::deleteAccessibleInterface(id);
}

// The function-local static runs installFactory only on the first call, so repeated calls never
// register the factory twice.
void CItemPreviewPaneAccessible::Install() {
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    Q_UNUSED(installed);
}

int CItemPreviewPaneAccessible::childCount() const {
    return HEADER_TEXTS + QAccessibleWidget::childCount();
}

QAccessibleInterface* CItemPreviewPaneAccessible::child(int index) const {
    if (index >= 0 && index < HEADER_TEXTS)
        return QAccessible::accessibleInterface(m_header[index]);
    // Indexes past the header texts shift down to the widget's own children: index 4 is widget
    // child 1.
    return QAccessibleWidget::child(index - HEADER_TEXTS);
}

int CItemPreviewPaneAccessible::indexOfChild(const QAccessibleInterface* child) const {
    for (int i = 0; i < HEADER_TEXTS; ++i)
        if (QAccessible::accessibleInterface(m_header[i]) == child)
            return i;
    const int index = QAccessibleWidget::indexOfChild(child);
    // A child that is not found stays -1 instead of being shifted to 2.
    return index < 0 ? -1 : index + HEADER_TEXTS;
}

QAccessibleInterface* CItemPreviewPaneAccessible::childAt(int x, int y) const {
    for (QAccessible::Id id : m_header) {
        QAccessibleInterface* text = QAccessible::accessibleInterface(id);
        if (text && !text->state().invisible && text->rect().contains(x, y))
            return text;
    }
    return QAccessibleWidget::childAt(x, y);
}
