#include "RichText.h"

#include "RtfReader.h"

#include <QPointer>
#include <QTextDocument>
#include <QTextOption>

#include <utility>

CRichText::CRichText(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFocusPolicy(Qt::NoFocus);
    setUndoRedoEnabled(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // Lines break between words, and a word longer than the line (an encoded blob, a long link)
    // anywhere, as a word processor breaks it. Breaking such a word costs the layout time that grows
    // with the square of its length; the reader keeps that bounded by starting a new block after
    // CRtfReader::LONG_WORD_CHARS characters of one word.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_sliceTimer.setInterval(0);
    connect(&m_sliceTimer, &QTimer::timeout, this, &CRichText::ReadNextSlice);
}

CRichText::~CRichText() = default;

void CRichText::SetRtfText(const QString& text) {
    Show(text, CRtfReader::IsRtf(text));
}

void CRichText::SetPlainBody(const QString& text) {
    Show(text, false);
}

bool CRichText::IsReading() const {
    return m_reader != nullptr;
}

void CRichText::Show(const QString& text, bool rtf) {
    m_sliceTimer.stop();
    m_reader.reset();
    delete m_reading;
    m_reading = new QTextDocument(this);
    m_reading->setDefaultFont(font());
    // Tab stops every half inch, where the bullets of the preview rows expect them.
    QTextOption option = m_reading->defaultTextOption();
    option.setTabStopDistance(logicalDpiX() / 2.0);
    option.setWrapMode(wordWrapMode());
    m_reading->setDefaultTextOption(option);
    // The document's layout is made now, while the document is empty and has no page size: it then
    // lays out nothing while the reader fills the document, and the view's first page size asks it
    // for a layout that goes as far as the view shows and does the rest a step at a time. Made later,
    // it would lay out the whole document at once.
    m_reading->setPageSize(QSizeF(0, 0));
    m_reading->documentLayout();
    m_reader = std::make_unique<CRtfReader>(text, m_reading,
                                            rtf ? CRtfReader::Format::Rtf : CRtfReader::Format::PlainText);
    if (m_reader->ReadSome(READ_SLICE_CHARS))
        TakeDocument();
    else
        m_sliceTimer.start();
}

void CRichText::ReadNextSlice() {
    if (!m_reader || m_reader->ReadSome(READ_SLICE_CHARS))
        TakeDocument();
}

void CRichText::TakeDocument() {
    m_sliceTimer.stop();
    m_reader.reset();
    QTextDocument* const document = std::exchange(m_reading, nullptr);
    if (!document)
        return;
    // The view deletes a document of its own making when it takes another; ours it leaves to us.
    const QPointer<QTextDocument> previous = QTextEdit::document();
    setDocument(document);
    if (previous && previous->parent() == this)
        delete previous;
}
