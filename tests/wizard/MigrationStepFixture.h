#pragma once
// What the migration step's tests share: a Notes installation of four small databases (two for the
// default group, two for a named group), the migration driver run on each of them for the figures a
// run must match, and the read-back of a mailbox as the subjects and contacts of each folder.
#include "../migration/MigrationRun.h"
#include "GWStoreView.h"
#include "OsPaths.h"
#include "TestSupport.h"
#include "WizardSeams.h"

#include <QDir>
#include <QJsonArray>
#include <QMap>

#include <gtest/gtest.h>

// Lists print as their texts when a comparison fails.
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '[' << list.join(" | ").toStdString() << ']';
}

// A mailbox as a test compares it: folder path -> sorted subjects, plus "#contacts" -> sorted names.
using MailboxContents = QMap<QString, QStringList>;

inline void CollectFolder(CGWStoreView& view, const GWViewFolder& folder, const QString& path,
                          MailboxContents* out) {
    for (const GWViewFolder& child : folder.children) {
        const QString childPath = path.isEmpty() ? child.name : path + "\\" + child.name;
        QStringList subjects;
        for (const GWViewMessage& message : view.Messages(childPath))
            subjects << message.subject;
        if (!subjects.isEmpty())
            (*out)[childPath] += subjects;
        CollectFolder(view, child, childPath, out);
    }
}

// Adds the mailbox's messages and contacts to `out`; false when there is no mailbox store there.
inline bool ReadMailbox(const QString& mailboxFolder, MailboxContents* out) {
    CGWStoreView view;
    if (!view.Open(mailboxFolder))
        return false;
    CollectFolder(view, view.FolderTree(), QString(), out);
    for (const GWViewAddressBook& book : view.AddressBooks())
        for (const GWViewEntry& entry : book.entries)
            (*out)["#contacts"] << entry.displayName;
    for (QStringList& list : *out)
        list.sort();
    return true;
}

// A database of the fixture: `prefix` makes every subject its own. Mail in two folders, an
// appointment, a task, and (when `contacts`) a contact folder, listed last.
inline QJsonObject FixtureDatabase(const QString& path, const QString& prefix, int mails, bool contacts,
                                   const QString& server = QString()) {
    QJsonArray documents;
    for (int i = 0; i < mails; ++i) {
        QJsonObject items{
            {"Form", "Memo"},
            {"Subject", QString("%1 mail %2").arg(prefix).arg(i)},
            {"From", "ann@example.com"},
            {"SendTo", "bob@example.com"},
            {"Body", QJsonObject{{"richtext", QJsonArray{QString("Body of %1 %2").arg(prefix).arg(i)}}}}};
        documents.append(
            QJsonObject{{"in", QJsonArray{i % 3 == 2 ? "Projekte" : "($Inbox)"}}, {"items", items}});
    }
    const QString now = QDateTime::currentDateTime().addDays(-2).toString(Qt::ISODate);
    documents.append(QJsonObject{{"in", QJsonArray{"($Meetings)"}},
                                 {"items", QJsonObject{{"Form", "Appointment"},
                                                       {"Subject", prefix + " meeting"},
                                                       {"STARTDATETIME", QJsonObject{{"datetime", now}}},
                                                       {"EndDateTime", QJsonObject{{"datetime", now}}}}}});
    documents.append(QJsonObject{{"in", QJsonArray{"($ToDo)"}},
                                 {"items", QJsonObject{{"Form", "Task"}, {"Subject", prefix + " task"}}}});
    QJsonArray folders{"($Inbox)", "Projekte"};
    if (contacts) {
        folders.append("Kontakte");
        documents.append(QJsonObject{{"in", QJsonArray{"Kontakte"}},
                                     {"items", QJsonObject{{"Form", "Person"},
                                                           {"FullName", prefix + " Contact"},
                                                           {"LastName", prefix + " Contact"},
                                                           {"MailAddress", "c@example.com"},
                                                           {"MiddleInitial", "Q"}}}});
    }
    QJsonObject database{{"path", path},
                         {"title", prefix},
                         {"views", QJsonArray{"($Meetings)", "($ToDo)"}},
                         {"folders", folders},
                         {"documents", documents}};
    if (!server.isEmpty())
        database.insert("server", server);
    return database;
}

class MigrationStepFixture : public MigrationRun {
protected:
    // The step's pause before a run is long enough for the worker's start to come after the
    // activation's own work, and no longer: the tests say when other work must end first.
    MigrationStepFixture() : m_previousPause(SetMigrationStartPause(TEST_START_PAUSE_MS)) {}
    ~MigrationStepFixture() override { SetMigrationStartPause(m_previousPause); }
    static constexpr int TEST_START_PAUSE_MS = 100;

    static QStringList DefaultDatabases() { return {"mail/alpha.nsf", "mail/beta.nsf"}; }
    // The named group's databases lie on a Domino server.
    static QStringList SalesDatabases() { return {"mail/gamma.nsf", "mail/delta.nsf"}; }
    static QString SalesServer() { return QStringLiteral("Mail01/Pavrel"); }

    // The four databases (and `more`), and the Notes side of this process pointed at them.
    void BuildInstallation(int mails = 4, const QJsonArray& more = {}) {
        QJsonArray databases = more;
        databases.append(FixtureDatabase("mail/alpha.nsf", "Alpha", mails, true));
        databases.append(FixtureDatabase("mail/beta.nsf", "Beta", mails, false));
        databases.append(FixtureDatabase("mail/gamma.nsf", "Gamma", mails, true, SalesServer()));
        databases.append(FixtureDatabase("mail/delta.nsf", "Delta", mails, false, SalesServer()));
        BuildNotes(QJsonObject{{"servers", QJsonArray{SalesServer()}}, {"databases", databases}});
        qputenv("PAVREL_NOTES_DIR", notesDir().toUtf8());
        destination = dir.path() + "/dest";
        QDir().mkpath(destination);
    }

    // The driver's mailbox of one database, read back.
    MailboxContents DriverMailbox(const QString& database, const QString& server = QString()) {
        const QString out = dir.path() + "/driver/" + QString::number(++m_driverRuns);
        QDir().mkpath(out);
        QStringList arguments{"--program-folder", GetExeFolder(), database, out, "Box"};
        if (!server.isEmpty())
            arguments = QStringList{"--server", server} + arguments;
        const ToolResult run = RunTool("pavrel-migrate", arguments, notesDir());
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        MailboxContents contents;
        EXPECT_TRUE(ReadMailbox(out + "/Box/", &contents)) << database.toStdString();
        return contents;
    }

    // What a run must have written: one mailbox per default-group database, named after it, and one
    // "SALES" mailbox holding both of that group's databases.
    void ExpectMailboxesAsTheDriverWrites() {
        for (const QString& database : DefaultDatabases()) {
            const QString name = QFileInfo(database).completeBaseName();
            MailboxContents actual;
            ASSERT_TRUE(ReadMailbox(destination + "/" + name + "/", &actual)) << name.toStdString();
            EXPECT_EQ(actual, DriverMailbox(database)) << name.toStdString();
        }
        MailboxContents expected;
        for (const QString& database : SalesDatabases())
            for (auto [folder, subjects] : DriverMailbox(database, SalesServer()).asKeyValueRange())
                expected[folder] += subjects;
        for (QStringList& list : expected)
            list.sort();
        MailboxContents actual;
        ASSERT_TRUE(ReadMailbox(destination + "/SALES/", &actual));
        EXPECT_EQ(actual, expected);
    }

    // Points the program folder at a folder whose "Pavrel Engine" runs the real engine for the first
    // `goodStarts` starts and then exits at once, so a later start finds no engine window.
    void UseEngineThatFailsAfter(int goodStarts) {
        m_realExeFolder = GetExeFolder();
        const QString folder = dir.path() + "/failing-engine/";
        UseEngineScript(folder, QString("count=$(cat '%1count' 2>/dev/null || echo 0)\n"
                                        "echo $((count + 1)) > '%1count'\n"
                                        "[ \"$count\" -lt %2 ] && exec '%3Pavrel Engine' \"$@\"\n"
                                        "exit 1\n")
                                    .arg(folder, QString::number(goodStarts), m_realExeFolder));
    }
    // Points the program folder at a "Pavrel Engine" that runs the real engine with files limited to
    // `kilobytes` (and the signal for a file grown too big ignored), so its writes fail part way.
    void UseEngineWithFileSizeLimit(int kilobytes) {
        m_realExeFolder = GetExeFolder();
        UseEngineScript(dir.path() + "/limited-engine/",
                        QString("trap '' XFSZ\n"
                                "ulimit -f %1\n"
                                "exec '%2Pavrel Engine' \"$@\"\n")
                            .arg(QString::number(kilobytes * 2), m_realExeFolder));
    }
    // Makes `folder` the program folder, with a "Pavrel Engine" there that is a shell script of `body`.
    void UseEngineScript(const QString& folder, const QString& body) {
        QDir().mkpath(folder);
        QFile script(folder + "Pavrel Engine");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(("#!/bin/sh\n" + body).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SetExeFolderOverride(folder);
    }
    void TearDown() override {
        if (!m_realExeFolder.isEmpty())
            SetExeFolderOverride(m_realExeFolder);
    }

    QString destination;

private:
    int m_previousPause;
    int m_driverRuns = 0;
    QString m_realExeFolder;
};
