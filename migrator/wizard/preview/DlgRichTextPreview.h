#pragma once
// The child window of the preview pane that holds the body view. It keeps the view read-only to
// the mouse and keys: a press in the text gives the focus to a button of zero size instead, while
// the scroll bar along the right edge keeps working.
#include <QWidget>

// What a screen reader calls the body's stand-in for the focus.
inline const QString PREVIEW_TEXT_ACCESSIBLE_NAME = QStringLiteral("Preview text");

class CRichText;
class QPlainTextEdit;
class QPushButton;

class CDlgRichTextPreview : public QWidget {
    Q_OBJECT
public:
    // A press this close to the right edge is on the scroll bar and reaches the view unchanged.
    static constexpr int SCROLL_BAR_MARGIN = 20;

    explicit CDlgRichTextPreview(QWidget* parent = nullptr);

    // Shows the body view with the text (RTF, or plain text) and hides the edit control.
    void ShowRtf(const QString& text);
    // The same as ShowRtf, for callers that set the control's text rather than show it.
    void SetRtf(const QString& text);
    // Shows the body view with the text as it is written, even when it starts with "{\rtf".
    void ShowPlainText(const QString& text);

    QPlainTextEdit* m_edit = nullptr;
    QPushButton* m_focusButton = nullptr;
    CRichText* m_richText = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
