/*
 * Preview pane for one item: a painted header with subject, sender, date, attachment summary and a
 * kind picture, then an optional attachment list and the body widget below. The public setters may
 * be called from any thread; each one posts its work through RunOnUiThread, and the field change
 * and repaint happen on the UI thread. A reader sets the header texts and the body first and then
 * calls ShowItem, which chooses plain or RTF display from m_kind and refills the attachment list.
 * Status codes and failures replace the body with a short RTF message. Layout places the list and
 * the body under the fixed-height header.
 */
#include "ItemPreviewPane.h"

#include "DlgRichTextPreview.h"
#include "RtfEscape.h"
#include "SystemImageList.h"
#include "UiThread.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {
const QColor FROM_COLOUR(226, 98, 0);
const QColor RULE_COLOUR(172, 192, 205);

// GDI draws text with its cell's top-left corner at the point; QPainter puts the baseline there.
void DrawTextAt(QPainter& painter, int x, int y, const QString& text) {
    // Example: with an ascent of 12, a call for y 20 draws the baseline at 32, so the top of the
    // text lands at 20.
    painter.drawText(x, y + QFontMetrics(painter.font()).ascent(), text);
}
} // namespace

// Each code maps to a coloured RTF document holding its message; an unknown code gives an empty
// string.
QString PreviewStatusRtf(int code) {
    switch (code) {
    case PREVIEW_STATUS_ENUMERATING:
        return PREVIEW_STATUS_HEADER_BLUE + MSG_PREVIEW_ENUMERATING + PREVIEW_STATUS_TAIL;
    case PREVIEW_STATUS_NO_ITEM:
        return PREVIEW_STATUS_HEADER_RED + MSG_PREVIEW_NO_ITEM + PREVIEW_STATUS_TAIL;
    case PREVIEW_STATUS_SELECT_ITEM:
        return PREVIEW_STATUS_HEADER_BLUE + MSG_PREVIEW_SELECT_ITEM + PREVIEW_STATUS_TAIL;
    case PREVIEW_STATUS_GENERATING:
        return PREVIEW_STATUS_HEADER_BLUE + MSG_PREVIEW_GENERATING + PREVIEW_STATUS_TAIL;
    case PREVIEW_STATUS_NO_BODY:
        return PREVIEW_STATUS_HEADER_BLUE + MSG_PREVIEW_NO_BODY + PREVIEW_STATUS_TAIL;
    case PREVIEW_STATUS_FILLING_LIST:
        return PREVIEW_STATUS_HEADER_BLUE + MSG_PREVIEW_FILLING_LIST + PREVIEW_STATUS_TAIL;
    default:
        return QString();
    }
}

QString PreviewFailureRtf(const QString& reason) {
    // The reason is the library's own text: it goes into the document as text, never as markup.
    const QString text = reason.isEmpty() ? MSG_PREVIEW_FAILED : MSG_PREVIEW_FAILED + QLatin1Char(' ') + reason;
    // Escaping keeps braces and backslashes in the reason from being read as RTF commands.
    return PREVIEW_STATUS_HEADER_RED + RtfEscapeText(text) + PREVIEW_STATUS_TAIL;
}

CItemPreviewPane::CItemPreviewPane(QWidget* parent) : QWidget(parent) {
    // The pane takes focus only from Tab; its mouse handlers accept presses without taking the
    // focus.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(PREVIEW_PANE_ACCESSIBLE_NAME);
    m_attachmentList = new QListWidget(this);
    m_attachmentList->setAccessibleName(PREVIEW_ATTACHMENTS_ACCESSIBLE_NAME);
    m_attachmentList->setViewMode(QListView::ListMode);
    m_attachmentList->setFlow(QListView::TopToBottom);
    m_attachmentList->setWrapping(true);
    m_attachmentList->setResizeMode(QListView::Adjust);
    m_attachmentList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_attachmentList->setIconSize(QSize(16, 16));
    // Placeholder geometry; Layout in the constructor sets the real one at once.
    m_attachmentList->setGeometry(10, 10, 390, 190);
    m_bodyDialog = new CDlgRichTextPreview(this);
    m_bodyDialog->show();
    Layout();
}

CItemPreviewPane::~CItemPreviewPane() = default;

void CItemPreviewPane::SetFrom(const QString& text) {
    // The text is captured by value, so the caller's string may change or go away before the UI
    // thread runs the lambda.
    RunOnUiThread(this, [this, text] {
        m_strFrom = text;
        update();
    });
}

void CItemPreviewPane::SetSubject(const QString& text) {
    RunOnUiThread(this, [this, text] {
        m_strSubject = text;
        update();
    });
}

void CItemPreviewPane::SetDate(const QString& text) {
    RunOnUiThread(this, [this, text] {
        m_strDate = text;
        update();
    });
}

void CItemPreviewPane::SetAttachments(const QString& text) {
    RunOnUiThread(this, [this, text] {
        m_strAttachments = text;
        update();
    });
}

void CItemPreviewPane::SetBodyText(const QString& text) {
    // No repaint is needed: the body is not drawn in the header and appears only at the next
    // ShowItem.
    RunOnUiThread(this, [this, text] { m_strBody = text; });
}

QString CItemPreviewPane::GetBodyText() const {
    // The field is read directly, so callers must be on the UI thread; a SetBodyText posted from
    // another thread may not have run yet.
    ASSERT_UI_THREAD();
    return m_strBody;
}

void CItemPreviewPane::ShowItem(const QString& previewText, const QStringList* names,
                                const QStringList* sizes) {
    Q_UNUSED(previewText);
    // The lists are copied before posting, because the caller's pointers need not stay valid until
    // the UI thread runs the lambda.
    const QStringList nameList = names ? *names : QStringList();
    const QStringList sizeList = sizes ? *sizes : QStringList();
    RunOnUiThread(this, [this, nameList, sizeList] { ShowItemNow(nameList, sizeList); });
}

void CItemPreviewPane::ShowItemNow(const QStringList& nameList, const QStringList& sizeList) {
    ASSERT_UI_THREAD();
    m_attachmentNames = nameList;
    m_attachmentSizes = sizeList;
    // An empty body shows the no-body status; mail and contact bodies are shown as written, even
    // if they start with "{\rtf"; every other kind takes the RTF path.
    if (m_strBody.isEmpty())
        ShowStatusNow(PREVIEW_STATUS_NO_BODY);
    else if (m_kind == PREVIEW_KIND_MAIL || m_kind == PREVIEW_KIND_CONTACT)
        m_bodyDialog->ShowPlainText(m_strBody);
    else
        m_bodyDialog->ShowRtf(m_strBody);

    m_attachmentList->clear();
    m_bHasAttachments = !nameList.isEmpty();
    CImageList* icons = CSystemImageList::GetSystemImageList(true);
    for (qsizetype i = 0; i < nameList.size(); ++i) {
        // A size list shorter than the names (never from the reader) leaves the size text out.
        const QString text = nameList[i] + QLatin1Char(' ') + sizeList.value(i);
        const QIcon icon = icons->GetIcon(CSystemImageList::GetFileIconIndex(nameList[i], true));
        // Each item is inserted at the top, so the list shows the attachments in the reverse order
        // of nameList.
        m_attachmentList->insertItem(0, new QListWidgetItem(icon, text));
    }
    Layout();
}

void CItemPreviewPane::ShowStatus(int code) {
    RunOnUiThread(this, [this, code] { ShowStatusNow(code); });
}

void CItemPreviewPane::ShowPreviewFailure(const QString& reason) {
    RunOnUiThread(this, [this, reason] {
        m_bodyDialog->ShowRtf(PreviewFailureRtf(reason));
        Layout();
        update();
    });
}

void CItemPreviewPane::ShowStatusNow(int code) {
    ASSERT_UI_THREAD();
    const QString text = PreviewStatusRtf(code);
    // Codes meaning that no item is on show clear the kind and the attachment flag; the generating
    // and no-body codes keep them, so the current item's header picture and list stay.
    switch (code) {
    case PREVIEW_STATUS_ENUMERATING:
    case PREVIEW_STATUS_NO_ITEM:
    case PREVIEW_STATUS_SELECT_ITEM:
    case PREVIEW_STATUS_FILLING_LIST:
        m_kind = PREVIEW_KIND_NONE;
        m_bHasAttachments = false;
        break;
    default:
        break;
    }
    m_bodyDialog->ShowRtf(text);
    Layout();
    update();
}

// The kind indexes the five resource files in order; any kind outside that range gives a null
// pixmap, and paintEvent then draws no picture.
QPixmap CItemPreviewPane::HeaderPicture(int kind) {
    static const char* const files[] = {
        ":/wizard/bmp187_mail.png",     // PREVIEW_KIND_MAIL
        ":/wizard/bmp188_calendar.png", // PREVIEW_KIND_CALENDAR
        ":/wizard/bmp191_task.png",     // PREVIEW_KIND_TASK
        ":/wizard/bmp189_contact.png",  // PREVIEW_KIND_CONTACT
        ":/wizard/bmp190_journal.png",  // PREVIEW_KIND_JOURNAL
    };
    if (kind < 0 || kind >= int(std::size(files)))
        return QPixmap();
    return QPixmap(QString::fromLatin1(files[kind]));
}

void CItemPreviewPane::Layout() {
    ASSERT_UI_THREAD();
    const int cx = width();
    const int cy = height();
    // With attachments, the list takes a band under the header and the body starts at
    // HEADER_HEIGHT + ATTACHMENT_LIST_HEIGHT; in both branches the body height is clamped at 0
    // when the pane is shorter than its top.
    if (m_bHasAttachments) {
        m_attachmentList->setGeometry(0, HEADER_HEIGHT, cx, ATTACHMENT_LIST_HEIGHT);
        m_attachmentList->show();
        const int top = HEADER_HEIGHT + ATTACHMENT_LIST_HEIGHT;
        m_bodyDialog->setGeometry(0, top, cx, qMax(0, cy - top));
    } else {
        m_attachmentList->setGeometry(0, 0, 0, 0);
        m_attachmentList->hide();
        m_bodyDialog->setGeometry(0, HEADER_HEIGHT, cx, qMax(0, cy - HEADER_HEIGHT));
    }
}

void CItemPreviewPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

// The widget's backing store is the off-screen image: the header is painted there and reaches the
// screen in one step.
void CItemPreviewPane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int right = width();
    painter.fillRect(rect(), Qt::white);
    painter.setBackgroundMode(Qt::TransparentMode);
    QFont normal = font();
    QFont bold = normal;
    bold.setBold(true);

    // Tabs in the subject are replaced in the stored string itself, before drawing.
    m_strSubject.replace(QLatin1Char('\t'), QLatin1Char(' '));
    painter.setPen(Qt::black);
    painter.setFont(bold);
    DrawTextAt(painter, 80, 20, m_strSubject);
    painter.setFont(normal);
    DrawTextAt(painter, right - RIGHT_COLUMN_WIDTH, 50, m_strDate);
    // One line, cut with an ellipsis where it would run past the right edge.
    QString attachments = m_strAttachments;
    // Pairs are replaced first so that "\r\n" becomes one space rather than two.
    attachments.replace(QLatin1String("\r\n"), QLatin1String(" "));
    attachments.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The width limit equals the column's offset from the right edge, so the line never runs past
    // the pane.
    attachments = painter.fontMetrics().elidedText(attachments.trimmed(), Qt::ElideRight, RIGHT_COLUMN_WIDTH);
    DrawTextAt(painter, right - RIGHT_COLUMN_WIDTH, 20, attachments);
    painter.setFont(bold);
    painter.setPen(FROM_COLOUR);
    DrawTextAt(painter, 80, 40, m_strFrom);

    painter.setPen(QPen(RULE_COLOUR, 1));
    painter.drawLine(30, 68, right, 68);

    const QPixmap picture = HeaderPicture(m_kind);
    if (!picture.isNull())
        painter.drawPixmap(20, 10, picture);

    // Tab stops here: the header shows that the pane has the focus.
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame surrounds only the header, inset by 2 pixels on each side.
        focus.rect = QRect(2, 2, right - 4, HEADER_HEIGHT - 6);
        focus.backgroundColor = Qt::white;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void CItemPreviewPane::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // A repaint is needed because paintEvent draws the focus frame from hasFocus.
    update();
}

void CItemPreviewPane::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

// Presses and moves on the pane itself do nothing and go no further.
void CItemPreviewPane::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void CItemPreviewPane::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}
