#pragma once
// The read-only view of the preview's body: RTF (or plain text) read by CRtfReader into a document
// of its own. The user can scroll it but neither select, edit nor focus it: the preview is a look at
// the item, and a selection or caret in it would only suggest the text can be changed.
//
// A long text is read in slices of READ_SLICE_CHARS from the event loop, so the window goes on
// answering while a body of megabytes is read; the view goes on showing what it showed until the
// new text has been read whole. It is read into a document that no view watches, because a view lays
// out whatever is added to its document: the view lays out the new document only as far as it shows
// it, and the rest a step at a time from the event loop. A new text given meanwhile ends the reading
// of the old one.
#include <QTextEdit>
#include <QTimer>

#include <memory>

class CRtfReader;

class CRichText : public QTextEdit {
    Q_OBJECT
public:
    static constexpr qsizetype READ_SLICE_CHARS = 128 * 1024;

    explicit CRichText(QWidget* parent = nullptr);
    ~CRichText() override;

    // Shows the text: an RTF document, or plain text when it does not start with "{\rtf".
    void SetRtfText(const QString& text);
    // Shows the text as it is written, also when it starts with "{\rtf".
    void SetPlainBody(const QString& text);

    // True while the text last given is still being read into the view.
    bool IsReading() const;

private:
    void Show(const QString& text, bool rtf);
    void ReadNextSlice();
    void TakeDocument();

    std::unique_ptr<CRtfReader> m_reader;
    QTextDocument* m_reading = nullptr; // the document m_reader fills, not shown yet
    QTimer m_sliceTimer;
};
