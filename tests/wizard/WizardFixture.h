/*
 * Each test gets its own Notes installation under a temporary folder, with the location override
 * pointing there. SetUp also swaps in a message-box handler that records every box in m_boxes and
 * answers from m_answers in order. MakeFrame builds a main frame from factories that wrap each
 * step in RecordingStep, so every step writes "<tab>:<what>" into the one shared m_journal. Tests
 * queue answers before the action that shows boxes, then read m_journal and m_boxes afterwards.
 */
#pragma once
// A Notes installation per test, message boxes answered from a script and recorded, and a main frame
// whose three steps record what reaches them.
#include "1QuenlyWelcomeView.h"
#include "2QuenlyFolderTreeView.h"
#include "3QuenlySaveNsfToPst.h"
#include "MainFrame.h"
#include "NotesInstallation.h"
#include "OsMessageBox.h"
#include "PavrelEmlConverterGuiView.h"
#include "TestSupport.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

// What reached the steps, in order: "<tab>:<what>".
struct StepJournal {
    QStringList events;
    // Hands back the events and empties the list, so each check sees only what arrived since the
    // previous Take.
    QStringList Take() {
        QStringList taken = events;
        events.clear();
        return taken;
    }
};

template <class Base> class RecordingStep : public Base {
public:
    RecordingStep(StepJournal* journal, int tab) : m_journal(journal), m_tab(tab) {}
    bool OnStepActivate() override {
        Add("activate");
        return Base::OnStepActivate();
    }
    // Stop and next are recorded without calling the base, so the real step's handling of them
    // never runs.
    void OnStepStop() override { Add("stop"); }
    void OnStepNext() override { Add("next"); }
    // Any other message is recorded in hexadecimal before the base handles it; for example, 1025
    // on tab 0 becomes "0:0x401".
    qint64 HandleMessage(quint32 message, quint64 wParam, qint64 lParam) override {
        if (message != WM_STEP_ACTIVATE)
            Add(QStringLiteral("0x%1").arg(message, 0, 16));
        return Base::HandleMessage(message, wParam, lParam);
    }

protected:
    void Add(const QString& what) { m_journal->events.append(QString::number(m_tab) + ":" + what); }

private:
    StepJournal* m_journal;
    int m_tab;
};

class RecordingWelcome : public RecordingStep<C1QuenlyWelcomeView> {
public:
    using RecordingStep::RecordingStep;
    // Replaces the step's own file locating with a journal entry.
    void LocateNsfFile() override { Add("locate"); }
};

struct Box {
    QString text;
    unsigned flags;
};

class WizardFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        NotesInstallation installation;
        ASSERT_EQ(NotesInstallation::Create(m_dir.filePath("notes"), &installation), LNNOERROR);
        NotesInstallation::SetLocationOverride(m_dir.filePath("notes"));
        // The handler it replaces is kept so TearDown can put it back.
        m_previousBoxes = SetMessageBoxHandler([this](const QString& text, const QString&, unsigned flags) {
            m_boxes.push_back({text, flags});
            // With no scripted answer left, a box whose low four flag bits are MB_YESNO gets IDNO,
            // and any other box gets IDOK.
            if (m_answers.empty())
                return (flags & 0xF) == MB_YESNO ? int(IDNO) : int(IDOK);
            const int answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        });
    }
    void TearDown() override {
        // The frame goes first, so boxes shown while it is destroyed still reach this fixture's
        // handler.
        m_frame.reset();
        SetMessageBoxHandler(m_previousBoxes);
        NotesInstallation::SetLocationOverride(QString());
    }

    // A frame with recording steps, created and shown.
    CMainFrame* MakeFrame() {
        std::vector<StepViewFactory> steps = {
            [this] { return new RecordingWelcome(&m_journal, 0); },
            [this] { return new RecordingStep<C2QuenlyFolderTreeView>(&m_journal, 1); },
            [this] { return new RecordingStep<C3QuenlySaveNsfToPst>(&m_journal, 2); }};
        m_frame = std::make_unique<CMainFrame>(steps);
        EXPECT_TRUE(m_frame->Create());
        m_frame->resize(900, 650);
        m_frame->show();
        return m_frame.get();
    }

    QStringList BoxTexts() const {
        QStringList texts;
        for (const Box& box : m_boxes)
            texts.append(box.text);
        return texts;
    }

    QTemporaryDir m_dir;
    StepJournal m_journal;
    std::unique_ptr<CMainFrame> m_frame;
    std::vector<Box> m_boxes;
    std::deque<int> m_answers;
    MessageBoxHandler m_previousBoxes;
};
