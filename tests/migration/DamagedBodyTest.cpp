// Rich-text bodies damaged on the disk, through pavrel-migrate and the real engine: whatever body
// format the run takes, a rich text whose structure cannot be read goes with its text, and one
// that has no text to go with is named as migrated without its body, so the run never says that
// every item was migrated.
#include "GWStoreView.h"
#include "MigrationRun.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {
QJsonObject RichMail(const QString& subject, const QJsonArray& paragraphs) {
    return QJsonObject{{"in", QJsonArray{"($Inbox)"}},
                       {"items", QJsonObject{{"Form", "Memo"},
                                             {"Subject", subject},
                                             {"Body", QJsonObject{{"richtext", paragraphs}}}}}};
}

// The stored messages by subject.
QMap<QString, GWViewMessage> MessagesBySubject(const QString& mailbox) {
    QMap<QString, GWViewMessage> messages;
    CGWStoreView view;
    if (!view.Open(mailbox + "/"))
        return messages;
    for (const GWViewMessage& message : view.Messages("Inbox"))
        messages.insert(message.subject, message);
    return messages;
}
} // namespace

class DamagedBody : public MigrationRun {
protected:
    DriverOutcome Run(const QString& bodyFormat) {
        QDir(out()).removeRecursively();
        QDir().mkpath(out());
        return ParseDriver(
            RunTool("pavrel-migrate",
                    {"--body", bodyFormat, "--program-folder", GetExeFolder(), "mail/test.nsf", out(), "Box"},
                    notesDir()));
    }
    QString out() const { return dir.path() + "/out"; }
};

// "Damaged" and "No text" have 300 random bytes for their rich-text structure; "No text" has no
// plain text either. "Whole" is as it was written.
TEST_F(DamagedBody, ADamagedRichTextGoesWithItsTextAndOneWithoutTextIsNamedInEveryBodyFormat) {
    BuildNotes(QJsonObject{
        {"databases",
         QJsonArray{QJsonObject{{"path", "mail/test.nsf"},
                                {"folders", QJsonArray{"($Inbox)"}},
                                {"documents", QJsonArray{RichMail("Damaged", {"First line", "Second line"}),
                                                         RichMail("Whole", {"Untouched text"}),
                                                         RichMail("No text", {"Lost text"})}}}}}});
    ASSERT_TRUE(ChangeDatabaseFile(
        notesDir() + "/data/mail/test.nsf",
        "UPDATE items SET rich = randomblob(300) WHERE name = 'Body' AND note_id IN (SELECT note_id FROM "
        "items WHERE name = 'Subject' AND (instr(value, CAST('Damaged' AS BLOB)) > 0 OR "
        "instr(value, CAST('No text' AS BLOB)) > 0));"
        "UPDATE items SET value = X'' WHERE name = 'Body' AND note_id = (SELECT note_id FROM items WHERE "
        "name = 'Subject' AND instr(value, CAST('No text' AS BLOB)) > 0);"));

    const struct {
        const char* body;
        bool rtf; // the whole rich text goes as RTF
    } cases[] = {{"best", true}, {"rtf", true}, {"text", false}};
    for (const auto& c : cases) {
        const DriverOutcome outcome = Run(c.body);
        const QString log = ReadAll(outcome.logPath);
        EXPECT_EQ(outcome.run.exitCode, 1) << c.body << outcome.run.err.toStdString();
        EXPECT_EQ(outcome.written, 3) << c.body;
        EXPECT_EQ(outcome.incomplete, 1) << c.body;
        EXPECT_EQ(outcome.incompleteLines.size(), 1) << c.body << outcome.run.err.toStdString();
        const QString named = outcome.incompleteLines.value(0);
        EXPECT_TRUE(named.contains("\"No text\"") && named.contains("its body could not be read: "))
            << c.body << named.toStdString();
        EXPECT_TRUE(outcome.run.err.contains("1 item was migrated without a part")) << c.body;
        EXPECT_FALSE(log.contains("Every item was migrated.")) << c.body << log.toStdString();
        ExpectRunAgreesWithItsStore(outcome, out());

        const QMap<QString, GWViewMessage> messages = MessagesBySubject(outcome.mailbox);
        const GWViewMessage damaged = messages.value("Damaged");
        EXPECT_EQ(damaged.bodyFormat, GW_TEXT_PLAIN) << c.body;
        EXPECT_TRUE(damaged.body.contains("First line") && damaged.body.contains("Second line"))
            << c.body << damaged.body.toStdString();
        const GWViewMessage whole = messages.value("Whole");
        EXPECT_EQ(whole.bodyFormat, c.rtf ? GW_TEXT_RTF : GW_TEXT_PLAIN) << c.body;
        EXPECT_TRUE(whole.body.contains("Untouched text")) << c.body << whole.body.toStdString();
        EXPECT_TRUE(messages.contains("No text")) << c.body;
        // Choosing rich text, the user is told that the damaged one went as plain text.
        EXPECT_EQ(log.contains("\"Damaged\": its rich text could not be exported ("), c.rtf)
            << c.body << log.toStdString();
        EXPECT_EQ(log.contains("it went as plain text"), c.rtf) << c.body;
    }
}
