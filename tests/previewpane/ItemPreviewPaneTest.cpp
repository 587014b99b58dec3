// The preview pane as the folder selection step drives it: layout with and without attachments, the
// status messages and what they forget, the painted header, a body that cannot be selected or
// focused, calls from a worker thread, and the question before a large body.
#include "ItemPreviewPane.h"
#include "DlgLargeItemPrompt.h"
#include "DlgRichTextPreview.h"
#include "RichText.h"
#include "TestSupport.h"
#include "WizardSeams.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Reads the plain text of the rich text view in the body dialog, which is what the user sees;
// GetBodyText instead returns the stored text, so line endings can differ between the two, as the
// first test shows.
QString BodyText(const CItemPreviewPane& pane) {
    return pane.m_bodyDialog->m_richText->document()->toPlainText();
}

// Each test gets a new pane of 600 by 400, shown and exposed before it starts, so geometry checks
// and grab() see a laid-out, painted widget.
class PreviewPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pane.resize(600, 400);
        m_pane.show();
        // An ASSERT in SetUp ends the test at once if the window is never exposed, rather than
        // letting layout checks fail one by one.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_pane));
    }
    CItemPreviewPane m_pane;
};

TEST_F(PreviewPaneTest, ItemWithoutAttachmentsHasNoListAndTheBodyStartsBelowTheHeader) {
    m_pane.SetBodyText(QStringLiteral("Hello\r\nsecond line"));
    m_pane.ShowItem(QString(), nullptr, nullptr);
    EXPECT_FALSE(m_pane.m_bHasAttachments);
    EXPECT_FALSE(m_pane.m_attachmentList->isVisible());
    EXPECT_TRUE(m_pane.m_attachmentList->geometry().isEmpty());
    // The header takes the top 70 pixels and the body dialog fills the rest: 400 - 70 = 330 high.
    // The rich text fills the body dialog from its own origin.
    EXPECT_EQ(m_pane.m_bodyDialog->geometry(), QRect(0, 70, 600, 330));
    EXPECT_EQ(m_pane.m_bodyDialog->m_richText->geometry(), QRect(0, 0, 600, 330));
    // The shown text has each \r\n turned into \n, while the stored text keeps what was given.
    EXPECT_EQ(BodyText(m_pane), "Hello\nsecond line");
    EXPECT_EQ(m_pane.GetBodyText(), "Hello\r\nsecond line");
}

// Attachments are shown in reverse order, each as the name, a blank, then its size text: "c.doc" +
// " " + " Size :333 " gives "c.doc  Size :333 ".
TEST_F(PreviewPaneTest, AttachmentsAreListedLastFirstWithTheirSizeTexts) {
    const QStringList names = {"a.txt", "b.pdf", "c.doc"};
    const QStringList sizes = {" Size :1 ", " Size :22 ", " Size :333 "};
    m_pane.SetBodyText(QStringLiteral("Body"));
    m_pane.ShowItem(QStringLiteral("ignored"), &names, &sizes);
    ASSERT_TRUE(m_pane.m_bHasAttachments);
    EXPECT_TRUE(m_pane.m_attachmentList->isVisible());
    // The list is 40 high at y 70, so the body moves down to 110 and shrinks to 400 - 110 = 290.
    EXPECT_EQ(m_pane.m_attachmentList->geometry(), QRect(0, 70, 600, 40));
    EXPECT_EQ(m_pane.m_bodyDialog->geometry(), QRect(0, 110, 600, 290));
    QStringList shown;
    for (int i = 0; i < m_pane.m_attachmentList->count(); ++i) {
        shown << m_pane.m_attachmentList->item(i)->text();
        EXPECT_FALSE(m_pane.m_attachmentList->item(i)->icon().isNull());
    }
    EXPECT_EQ(shown, QStringList({"c.doc  Size :333 ", "b.pdf  Size :22 ", "a.txt  Size :1 "}));
    // The pane keeps both lists in the order they were given; only the displayed list is reversed.
    EXPECT_EQ(m_pane.m_attachmentNames, names);
    EXPECT_EQ(m_pane.m_attachmentSizes, sizes);
    EXPECT_EQ(BodyText(m_pane), "Body");

    // The next item without attachments takes the list away again; a resize keeps the layout.
    m_pane.ShowItem(QString(), nullptr, nullptr);
    // Showing an item with null lists empties the list widget. After resizing to 500 by 300, the
    // body sits again at 70 with 300 - 70 = 230 of height.
    EXPECT_EQ(m_pane.m_attachmentList->count(), 0);
    m_pane.resize(500, 300);
    EXPECT_EQ(m_pane.m_bodyDialog->geometry(), QRect(0, 70, 500, 230));
}

// Each case resets the pane to an item with a body, one attachment, kind TASK and a subject, then
// applies one status. The case records which message should start the body and whether the kind
// and attachments are dropped. The subject is never dropped.
TEST_F(PreviewPaneTest, StatusMessagesAndWhatTheyForget) {
    const struct {
        int code;
        QString message; // in the body
        bool forgets;    // the item's kind and attachments
    } cases[] = {
        {PREVIEW_STATUS_ENUMERATING, MSG_PREVIEW_ENUMERATING, true},
        {PREVIEW_STATUS_NO_ITEM, MSG_PREVIEW_NO_ITEM, true},
        {PREVIEW_STATUS_SELECT_ITEM, "Please select item to see preview.", true},
        {PREVIEW_STATUS_GENERATING, MSG_PREVIEW_GENERATING, false},
        {PREVIEW_STATUS_NO_BODY, MSG_PREVIEW_NO_BODY, false},
        {PREVIEW_STATUS_FILLING_LIST, MSG_PREVIEW_FILLING_LIST, true},
        {1, "", false},
    };
    const QStringList names = {"a.txt"};
    const QStringList sizes = {" Size :1 "};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        m_pane.SetBodyText(QStringLiteral("Body"));
        m_pane.ShowItem(QString(), &names, &sizes);
        m_pane.m_kind = PREVIEW_KIND_TASK;
        m_pane.SetSubject(QStringLiteral("kept"));
        m_pane.ShowStatus(c.code);
        // startsWith with an empty message is true for any text, so the next line is what checks
        // that code 1 leaves the body empty.
        EXPECT_EQ(BodyText(m_pane).trimmed().startsWith(c.message), true) << BodyText(m_pane);
        EXPECT_EQ(BodyText(m_pane).trimmed().isEmpty(), c.message.isEmpty());
        EXPECT_EQ(m_pane.m_kind, c.forgets ? PREVIEW_KIND_NONE : PREVIEW_KIND_TASK);
        EXPECT_EQ(m_pane.m_bHasAttachments, !c.forgets);
        // When a status drops the attachments, the list collapses and the body moves back up from
        // 110 to 70.
        EXPECT_EQ(m_pane.m_bodyDialog->geometry().top(), c.forgets ? 70 : 110);
        EXPECT_EQ(m_pane.m_strSubject, "kept");
    }
}

// An empty body shows the no-body message, and the kind set beforehand survives ShowItem.
TEST_F(PreviewPaneTest, EmptyBodyShowsThatThereIsNone) {
    m_pane.SetBodyText(QString());
    m_pane.m_kind = PREVIEW_KIND_MAIL;
    m_pane.ShowItem(QString(), nullptr, nullptr);
    EXPECT_EQ(BodyText(m_pane).trimmed(), MSG_PREVIEW_NO_BODY);
    EXPECT_EQ(m_pane.m_kind, PREVIEW_KIND_MAIL);
}

// The header as painted: white, the kind's picture at (20, 10), the subject with its tabs made
// blanks, the sender in orange, the date near the right edge and the rule at y 68.
TEST_F(PreviewPaneTest, HeaderIsPaintedAtItsPlaces) {
    m_pane.m_kind = PREVIEW_KIND_CALENDAR;
    // The tab inside the subject is stored as a blank, as checked below. SetAttachments takes the
    // entries as one \r\n-separated text.
    m_pane.SetSubject(QStringLiteral("Quarterly\treview"));
    m_pane.SetFrom(QStringLiteral("Ann Lee"));
    m_pane.SetDate(QStringLiteral("01/02/2024"));
    m_pane.SetAttachments(
        QStringLiteral("a.txt Size :3 \r\nquarterly-report-final-version.pdf Size :120000 \r\n"));
    // grab() renders the pane into a pixmap. Converting it to RGB32 gives it the same pixel format
    // as the picture, so QImage equality compares pixels only.
    const QImage image = m_pane.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(m_pane.m_strSubject, "Quarterly review");

    const QImage picture = CItemPreviewPane::HeaderPicture(PREVIEW_KIND_CALENDAR)
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(picture.size(), QSize(49, 52));
    EXPECT_EQ(image.copy(20, 10, 49, 52), picture);

    // QRect::bottom() and right() are inclusive (top + height - 1), so the <= loops cover exactly
    // the area's width times height pixels.
    auto count = [&](QRect area, auto&& matches) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += matches(QColor(image.pixel(x, y))) ? 1 : 0;
        return n;
    };
    auto dark = [](const QColor& c) { return c.red() < 90 && c.green() < 90 && c.blue() < 90; };
    auto orange = [](const QColor& c) {
        return c.red() > 180 && c.green() > 60 && c.green() < 150 && c.blue() < 80;
    };
    const int line = QFontMetrics(m_pane.font()).height();
    EXPECT_GT(count(QRect(80, 20, 400, line), dark), 20) << "subject";
    // If the font is 17 high, this is max(40, 37) = 40 and the band below is 40 + 17 - 40 = 17
    // high, the whole sender line. With a taller font the band starts below the subject so its
    // dark pixels are not counted.
    const int belowSubject = qMax(40, 20 + line); // the sender's band where the subject cannot reach
    EXPECT_EQ(count(QRect(80, belowSubject, 300, 40 + line - belowSubject), dark), 0) << "sender in black";
    EXPECT_GT(count(QRect(80, 40, 400, line), orange), 10) << "sender";
    // The date's band is x 450 to 599 and y 50 to 66.
    EXPECT_GT(count(QRect(450, 50, 150, 17), dark), 10) << "date";
    // The attachments text on one line above the date, cut at the right edge.
    EXPECT_GT(count(QRect(450, 20, 150, line), dark), 20) << "attachments";
    // The band from the end of the first text line down to y 49 must be blank, so the two
    // attachment entries stay on one cut line instead of wrapping.
    EXPECT_EQ(count(QRect(450, 20 + line, 150, 50 - 20 - line), dark), 0) << "a second line of attachments";
    // x runs from 280 to 449, the gap between the subject's start area and the attachments column.
    EXPECT_EQ(count(QRect(80 + 200, 20, 450 - 280, line), dark), 0) << "between subject and attachments";
    EXPECT_EQ(count(QRect(0, 50, 440, 17), dark), 0) << "nothing else on the date's line";
    // The rule at y 68 has this color from x 30 to the right edge, and x 29 is white, so it starts
    // exactly at 30.
    for (int x : {30, 300, 599})
        EXPECT_EQ(QColor(image.pixel(x, 68)), QColor(172, 192, 205)) << x;
    EXPECT_EQ(QColor(image.pixel(29, 68)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(Qt::white));
    // With no attachments the whole band is white. ASSERT stops at the first wrong pixel instead
    // of reporting every pixel.
    m_pane.SetAttachments(QString());
    const QImage without = m_pane.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 20; y < 20 + line; ++y)
        for (int x = 450; x < 600; ++x)
            ASSERT_EQ(QColor(without.pixel(x, y)), QColor(Qt::white)) << x << "," << y;

    // A status that forgets the item takes the picture away at the next paint.
    const QStringList pictures = {"187", "188", "191", "189", "190"};
    // NONE and the out-of-range values 5 and 99 are cast to PreviewKind. For each of them, the 54
    // by 54 square around the picture's place, larger than the 49 by 52 picture, must stay white.
    for (int kind : {int(PREVIEW_KIND_NONE), 5, 99}) {
        m_pane.m_kind = PreviewKind(kind);
        const QImage blank = m_pane.grab().toImage().convertToFormat(QImage::Format_RGB32);
        auto countBlank = [&](QRect area) {
            int n = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    n += QColor(blank.pixel(x, y)) != Qt::white ? 1 : 0;
            return n;
        };
        EXPECT_EQ(countBlank(QRect(20, 10, 54, 54)), 0) << kind;
    }
    // Every kind from MAIL through JOURNAL yields a non-null picture. The list above only labels a
    // failure by kind index.
    for (int kind = PREVIEW_KIND_MAIL; kind <= PREVIEW_KIND_JOURNAL; ++kind)
        EXPECT_FALSE(CItemPreviewPane::HeaderPicture(kind).isNull()) << pictures[kind].toStdString();
}

TEST_F(PreviewPaneTest, BodyCannotBeSelectedNorFocused) {
    m_pane.SetBodyText(QString("A line of body text to drag across. ").repeated(200));
    m_pane.ShowItem(QString(), nullptr, nullptr);
    // Qt reports hasFocus only for widgets in the active window, so the pane is activated first.
    QApplication::setActiveWindow(&m_pane);
    CDlgRichTextPreview* body = m_pane.m_bodyDialog;
    QWidget* viewport = body->m_richText->viewport();

    // A drag, a double click, Ctrl+A and a typed X must leave no selection and the text unchanged.
    // Focus ends on the focus button, whose geometry is empty.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(viewport, QPoint(300, 100));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(300, 100));
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(20, 10));
    QTest::keyClick(body->m_richText, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(body->m_richText, Qt::Key_X);
    EXPECT_FALSE(body->m_richText->textCursor().hasSelection());
    EXPECT_FALSE(body->m_richText->hasFocus());
    EXPECT_TRUE(body->m_focusButton->hasFocus());
    EXPECT_TRUE(body->m_focusButton->geometry().isEmpty());
    EXPECT_EQ(BodyText(m_pane), QString("A line of body text to drag across. ").repeated(200));

    // A press along the right edge is the scroll bar's: the focus stays where it was, and the bar
    // still scrolls the text.
    m_pane.setFocus();
    // The point lies in the middle of the margin kept for the scroll bar along the body's right
    // edge.
    const int right = body->width() - CDlgRichTextPreview::SCROLL_BAR_MARGIN / 2;
    // childAt works in the rich text's coordinates, so the point is mapped from the body first. It
    // must find a child there, the bar.
    QWidget* bar = body->m_richText->childAt(body->m_richText->mapFrom(body, QPoint(right, 50)));
    ASSERT_NE(bar, nullptr);
    // The click is 30 pixels above the body's bottom, inside the bar, and it scrolls the text
    // down. Because focus was set on the pane, the focus button must not take it.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->mapFrom(body, QPoint(right, body->height() - 30)));
    EXPECT_FALSE(body->m_focusButton->hasFocus());
    EXPECT_GT(body->m_richText->verticalScrollBar()->value(), 0);
}

// A mail's or a contact's body is plain text and shows as written, also when it starts like an RTF
// document; the previews of the other kinds are RTF field lists.
TEST_F(PreviewPaneTest, MailAndContactBodiesShowAsWrittenAndFieldListsAsRtf) {
    // The same RTF-looking text is given both as body and as ShowItem's first argument. Mail and
    // contact show it unchanged, and the other kinds parse it to "not markup".
    const QString looksLikeRtf = QStringLiteral("{\\rtf1 {\\b not} markup}");
    const struct {
        PreviewKind kind;
        QString shown;
    } cases[] = {
        {PREVIEW_KIND_MAIL, looksLikeRtf},     {PREVIEW_KIND_CONTACT, looksLikeRtf},
        {PREVIEW_KIND_CALENDAR, "not markup"}, {PREVIEW_KIND_TASK, "not markup"},
        {PREVIEW_KIND_JOURNAL, "not markup"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        m_pane.m_kind = c.kind;
        m_pane.SetBodyText(looksLikeRtf);
        m_pane.ShowItem(looksLikeRtf, nullptr, nullptr);
        EXPECT_EQ(BodyText(m_pane), c.shown);
    }
}

// The body dialog's second way to set its text does what ShowRtf does.
TEST_F(PreviewPaneTest, SetRtfShowsTheTextAsShowRtfDoes) {
    // The plain edit is shown and the rich text hidden first, so SetRtf must switch visibility
    // back as well as set the text.
    CDlgRichTextPreview* body = m_pane.m_bodyDialog;
    body->m_edit->show();
    body->m_richText->hide();
    body->SetRtf(QStringLiteral("{\\rtf1 {\\b Set} as {\\i RTF}}"));
    EXPECT_EQ(BodyText(m_pane), "Set as RTF");
    EXPECT_TRUE(body->m_richText->isVisible());
    EXPECT_FALSE(body->m_edit->isVisible());
}

// A body of megabytes is read in slices between which the window answers; the pane shows what it
// showed until the whole body is there, and a new text meanwhile ends the old reading.
TEST_F(PreviewPaneTest, ALargeBodyIsReadWhileTheWindowAnswers) {
    CRichText* view = m_pane.m_bodyDialog->m_richText;
    // One repeat of "{\b bold} {\i italic} " is 22 characters, so runs repeats make about 4.4
    // slices of text, enough to need several slices.
    const int runs = int(CRichText::READ_SLICE_CHARS / 5);
    const QString paragraph = QString("{\\b bold} {\\i italic} ").repeated(runs);
    const QString rtf = "{\\rtf1 " + paragraph + "\\par}";
    ASSERT_GT(rtf.size(), 3 * CRichText::READ_SLICE_CHARS);
    // The generating message is shown first; it must stay on screen while the large body is read.
    m_pane.ShowStatus(PREVIEW_STATUS_GENERATING);

    int answersWhileReading = 0;
    // A zero-interval timer fires whenever the event loop runs. Counting its ticks while reading
    // shows the loop ran between slices; at least two ticks are required.
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] { answersWhileReading += view->IsReading() ? 1 : 0; });
    ticks.start(0);
    m_pane.m_kind = PREVIEW_KIND_JOURNAL;
    m_pane.SetBodyText(rtf);
    m_pane.ShowItem(rtf, nullptr, nullptr);
    // ShowItem returns while reading is still going, and the old message is still shown until the
    // whole body is parsed.
    EXPECT_TRUE(view->IsReading());
    EXPECT_EQ(BodyText(m_pane).trimmed(), MSG_PREVIEW_GENERATING);
    ASSERT_TRUE(WaitFor([&] { return !view->IsReading(); }));
    ticks.stop();
    EXPECT_GE(answersWhileReading, 2);
    EXPECT_EQ(BodyText(m_pane).remove('\n'), QString("bold italic ").repeated(runs));

    // A second reading is started, then cut short by a status. The 20 ms wait lets any pending
    // slice run, so a reading that did not stop would overwrite the status message.
    m_pane.ShowItem(rtf, nullptr, nullptr);
    ASSERT_TRUE(view->IsReading());
    m_pane.ShowStatus(PREVIEW_STATUS_FILLING_LIST);
    EXPECT_FALSE(view->IsReading());
    QTest::qWait(20);
    EXPECT_EQ(BodyText(m_pane).trimmed(), MSG_PREVIEW_FILLING_LIST);
}

TEST_F(PreviewPaneTest, CallsFromAWorkerThreadReachThePaneInOrder) {
    // The six calls are made from another thread. The body ending as "second", not "first", shows
    // that they arrive in the order they were made.
    RunOffThread([&] {
        m_pane.SetFrom(QStringLiteral("From worker"));
        m_pane.SetAttachments(QStringLiteral("x.txt Size :9 \r\n"));
        m_pane.SetBodyText(QStringLiteral("first"));
        m_pane.ShowStatus(PREVIEW_STATUS_FILLING_LIST);
        m_pane.SetBodyText(QStringLiteral("second"));
        const QStringList names = {"x.txt"};
        const QStringList sizes = {" Size :9 "};
        m_pane.ShowItem(QString(), &names, &sizes);
    });
    // Only the last call sets attachments. Waiting for that flag means every earlier call has been
    // delivered, if they arrive in order.
    ASSERT_TRUE(WaitFor([&] { return m_pane.m_bHasAttachments; }));
    EXPECT_EQ(m_pane.m_strFrom, "From worker");
    EXPECT_EQ(m_pane.m_strAttachments, "x.txt Size :9 \r\n");
    EXPECT_EQ(BodyText(m_pane), "second");
    EXPECT_EQ(m_pane.m_attachmentList->item(0)->text(), "x.txt  Size :9 ");
}

// The question before a large body, answered through the modal-dialog seam as a person would.
TEST(LargeItemPrompt, StoresItsBoxOnOkAndOnCancelAndStartsEachQuestionCleared) {
    // OK returns true; Cancel and Escape return false. In every case the box state read back
    // equals whether it was ticked.
    enum Answer { Ok, Cancel, Escape };
    const struct {
        bool tick;
        Answer answer;
        bool result;
    } cases[] = {
        {false, Ok, true},     {true, Ok, true},      {false, Cancel, false},
        {true, Cancel, false}, {true, Escape, false},
    };
    // One prompt is reused for all cases, so startedCleared proves each DoModal clears a box
    // ticked in an earlier case.
    CDlgLargeItemPrompt prompt;
    EXPECT_EQ(prompt.windowTitle(), "Pavrel Exporter");
    EXPECT_EQ(prompt.m_text->text(), LARGE_ITEM_PROMPT_TEXT);
    for (const auto& c : cases) {
        // answer * 2 + tick gives each case its own trace number: 0, 1, 2, 3, 5.
        SCOPED_TRACE(int(c.answer) * 2 + c.tick);
        bool startedCleared = false;
        // The seam replaces the dialog's modal run with this lambda, which acts as the user and
        // returns the dialog's result. The previous runner is put back at the end of each case.
        const ModalDialogRunner previous = SetModalDialogRunner([&](QDialog* dialog) {
            EXPECT_EQ(dialog, &prompt);
            dialog->show();
            startedCleared = !prompt.m_checkDontShow->isChecked();
            if (c.tick)
                QTest::mouseClick(prompt.m_checkDontShow, Qt::LeftButton, {}, QPoint(5, 5));
            if (c.answer == Ok)
                QTest::mouseClick(prompt.m_buttonOk, Qt::LeftButton);
            else if (c.answer == Cancel)
                QTest::mouseClick(prompt.m_buttonCancel, Qt::LeftButton);
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
            // The button or Escape must have closed the dialog before the runner returns its
            // result.
            EXPECT_FALSE(dialog->isVisible());
            return dialog->result();
        });
        EXPECT_EQ(prompt.DoModal(), c.result);
        EXPECT_EQ(prompt.GetDontShowAgain(), c.tick);
        EXPECT_TRUE(startedCleared);
        SetModalDialogRunner(previous);
    }
}

} // namespace
