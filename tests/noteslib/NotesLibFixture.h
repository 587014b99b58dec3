#pragma once
// A fresh Notes installation per test, in the test process's own temporary folder, with the library
// initialized and throwing its statuses.
#include "LNNotes.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

class NotesLibTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_installFolder = m_dir.filePath("notes");
        ASSERT_EQ(NotesInstallation::Create(m_installFolder, &m_installation), LNNOERROR);
        NotesInstallation::SetLocationOverride(m_installFolder);
        LNSetThrowAllErrorsGlobal(TRUE);
        ASSERT_EQ(m_session.Initialize(), LNNOERROR);
    }
    void TearDown() override {
        if (m_session.IsInitialized())
            m_session.Term();
        NotesInstallation::SetLocationOverride(QString());
        LNSetRichTextTextLimit(0);
    }

    // Status thrown by `body`, or LNNOERROR.
    template <class F> static LNSTATUS Thrown(F&& body) {
        try {
            body();
        } catch (LNSTATUS status) {
            return status;
        }
        return LNNOERROR;
    }

    static QString Message(LNSTATUS status) {
        char buffer[512];
        LNGetErrorMessageText(status, buffer, sizeof buffer);
        return QString::fromUtf8(buffer);
    }

    static LNString L(const QString& text) { return LNString(text.toUtf8()); }
    static QString Q(const LNString& text) { return QString::fromUtf8(text.GetBytes()); }

    QTemporaryDir m_dir;
    QString m_installFolder;
    NotesInstallation m_installation;
    LNNotesSession m_session;
};
