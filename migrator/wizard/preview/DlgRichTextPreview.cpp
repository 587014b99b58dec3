/*
 * Child widget that stacks the rich-text body view and a read-only plain edit in the same place.
 * resizeEvent stretches both over the whole widget, and each Show method shows the body view and
 * hides the edit. An event filter on the view's viewport moves the focus to a zero-size button
 * when the text is pressed anywhere left of the scroll bar margin.
 */
#include "DlgRichTextPreview.h"

#include "RichText.h"

#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>

CDlgRichTextPreview::CDlgRichTextPreview(QWidget* parent) : QWidget(parent) {
    m_richText = new CRichText(this);
    // This is only the starting geometry; resizeEvent replaces it with the full widget size at the
    // first resize.
    m_richText->setGeometry(41, 26, 107, 41);
    m_focusButton = new QPushButton(this);
    m_focusButton->setGeometry(0, 0, 0, 0);
    // It takes the focus from a press in the text only; Tab passes it by. While it holds the focus a
    // screen reader names what was pressed.
    m_focusButton->setFocusPolicy(Qt::ClickFocus);
    m_focusButton->setAccessibleName(PREVIEW_TEXT_ACCESSIBLE_NAME);
    m_edit = new QPlainTextEdit(this);
    m_edit->setReadOnly(true);
    m_edit->setGeometry(52, 7, 127, 16);
    // The filter goes on the viewport because it, not the scroll area, receives the mouse presses
    // in the text.
    m_richText->viewport()->installEventFilter(this);
}

void CDlgRichTextPreview::ShowRtf(const QString& text) {
    m_richText->show();
    m_edit->hide();
    m_richText->SetRtfText(text);
}

void CDlgRichTextPreview::SetRtf(const QString& text) {
    ShowRtf(text);
}

void CDlgRichTextPreview::ShowPlainText(const QString& text) {
    m_richText->show();
    m_edit->hide();
    m_richText->SetPlainBody(text);
}

void CDlgRichTextPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize size = event->size();
    m_richText->setGeometry(0, 0, size.width(), size.height());
    m_focusButton->setGeometry(0, 0, 0, 0);
    m_edit->setGeometry(0, 0, size.width(), size.height());
}

bool CDlgRichTextPreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_richText->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint here = m_richText->viewport()->mapTo(this, mouse->position().toPoint());
        // Example: in a widget 300 wide, a press at x 285 is inside the 20-pixel margin and is
        // left to the scroll bar, while a press at x 200 moves the focus. Either way the press
        // still reaches the view, since the filter returns the base result.
        if (here.x() < width() - SCROLL_BAR_MARGIN)
            m_focusButton->setFocus(Qt::MouseFocusReason);
    }
    return QWidget::eventFilter(watched, event);
}
