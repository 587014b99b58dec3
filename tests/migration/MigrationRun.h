#pragma once
// Runs the two development tools the way a user's migration would go: pavrel-notesdata builds a
// Notes installation from a JSON description, pavrel-migrate migrates one of its databases through
// the real engine into a new mailbox, which the test reads back.
#include "GWStoreView.h"
#include "OsPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sqlite3.h>

struct ToolResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts a tool of the build on the installation `notesDir` without waiting for it; `environment`
// adds variables (name, value) to those the test runs with.
inline void StartTool(QProcess& process, const QString& name, const QStringList& arguments,
                      const QString& notesDir, const QMap<QString, QString>& environment = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PAVREL_NOTES_DIR", notesDir);
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationDirPath() + "/" + name, arguments);
}

// What a started tool printed and how it ended, once it has ended (`printed`: what of its output was
// read already).
inline ToolResult EndedTool(QProcess& process, const QByteArray& printed = {}) {
    ToolResult result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(printed + process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Runs a tool of the build to its end; `childSetup` runs in the tool's process before it starts (it
// may only make calls that are safe after a fork: limits, signal dispositions).
inline ToolResult RunTool(const QString& name, const QStringList& arguments, const QString& notesDir,
                          const std::function<void()>& childSetup = {}) {
    QProcess process;
    if (childSetup)
        process.setChildProcessModifier(childSetup);
    StartTool(process, name, arguments, notesDir);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        ToolResult result;
        result.err = "timed out";
        return result;
    }
    return EndedTool(process);
}

// What pavrel-migrate printed: its mailbox, the per-folder counts, its totals and its run log, and
// every item it named on its error output as not migrated or migrated without a part.
struct DriverOutcome {
    ToolResult run;
    QString mailbox;
    QMap<QString, int> perFolder;
    int written = -1, listed = -1, leftOut = -1, alreadyWritten = -1, notMigrated = -1, incomplete = -1,
        deleted = -1;
    // A whole database's documents, each counted once ("Documents:"); -1 when not printed.
    int documents = -1, documentsWritten = -1, documentsLeftOut = -1, documentsNotMigrated = -1;
    QString logPath;
    QStringList notMigratedLines; // "<folder>: not migrated: <item and reason>"
    // Of those, items the engine had and never answered for: each may be in the store all the same.
    int mayBeInMailbox = 0;
    QStringList incompleteLines;  // "<folder>: migrated without a part: <item and reason>"
};

inline DriverOutcome ParseDriver(const ToolResult& run) {
    DriverOutcome outcome;
    outcome.run = run;
    for (const QString& line : run.out.split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith("Mailbox: ")) {
            outcome.mailbox = line.mid(9);
        } else if (line.startsWith("Items written: ")) {
            outcome.written = line.mid(15).toInt();
        } else if (line.startsWith("Items listed: ")) {
            const QStringList parts = line.split(", ");
            auto number = [](const QString& part) { return part.section(": ", 1).toInt(); };
            if (parts.size() == 6) {
                outcome.listed = number(parts[0]);
                outcome.leftOut = number(parts[1]);
                outcome.alreadyWritten = number(parts[2]);
                outcome.notMigrated = number(parts[3]);
                outcome.incomplete = number(parts[4]);
                outcome.deleted = number(parts[5]);
            }
        } else if (line.startsWith("Documents: ")) {
            const QStringList parts = line.split(", ");
            auto number = [](const QString& part) { return part.section(": ", 1).toInt(); };
            if (parts.size() == 4) {
                outcome.documents = number(parts[0]);
                outcome.documentsWritten = number(parts[1]);
                outcome.documentsLeftOut = number(parts[2]);
                outcome.documentsNotMigrated = number(parts[3]);
            }
        } else if (line.startsWith("Run log: ")) {
            outcome.logPath = line.mid(9);
        } else if (line.count('\t') == 1) {
            outcome.perFolder.insert(line.section('\t', 0, 0), line.section('\t', 1).toInt());
        }
    }
    for (const QString& line : run.err.split('\n', Qt::SkipEmptyParts)) {
        if (line.contains(": not migrated: ")) {
            outcome.notMigratedLines << line;
            outcome.mayBeInMailbox += line.endsWith(", so it may be in the mailbox") ? 1 : 0;
        }
        else if (line.contains(": migrated without a part: "))
            outcome.incompleteLines << line;
    }
    return outcome;
}

inline QString ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What the driver printed adds up and agrees with the store and the run log: every entry listed is
// written, left out, already written or not migrated; the store holds as many messages as were
// written, and at most those the engine never answered for besides; the log lies in `destination`,
// has the written count and names every item the driver named.
inline void ExpectRunAgreesWithItsStore(const DriverOutcome& outcome, const QString& destination) {
    EXPECT_EQ(outcome.listed, outcome.written + outcome.leftOut + outcome.alreadyWritten + outcome.deleted +
                                  outcome.notMigrated)
        << outcome.run.out.toStdString();
    if (outcome.documents >= 0) {
        EXPECT_EQ(outcome.documents,
                  outcome.documentsWritten + outcome.documentsLeftOut + outcome.documentsNotMigrated);
    }
    CGWStoreView view;
    ASSERT_TRUE(view.Open(outcome.mailbox + "/")) << view.ErrorText().toStdString();
    EXPECT_GE(int(view.MessageCount()), outcome.written);
    EXPECT_LE(int(view.MessageCount()), outcome.written + outcome.mayBeInMailbox);
    const QString log = ReadAll(outcome.logPath);
    ASSERT_FALSE(log.isEmpty()) << outcome.logPath.toStdString();
    EXPECT_EQ(QFileInfo(outcome.logPath).absolutePath(), QFileInfo(destination).absoluteFilePath());
    EXPECT_TRUE(log.contains(QString("written %1,").arg(outcome.written))) << log.toStdString();
    for (const QString& line : outcome.notMigratedLines + outcome.incompleteLines)
        EXPECT_TRUE(log.contains(line.section(": ", 2))) << line.toStdString() << "\n" << log.toStdString();
}

// Runs `sql` on a database file of the installation, as damage or a tool outside Notes would.
inline bool ChangeDatabaseFile(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (message) {
        ADD_FAILURE() << message;
        sqlite3_free(message);
    }
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

class MigrationRun : public ::testing::Test {
protected:
    // Builds the installation from `description` (one database at "mail/test.nsf").
    void BuildNotes(const QJsonObject& description) {
        QFile file(dir.path() + "/description.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(description).toJson());
        file.close();
        const ToolResult built =
            RunTool("pavrel-notesdata", {"--install", notesDir(), file.fileName()}, notesDir());
        ASSERT_EQ(built.exitCode, 0) << built.err.toStdString();
    }

    // Migrates "mail/test.nsf" into <dir>/out/<mailbox>; returns the tool's per-folder counts.
    QMap<QString, int> Migrate(const QString& mailbox, const QStringList& options = {}) {
        QDir().mkpath(dir.path() + "/out");
        const ToolResult run = RunTool("pavrel-migrate",
                                       options + QStringList{"--program-folder", GetExeFolder(),
                                                             "mail/test.nsf", dir.path() + "/out", mailbox},
                                       notesDir());
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        QMap<QString, int> counts;
        for (const QString& line : run.out.split('\n', Qt::SkipEmptyParts)) {
            const QStringList parts = line.split('\t');
            if (parts.size() == 2)
                counts.insert(parts[0], parts[1].toInt());
        }
        return counts;
    }

    QString mailboxFolder(const QString& mailbox) const { return dir.path() + "/out/" + mailbox + "/"; }
    QString notesDir() const { return dir.path() + "/notes"; }

    QTemporaryDir dir;
};
