// A very large body previewed through the real main frame: the frame's reader asks its question
// with the wizard's own dialog, and the pane shows what the answer left.
#include "DlgLargeItemPrompt.h"
#include "DlgRichTextPreview.h"
#include "ItemPreviewPane.h"
#include "MainFrame.h"
#include "NotesInstallation.h"
#include "OsMessageBox.h"
#include "RichText.h"
#include "TestSupport.h"
#include "WizardSeams.h"

#include <LNNotes.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a throwaway Notes installation holding one Memo whose rich-text Body is larger than
// LARGE_PREVIEW_BODY_BYTES, then opens it through a real CMainFrame. Message boxes and modal
// dialogs are swapped for scripted handlers, so the large-item prompt is answered by clicking its
// own checkbox and buttons. Each preview passes the frame's text, kind and attachment lists into a
// CItemPreviewPane and reads back what the pane's rich-text view shows. The handlers and the
// location override are restored at the end so later tests see the defaults.
TEST(LargePreview, TheFramesReaderAsksWithTheWizardsDialogAndThePaneShowsTheAnswer) {
    QTemporaryDir dir;
    ASSERT_EQ(NotesInstallation::Create(dir.filePath("notes"), nullptr), LNNOERROR);
    NotesInstallation::SetLocationOverride(dir.filePath("notes"));
    QStringList lines;
    for (int i = 0; i < 3000; ++i)
        lines << QStringLiteral("Line %1 of a large body.").arg(i);
    const QString large = lines.join(QLatin1Char('\n'));
    // Without this margin the frame would not prompt, and the count of prompts checked below would
    // stay zero.
    ASSERT_GT(large.size(), LARGE_PREVIEW_BODY_BYTES);
    LNNOTEID id = 0;
    {
        // The session is terminated inside this block, before the frame opens the same database.
        LNNotesSession session;
        ASSERT_EQ(session.Initialize(), LNNOERROR);
        LNDatabase db;
        session.CreateDatabase("large.nsf", &db);
        LNDocument doc;
        db.CreateDocument(&doc);
        doc.CreateItem("Form", LNText("Memo"));
        LNRichText body;
        body.Append(LNString(large.toUtf8()));
        doc.CreateItem("Body", body);
        doc.Save();
        id = doc.GetNoteID();
        db.Close();
        session.Term();
    }
    // Any message box is answered with OK and is never shown.
    const MessageBoxHandler previousBoxes =
        SetMessageBoxHandler([](const QString&, const QString&, unsigned) { return int(IDOK); });
    auto frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->Create());
    frame->SetNsfPath(QStringLiteral("large.nsf"));
    QStringList folders;
    ASSERT_TRUE(frame->EnumerateFolders(&folders, true, frame->NewReaderStop()))
        << frame->GetReaderErrorText().toStdString();

    struct Answer {
        bool tick;
        bool ok;
    };
    // One entry per expected prompt, in order: first accept with the box unticked, then tick it
    // and cancel. A third prompt would make answers.at throw.
    std::vector<Answer> answers = {{false, true}, {true, false}};
    int asked = 0;
    const ModalDialogRunner previousRunner = SetModalDialogRunner([&](QDialog* dialog) {
        auto* prompt = qobject_cast<CDlgLargeItemPrompt*>(dialog);
        EXPECT_NE(prompt, nullptr);
        if (!prompt)
            return int(QDialog::Rejected);
        const Answer answer = answers.at(asked++);
        dialog->show();
        if (answer.tick)
            prompt->m_checkDontShow->click();
        (answer.ok ? prompt->m_buttonOk : prompt->m_buttonCancel)->click();
        // Returns whatever result the clicked button left on the dialog, as exec() would have
        // returned.
        return dialog->result();
    });

    CItemPreviewPane pane;
    pane.resize(500, 300);
    // Mirrors what the step does with a preview and returns the plain text the user would see.
    auto preview = [&] {
        PreviewKind kind = PREVIEW_KIND_NONE;
        QStringList names, sizes;
        const QString text = frame->GetItemPreview(id, &kind, &names, &sizes);
        pane.m_kind = kind;
        pane.SetBodyText(text);
        pane.ShowItem(text, &names, &sizes);
        return pane.m_bodyDialog->m_richText->document()->toPlainText();
    };
    EXPECT_EQ(preview(), large);
    EXPECT_EQ(asked, 1);
    // Cancel with the box ticked leaves the body out, now and later, without asking again.
    EXPECT_EQ(preview().trimmed(), MSG_PREVIEW_NO_BODY);
    EXPECT_EQ(preview().trimmed(), MSG_PREVIEW_NO_BODY);
    // Three previews with only two prompts show that the ticked box is remembered; the kind stays
    // mail even with the body left out.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(pane.m_kind, PREVIEW_KIND_MAIL);

    SetModalDialogRunner(previousRunner);
    SetMessageBoxHandler(previousBoxes);
    frame.reset();
    NotesInstallation::SetLocationOverride(QString());
}

} // namespace
