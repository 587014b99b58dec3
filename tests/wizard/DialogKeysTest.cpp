// Enter and Escape in every dialog of the wizard, through the real dialogs and keys: Enter presses the
// focused push button, whichever it is; from a control that is no button it presses the dialog's
// default button, and none in a dialog without one; Escape ends the dialog as its Cancel does.
// Message boxes, choosers and the dialogs a button opens are answered through their seams.
#include "OptionsDialogSupport.h"

#include "AboutDlg.h"
#include "DlgAddUserFolder.h"
#include "DlgAdvanceSettings.h"
#include "DlgDateRange.h"
#include "DlgDominoServerFiles.h"
#include "DlgLargeItemPrompt.h"
#include "DlgSelectDatabaseFiles.h"
#include "FileChooser.h"
#include "FilterAndMigrationPropertySheet.h"
#include "MigrationCompleteDlg.h"
#include "WizardSeams.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {
struct DialogCase {
    const char* name;
    std::function<QDialog*()> make;
    // The button Enter presses from a control that is no button; empty for none.
    QString defaultButton;
};

const DialogCase DIALOGS[] = {
    {"database files", [] { return new CDlgSelectDatabaseFiles; }, "&Ok"},
    {"Domino server files", [] { return new CDlgDominoServerFiles; }, QString()},
    {"advance settings", [] { return new CDlgAdvanceSettings; }, "&OK"},
    {"add user folder", [] { return new CDlgAddUserFolder; }, "&Add"},
    {"date range", [] { return new CDlgDateRange(nullptr); }, "Add"},
    {"large item", [] { return new CDlgLargeItemPrompt; }, "OK"},
    {"options sheet",
     [] {
         auto* sheet = new CFilterAndMigrationPropertySheet;
         sheet->AddPages();
         return sheet;
     },
     "&Next >"},
    {"migration complete", [] { return new CMigrationCompleteDlg; }, "&OK"},
    {"about", [] { return new CAboutDlg; }, "OK"},
};

// The push buttons a user can reach in `dialog`.
QList<QPushButton*> Buttons(QDialog* dialog) {
    QList<QPushButton*> buttons;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->window() == dialog && button->isVisible() && button->isEnabled())
            buttons << button;
    return buttons;
}

// The first control of the Tab order that is no push button, or null.
QWidget* FirstOtherControl(QDialog* dialog) {
    for (QWidget* w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain())
        if (w->window() == dialog && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            !qobject_cast<QPushButton*>(w))
            return w;
    return nullptr;
}

class DialogKeys : public ::testing::Test {
protected:
    void SetUp() override {
        m_boxes.questionReply = IDNO; // the Domino dialog's search is not started
        m_previousRunner = SetModalDialogRunner([](QDialog*) { return int(QDialog::Rejected); });
        m_previousFiles = SetOpenFilesChooser(
            [](QWidget*, const QString&, const QString&, const QString&) { return QStringList(); });
        m_previousFolder = SetFolderChooser([](QWidget*, const QString&) { return QString(); });
    }
    void TearDown() override {
        SetFolderChooser(m_previousFolder);
        SetOpenFilesChooser(m_previousFiles);
        SetModalDialogRunner(m_previousRunner);
    }
    // A new dialog of the case, shown and active, its keys going to it.
    QDialog* Open(const DialogCase& dialogCase) {
        m_dialog.reset(dialogCase.make());
        m_dialog->show();
        EXPECT_TRUE(ActivateWindow(m_dialog.get()));
        return m_dialog.get();
    }
    // Presses `key` on `control` once it has the focus; returns the texts of the buttons it pressed.
    static QStringList Press(QDialog* dialog, QWidget* control, Qt::Key key) {
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
        for (QPushButton* button : buttons)
            spies.push_back(std::make_unique<QSignalSpy>(button, &QPushButton::clicked));
        control->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(QApplication::focusWidget(), control);
        QTest::keyClick(control, key);
        QStringList pressed;
        for (size_t i = 0; i < spies.size(); ++i)
            for (int n = 0; n < spies[i]->count(); ++n)
                pressed << buttons[int(i)]->text();
        return pressed;
    }

    MessageBoxRecorder m_boxes;
    std::unique_ptr<QDialog> m_dialog;
    ModalDialogRunner m_previousRunner;
    OpenFilesChooser m_previousFiles;
    FolderChooser m_previousFolder;
};
} // namespace

TEST_F(DialogKeys, EnterPressesTheFocusedButtonOfEveryDialog) {
    for (const DialogCase& dialogCase : DIALOGS) {
        SCOPED_TRACE(dialogCase.name);
        QStringList texts;
        for (QPushButton* button : Buttons(Open(dialogCase)))
            texts << button->text();
        ASSERT_FALSE(texts.isEmpty());
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString());
            QDialog* dialog = Open(dialogCase);
            QPushButton* button = nullptr;
            for (QPushButton* candidate : Buttons(dialog))
                if (candidate->text() == text)
                    button = candidate;
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(Press(dialog, button, Qt::Key_Return), QStringList{text});
        }
    }
}

TEST_F(DialogKeys, EnterElsewhereTakesTheDefaultButtonAndEscapeEndsEveryDialogAsItsCancel) {
    for (const DialogCase& dialogCase : DIALOGS) {
        SCOPED_TRACE(dialogCase.name);
        QDialog* dialog = Open(dialogCase);
        if (QWidget* control = FirstOtherControl(dialog)) {
            SCOPED_TRACE(control->metaObject()->className());
            const QStringList expected =
                dialogCase.defaultButton.isEmpty() ? QStringList() : QStringList{dialogCase.defaultButton};
            EXPECT_EQ(Press(dialog, control, Qt::Key_Enter), expected);
            dialog = Open(dialogCase);
            control = FirstOtherControl(dialog);
            EXPECT_TRUE(Press(dialog, control, Qt::Key_Escape).isEmpty());
        } else {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
    }
}
