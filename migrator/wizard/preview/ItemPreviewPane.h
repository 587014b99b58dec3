#pragma once
// The pane below the item list of the folder selection step: a painted header with the item's kind
// picture, subject, sender and date, a one-row list of the item's attachments, and the item's body
// (or one of the step's status messages) in a read-only body view.
//
// The header's right column holds the date at the bottom and, above it, the item's attachments text
// as the item list shows it (per attachment its name and size text), on one line: the attachment list
// below names them one by one, and for a contact, whose preview has no other texts, this line says
// at once what the item carries.
//
// The step calls the pane from its worker threads as well as from the user-interface thread. Every
// operation that changes the pane may be called from any thread: off the user-interface thread it is
// passed on queued (RunOnUiThread), in order, and runs there. GetBodyText and the members belong to
// the user-interface thread.
#include "ItemPreview.h"

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

class CDlgRichTextPreview;
class QListWidget;

// Status messages of the pane: an RTF document of a coloured header, the message and a tail, so the
// message shows centred and bold.
enum PreviewPaneStatus : int {
    PREVIEW_STATUS_ENUMERATING = 0,
    PREVIEW_STATUS_NO_ITEM = 2,
    PREVIEW_STATUS_SELECT_ITEM = 3,
    PREVIEW_STATUS_GENERATING = 4,
    PREVIEW_STATUS_NO_BODY = 5,
    PREVIEW_STATUS_FILLING_LIST = 6,
};

inline const QString PREVIEW_STATUS_HEADER_BLUE = QStringLiteral(
    R"({\rtf1\ansi\deff0{\fonttbl{\f0\fnil\fcharset0 Courier New;}}{\colortbl ;\red0\green0\blue255;})"
    R"({\*\generator Msftedit 5.41.15.1507;}\viewkind4\uc1\pard\lang1033\f0\fs20\par\pard\qc\cf1\b\fs28)");
inline const QString PREVIEW_STATUS_HEADER_RED = QStringLiteral(
    R"({\rtf1\ansi\deff0{\fonttbl{\f0\fnil\fcharset0 Courier New;}}{\colortbl ;\red255\green0\blue0;})"
    R"({\*\generator Msftedit 5.41.15.1507;}\viewkind4\uc1\pard\lang1033\f0\fs20\par\pard\qc\cf1\b\fs28)");
inline const QString PREVIEW_STATUS_TAIL = QStringLiteral(R"(\cf0\b0\fs20\par\pardpar})");

inline const QString MSG_PREVIEW_ENUMERATING = QStringLiteral("Please wait while enumerating folders.");
inline const QString MSG_PREVIEW_NO_ITEM =
    QStringLiteral("No Item present in folder please select another folder");
inline const QString MSG_PREVIEW_SELECT_ITEM =
    QStringLiteral("Please select item to see preview. \r\n"
                   " Item can be Email , Journal , Task , Calender , To Do list... ");
inline const QString MSG_PREVIEW_GENERATING = QStringLiteral("Please wait while generating preview...");
inline const QString MSG_PREVIEW_NO_BODY = QStringLiteral("Either User Abort preview or no body present");
inline const QString MSG_PREVIEW_FILLING_LIST = QStringLiteral("Please wait while filling list");
// What the pane says when an item cannot be previewed, followed by the reason when there is one.
inline const QString MSG_PREVIEW_FAILED = QStringLiteral("No preview of this item could be made.");
// The names screen readers give the pane and its attachment list.
inline const QString PREVIEW_PANE_ACCESSIBLE_NAME = QStringLiteral("Preview");
inline const QString PREVIEW_ATTACHMENTS_ACCESSIBLE_NAME = QStringLiteral("Attachments");

// The RTF document a status code shows; empty for a code that has none.
QString PreviewStatusRtf(int code);
// The RTF document of a failed preview: MSG_PREVIEW_FAILED and the reason, in red.
QString PreviewFailureRtf(const QString& reason);

class CItemPreviewPane : public QWidget {
    Q_OBJECT
public:
    // The header's fixed places, in pixels of the pane.
    static constexpr int HEADER_HEIGHT = 70;
    static constexpr int ATTACHMENT_LIST_HEIGHT = 40;
    // The right column of the header (date and attachments text): its distance from the right edge.
    static constexpr int RIGHT_COLUMN_WIDTH = 150;

    explicit CItemPreviewPane(QWidget* parent = nullptr);
    ~CItemPreviewPane() override;

    void SetFrom(const QString& text);
    void SetSubject(const QString& text);
    void SetDate(const QString& text);
    void SetAttachments(const QString& text);
    void SetBodyText(const QString& text);
    QString GetBodyText() const;

    // Shows the body set by SetBodyText (status 5 when it is empty) and the attachments, the last
    // name first, each as its name, a blank and its size text. `previewText` is not used: the step
    // hands the same text to SetBodyText first. Null lists count as empty. The body of a mail or a
    // contact is plain text, shown as it is written even when it starts with "{\rtf"; the field lists
    // of the other kinds are RTF documents (m_kind, set by the step before, tells which).
    void ShowItem(const QString& previewText, const QStringList* names, const QStringList* sizes);
    // Shows a status message (PreviewPaneStatus). Codes 0, 2, 3 and 6 also forget the item's kind and
    // attachments; any other code clears the body.
    void ShowStatus(int code);
    // Says in the body that the item could not be previewed, and why (`reason` may be empty); the
    // header stays empty.
    void ShowPreviewFailure(const QString& reason);

    // The picture drawn in the header for a kind; null for PREVIEW_KIND_NONE and unknown kinds.
    static QPixmap HeaderPicture(int kind);

    QString m_strFrom;
    QString m_strSubject;
    QString m_strDate;
    // The item list's attachments text of the item; its line ends are drawn as blanks.
    QString m_strAttachments;
    // Set by the step after a preview; read when the header is painted.
    PreviewKind m_kind = PREVIEW_KIND_NONE;
    QListWidget* m_attachmentList = nullptr;
    bool m_bHasAttachments = false;
    QStringList m_attachmentNames;
    QStringList m_attachmentSizes;
    CDlgRichTextPreview* m_bodyDialog = nullptr;
    QString m_strBody;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // ShowItem and ShowStatus on the user-interface thread.
    void ShowItemNow(const QStringList& names, const QStringList& sizes);
    void ShowStatusNow(int code);
    void Layout();
};
