#include "RichText.h"

#include "RtfReader.h"

#include <QPointer>
#include <QTextDocument>
#include <QTextOption>

CRichText::CRichText(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFocusPolicy(Qt::NoFocus);
    setUndoRedoEnabled(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // Lines break at word boundaries only. A body may hold a word of any length (an encoded blob, a
    // long link); breaking it anywhere as a last resort costs the layout time that grows with the
    // square of its length (seconds for 60 KB), so such a word runs on and the view scrolls across.
    setWordWrapMode(QTextOption::WordWrap);
}

void CRichText::SetRtfText(const QString& text) {
    // The new text is read into a document that no view watches yet, so the reader's many small
    // inserts cost no layout; the view lays it out once when it takes the document over.
    auto* document = new QTextDocument(this);
    document->setDefaultFont(font());
    // Tab stops every half inch, where the bullets of the preview rows expect them.
    QTextOption option = document->defaultTextOption();
    option.setTabStopDistance(logicalDpiX() / 2.0);
    option.setWrapMode(QTextOption::WordWrap);
    document->setDefaultTextOption(option);
    CRtfReader::Read(text, document);
    // The view deletes a document of its own making when it takes another; ours it leaves to us.
    const QPointer<QTextDocument> previous = QTextEdit::document();
    setDocument(document);
    if (previous && previous->parent() == this)
        delete previous;
}
