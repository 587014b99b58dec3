#pragma once
// The read-only view of the preview's body: RTF (or plain text) read by CRtfReader into a document
// of its own. The user can scroll it but neither select, edit nor focus it: the preview is a look at
// the item, and a selection or caret in it would only suggest the text can be changed.
#include <QTextEdit>

class CRichText : public QTextEdit {
    Q_OBJECT
public:
    explicit CRichText(QWidget* parent = nullptr);

    // Shows the text: an RTF document, or plain text when it does not start with "{\rtf".
    void SetRtfText(const QString& text);
};
