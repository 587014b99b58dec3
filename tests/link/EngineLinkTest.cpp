// The engine link against the real engine process, and the engine's record dispatcher as the main
// program sees it: only replies and process life, no GroupWise work.
#include "EngineLink.h"
#include "EngineDlg.h"
#include "GWStoreView.h"
#include "OsGuid.h"
#include "OsPaths.h"
#include "OsProcess.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Follows SetExeFolderOverride, so it changes for the tests that point the exe folder elsewhere.
QString EnginePath() {
    return GetExeFolder() + ENGINE_FILE_NAME;
}

// Starts the engine without a settings record, as the dispatcher tests need it alive.
QString StartBareEngine() {
    // A new GUID in each title keeps windows of earlier engines from matching. The title is the
    // engine's only argument.
    const QString title = ENGINE_TITLE_PREFIX + NewGuidText();
    EXPECT_TRUE(StartDetachedProcess(EnginePath(), {title}));
    EXPECT_FALSE(FindEngineWindow(title).isNull());
    return title;
}

// Sends the bytes to the window with this title as copy data tagged with the record type, and
// returns the engine's answer; it stays -1 if the send fails.
qint32 Reply(const QString& title, quint32 type, const QByteArray& bytes) {
    qint32 result = -1;
    EXPECT_TRUE(SendCopyData(FindWindow(QString(), title), 0, type, bytes.constData(), quint32(bytes.size()),
                             &result));
    return result;
}

// Returns a zero-filled record of the given size. The format goes into the 2 bytes at offset 8
// only when the size can hold a header, so a size of 4 gives four zero bytes.
QByteArray RecordBytes(quint32 size, qint16 format = 1) {
    QByteArray bytes(qsizetype(size), '\0');
    if (size >= ENGINE_RECORD_HEADER_SIZE)
        std::memcpy(bytes.data() + 8, &format, 2);
    return bytes;
}

// Polls for up to ms milliseconds until no window has this title.
bool WindowGoneWithin(const QString& title, int ms) {
    return WaitFor([&] { return FindWindow(QString(), title).isNull(); }, ms);
}

// A subject that fills a mail record's subject array, with characters outside ASCII.
QString LongestSubject() {
    QString subject;
    // 65535 characters cycling through nine, two of them outside ASCII; the last is 'f', since
    // 65534 mod 9 = 5.
    for (int i = 0; i < 65535; ++i)
        subject += QChar(u"abcdéfgh€"[i % 9]);
    return subject;
}

} // namespace

// A bare engine with no login answers each record type, size and format as this table says, and
// none of these records ends it.
TEST(EngineDispatcher, RepliesAsTheRecordTableSays) {
    const QString title = StartBareEngine();
    struct Case {
        quint32 type;
        quint32 size;
        qint16 format;
        qint32 reply;
    };
    const Case cases[] = {
        // Without a login there is no folder to open: a folder record is answered 0; one of another
        // size is dropped, and answered 1.
        {ENGINE_RECORD_FOLDER, ENGINE_RECORD_FOLDER_SIZE, 1, 0},
        {ENGINE_RECORD_FOLDER, ENGINE_RECORD_FOLDER_SIZE - 1, 1, 1},
        // Without a login there is no mailbox: an item is not written, and its reply says so; an item
        // record of another size is no item, and is not written either.
        {ENGINE_RECORD_MAIL, ENGINE_RECORD_MAIL_SIZE, 1, 0},
        {ENGINE_RECORD_MAIL, ENGINE_RECORD_MAIL_SIZE + 1, 1, 0},
        {ENGINE_RECORD_APPOINTMENT, ENGINE_RECORD_APPOINTMENT_SIZE, 1, 0},
        {ENGINE_RECORD_TASK, ENGINE_RECORD_TASK_SIZE - 1, 1, 0},
        {ENGINE_RECORD_CONTACT, ENGINE_RECORD_CONTACT_SIZE, 1, 0},
        {ENGINE_RECORD_NOTE, ENGINE_RECORD_NOTE_SIZE, 1, 0},
        {ENGINE_RECORD_SETTINGS, ENGINE_RECORD_SETTINGS_SIZE - 1, 1, 0},
        {ENGINE_RECORD_SETTINGS, ENGINE_RECORD_SETTINGS_SIZE + 1, 1, 0},
        {ENGINE_RECORD_SETTINGS, ENGINE_RECORD_SETTINGS_SIZE, 2, 0},
        {ENGINE_RECORD_FOLDER, ENGINE_RECORD_FOLDER_SIZE, 2, 0},
        {ENGINE_RECORD_MAIL, ENGINE_RECORD_MAIL_SIZE, 2, 0},
        {ENGINE_RECORD_FINISH, 10, 0, 0},
        {101, 10, 1, 1},
        {102, 10, 1, 1},
        {103, 10, 1, 1},
        {99, 10, 1, 1},
        {112, 10, 1, 1},
        {100000, 10, 1, 1},
        {ENGINE_RECORD_LOGOUT, 10, 1, 1},
        {ENGINE_RECORD_MAIL, 4, 1, 0}, // shorter than a header: nothing to read
    };
    // Each case is sent as its own record, and a failing case is reported with its type, size and
    // format.
    for (const Case& c : cases)
        EXPECT_EQ(Reply(title, c.type, RecordBytes(c.size, c.format)), c.reply)
            << "type " << c.type << " size " << c.size << " format " << c.format;
    // None of these ended the engine.
    EXPECT_FALSE(FindWindow(QString(), title).isNull());
    // The reply to WM_CLOSE is not checked; the test only waits for the window to go.
    qint32 closed = -1;
    ASSERT_TRUE(SendMessage(FindWindow(QString(), title), WM_CLOSE, 0, &closed));
    EXPECT_TRUE(WindowGoneWithin(title, 5000));
    CloseThreadConnections();
}

// The finish record removes the Temp folder under the exe folder with everything inside it and
// replies 1, but the engine keeps running until it is closed.
TEST(EngineDispatcher, FinishDeletesTheTemporaryFolderAndKeepsTheWindowUntilClose) {
    const QString title = StartBareEngine();
    const QString temp = GetExeFolder() + "Temp/";
    // A nested folder and a file show that the removal goes through the whole tree.
    QDir().mkpath(temp + "inner");
    QFile leftover(temp + "inner/leftover.txt");
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    EXPECT_EQ(Reply(title, ENGINE_RECORD_FINISH, RecordBytes(10)), 1);
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_FALSE(FindWindow(QString(), title).isNull()) << "the window stays open after the finish record";

    // The pid is found before the close, so the test can wait for the process itself to end and
    // not just its window.
    qint64 pid = FindProcessByExeName(EnginePath());
    ASSERT_NE(pid, 0);
    ASSERT_TRUE(SendMessage(FindWindow(QString(), title), WM_CLOSE, 0));
    EXPECT_TRUE(WindowGoneWithin(title, 5000));
    EXPECT_TRUE(WaitFor([&] { return !IsProcessAlive(pid); }, 5000));
    // The folder is still absent after the process ends.
    EXPECT_FALSE(QFileInfo::exists(temp));
    CloseThreadConnections();
}

// Without the title marker the engine exits at once with code 0, without opening a window.
TEST(EngineDispatcher, ACommandLineWithoutTheMarkerEndsAtOnce) {
    QProcess process;
    process.start(EnginePath(), {"no-marker"});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

TEST(EngineDispatcher, TextAfterTheGuidBelongsToTheTitle) {
    const QString title = ENGINE_TITLE_PREFIX + "{ABC} and more";
    // The title is the second argument, after "first". The window is found under the whole string,
    // including the text after "{ABC}".
    ASSERT_TRUE(StartDetachedProcess(EnginePath(), {"first", title}));
    const OsWindowHandle window = FindEngineWindow(title);
    ASSERT_FALSE(window.isNull());
    SendMessage(window, WM_CLOSE, 0);
    EXPECT_TRUE(WindowGoneWithin(title, 5000));
    CloseThreadConnections();
}

// Login mode 1 is refused: StartEngine fails with no error text and without the refused flag, and
// the engine closes its window. Each link gets a new title.
TEST(EngineLink, StartsAFreshEngineEachTimeAndARefusedSettingsRecordEndsIt) {
    // A login that needs a person at the keyboard (mode 1) fails: the engine answers 0 and ends.
    QTemporaryDir dir;
    const QString box = dir.path() + "/Box";

    CEngineLink first, second;
    EXPECT_FALSE(first.StartEngine(1, "", "", "", "", "", "", box, "", "", "", 0, "", 0, 0));
    EXPECT_EQ(first.GetErrorText(), QString()) << "a login refused without a reason keeps the error text";
    EXPECT_FALSE(first.WasStartRefused());
    EXPECT_TRUE(WindowGoneWithin(first.GetWindowTitle(), 5000));

    EXPECT_FALSE(second.StartEngine(1, "", "", "", "", "", "", box, "", "", "", 0, "", 0, 0));
    for (const QString& title : {first.GetWindowTitle(), second.GetWindowTitle()}) {
        EXPECT_EQ(title.size(), 44);
        EXPECT_TRUE(title.startsWith("<GUID>{"));
    }
    EXPECT_NE(first.GetWindowTitle(), second.GetWindowTitle());
    EXPECT_EQ(first.GetEnginePath(), EnginePath());
    // After both refused starts, no engine process is left.
    EXPECT_TRUE(WaitFor([] { return FindProcessByExeName(EnginePath()) == 0; }, 5000));
}

// With no engine file in the exe folder, StartEngine fails in under 400 ms with NO_FILE and an
// empty engine path, but a title is still made.
TEST(EngineLink, AMissingEngineFileFailsAtOnceAndNothingIsSent) {
    QTemporaryDir empty;
    SetExeFolderOverride(empty.path());
    CEngineLink link;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(link.StartEngine(4, "", "", "", "", "", "", "/tmp/x", "", "", "", 0, "", 0, 0));
    EXPECT_LT(timer.elapsed(), 400);
    EXPECT_EQ(link.GetErrorText(), ENGINE_ERROR_NO_FILE);
    EXPECT_TRUE(link.GetEnginePath().isEmpty());
    EXPECT_EQ(link.GetWindowTitle().size(), 44);

    // A record of the wrong size is refused before anything is looked up or sent.
    auto task = std::make_unique<CEngineTaskRecord>();
    // A task record one byte short is refused within 100 ms. The error text stays NO_FILE, so this
    // refusal did not set a new one.
    task->Header.Size = int32_t(ENGINE_RECORD_TASK_SIZE - 1);
    timer.restart();
    EXPECT_FALSE(link.SendRecord(&task->Header, ENGINE_RECORD_TASK));
    EXPECT_LT(timer.elapsed(), 100);
    EXPECT_EQ(link.GetErrorText(), ENGINE_ERROR_NO_FILE);
    // The same short header sent under type 104, and a finish record of size 5, are also refused.
    EXPECT_FALSE(link.SendRecord(&task->Header, 104));
    CEngineRecord finish{};
    finish.Size = 5;
    EXPECT_FALSE(link.SendRecord(&finish, ENGINE_RECORD_FINISH));
    // Clears the override so later tests find the real engine.
    SetExeFolderOverride(QString());
}

// The start fails because the engine file is missing. A correctly sized contact record then finds
// no engine window: the link marks the engine gone, raises the stop token given to SetRunStop and
// reports NO_WINDOW.
TEST(EngineLink, ARecordToAnEngineThatIsGoneStopsTheRun) {
    QTemporaryDir empty;
    SetExeFolderOverride(empty.path());
    CEngineLink link;
    link.StartEngine(4, "", "", "", "", "", "", "/tmp/x", "", "", "", 0, "", 0, 0);
    const StopToken run = NewStopToken();
    link.SetRunStop(run);

    CEngineContactRecord contact;
    contact.Header.Size = int32_t(ENGINE_RECORD_CONTACT_SIZE);
    EXPECT_FALSE(link.SendRecord(&contact.Header, ENGINE_RECORD_CONTACT));
    EXPECT_TRUE(link.IsEngineGone());
    EXPECT_TRUE(run->IsStopped()) << "the run's one stop is raised";
    EXPECT_EQ(link.GetErrorText(), ENGINE_ERROR_NO_WINDOW);
    SetExeFolderOverride(QString());
}

// A script under the engine's file name writes its pid and sleeps without opening a window.
// StartEngine must give up after 3.4 s at the earliest and before 6 s.
TEST(EngineLink, AnEngineThatNeverShowsItsWindowIsGivenUpAfterAboutThreeAndAHalfSeconds) {
    QTemporaryDir folder;
    const QString pidFile = folder.path() + "/pid";
    QFile script(folder.path() + "/" + ENGINE_FILE_NAME);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // exec keeps the pid written by echo, so the kill below reaches the sleeping process.
    script.write(QString("#!/bin/sh\necho $$ > '%1'\nexec sleep 30\n").arg(pidFile).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SetExeFolderOverride(folder.path());

    CEngineLink link;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(link.StartEngine(4, "", "", "", "", "", "", "/tmp/x", "", "", "", 0, "", 0, 0));
    EXPECT_GE(timer.elapsed(), 3400);
    EXPECT_LT(timer.elapsed(), 6000);
    EXPECT_EQ(link.GetErrorText(), ENGINE_ERROR_NO_WINDOW);
    SetExeFolderOverride(QString());

    // Kills the leftover sleep so it does not outlive the test; if no pid was written, nothing is
    // killed.
    QFile pid(pidFile);
    if (pid.open(QIODevice::ReadOnly))
        ::kill(pid_t(pid.readAll().trimmed().toLongLong()), SIGKILL);
}

TEST(EngineLink, AMailRecordWithTheLongestSubjectArrivesIntact) {
    // A window of this process stands in for the engine, so every byte that arrives can be compared.
    COsWindow receiver;
    const QString title = "<GUID>{IN-PROCESS-RECEIVER}";
    ASSERT_TRUE(receiver.Create(ENGINE_WINDOW_CLASS, title));
    QByteArray arrived;
    quint64 type = 0;
    receiver.SetHandler([&](const OsMessage& message) {
        arrived = message.data;
        type = message.dwData;
        return 1;
    });

    auto mail = std::make_unique<CEngineMailRecord>();
    mail->Header.Size = int32_t(ENGINE_RECORD_MAIL_SIZE);
    const QString subject = LongestSubject();
    mail->Subject.Set(subject);
    mail->SendTo.Set("a@b.c;d@e.f");
    mail->SendToNames.Set("a@b.c;d@e.f");
    mail->ReturnReceipt.Set("1");
    bool sent = false;
    // The record is sent from another thread while this thread owns the receiving window.
    RunOffThread([&] {
        QString error;
        sent = SendToEngine(title, ENGINE_RECORD_MAIL, ENGINE_RECORD_MAIL_SIZE, mail.get(), &error);
        CloseThreadConnections();
    });
    ASSERT_TRUE(sent);
    EXPECT_EQ(type, quint64(ENGINE_RECORD_MAIL));
    ASSERT_EQ(arrived.size(), qsizetype(ENGINE_RECORD_MAIL_SIZE));
    // The whole record is compared byte for byte, not just the texts that were set.
    EXPECT_EQ(std::memcmp(arrived.constData(), mail.get(), ENGINE_RECORD_MAIL_SIZE), 0);
    auto copy = std::make_unique<CEngineMailRecord>();
    std::memcpy(static_cast<void*>(copy.get()), arrived.constData(), ENGINE_RECORD_MAIL_SIZE);
    // The texts are read from the copy only after TerminateRecordTexts. The full subject comes
    // back even though it fills its array.
    TerminateRecordTexts(ENGINE_RECORD_MAIL, copy.get());
    EXPECT_EQ(copy->Subject.Get(), subject);
    EXPECT_EQ(copy->ReturnReceipt.Get(), "1");
}

// A mode 4 start logs into a new mailbox at out/Box. The folder name with its trailing backslash
// shows up in the view as Projects, and the mail is stored there.
TEST(EngineLink, ARunWritesIntoANewMailboxAndTheFinishRecordClosesTheEngine) {
    QTemporaryDir out;
    CEngineLink link;
    ASSERT_TRUE(link.StartEngine(4, "", "", "", "", "", "", out.path() + "/Box", "", "", "", 0, "", 0, 0));
    const QString title = link.GetWindowTitle();
    EXPECT_FALSE(FindWindow(QString(), title).isNull());
    ASSERT_TRUE(link.SendFolderName("Projects\\"));

    auto mail = std::make_unique<CEngineMailRecord>();
    mail->Header.Size = int32_t(ENGINE_RECORD_MAIL_SIZE);
    const QString subject = LongestSubject();
    mail->Subject.Set(subject);
    EXPECT_TRUE(link.SendRecord(&mail->Header, ENGINE_RECORD_MAIL));

    CEngineRecord finish{};
    finish.Format = int16_t(ENGINE_RECORD_FORMAT);
    // Only Format is set in the finish record. SendRecord returns after the engine has gone, so
    // the window and process checks need no wait.
    EXPECT_TRUE(link.SendRecord(&finish, ENGINE_RECORD_FINISH));
    // The link stops the engine itself after the finish record.
    EXPECT_TRUE(FindWindow(QString(), title).isNull());
    EXPECT_EQ(FindProcessByExeName(EnginePath()), 0);

    CGWStoreView store;
    ASSERT_TRUE(store.Open(out.path() + "/Box/")) << store.ErrorText();
    const auto messages = store.Messages("Projects");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].subject, subject);
}

// The runtime folder is listed before and after the run, including the System entries that catch
// sockets, so anything the engine leaves there would show.
TEST(EngineLink, TheEngineEndsByItselfAfterTheCloseAndLeavesNoWindowFilesOrExchangeFolder) {
    QTemporaryDir out;
    const QString runtime = GetRuntimeFolder();
    ASSERT_FALSE(runtime.isEmpty());
    const QStringList before =
        QDir(runtime).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    CEngineLink link;
    ASSERT_TRUE(link.StartEngine(4, "", "", "", "", "", "", out.path() + "/Box", "", "", "", 0, "", 0, 0));
    const QString exchange = link.GetExchangeFolder();
    const qint64 pid = link.GetEnginePid();
    ASSERT_NE(pid, 0);
    CEngineRecord finish{};
    finish.Format = int16_t(ENGINE_RECORD_FORMAT);
    EXPECT_TRUE(link.SendRecord(&finish, ENGINE_RECORD_FINISH));
    // The process is gone as soon as SendRecord returns.
    EXPECT_FALSE(IsProcessAlive(pid));
    // Had the process been ended by force, its socket and description would still lie here.
    EXPECT_EQ(QDir(runtime).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
    EXPECT_FALSE(QFileInfo::exists(exchange));
    CloseThreadConnections();
}

// Two links run at the same time, each with its own private exchange folder under the temporary
// folder, and each engine gets its folder.
TEST(EngineLink, EachRunHasAPrivateExchangeFolderOfItsOwnHandedToItsEngine) {
    QTemporaryDir out;
    CEngineLink first, second;
    ASSERT_TRUE(first.StartEngine(4, "", "", "", "", "", "", out.path() + "/A", "", "", "", 0, "", 0, 0));
    ASSERT_TRUE(second.StartEngine(4, "", "", "", "", "", "", out.path() + "/B", "", "", "", 0, "", 0, 0));
    const QString folder = first.GetExchangeFolder();
    EXPECT_NE(folder, second.GetExchangeFolder());
    for (const QString& made : {folder, second.GetExchangeFolder()}) {
        QString error;
        EXPECT_TRUE(IsPrivateExchangeFolder(made, &error)) << error.toStdString();
        EXPECT_TRUE(made.startsWith(QDir::tempPath() + "/pavrel-")) << made.toStdString();
    }
    // The engine takes the folder from its environment: its command line is still the title alone.
    QFile environment(QString("/proc/%1/environ").arg(first.GetEnginePid()));
    ASSERT_TRUE(environment.open(QIODevice::ReadOnly));
    EXPECT_TRUE(environment.readAll().split('\0').contains(QByteArray(EXCHANGE_FOLDER_ENV) + '=' +
                                                           QFile::encodeName(folder)));
    QFile commandLine(QString("/proc/%1/cmdline").arg(first.GetEnginePid()));
    ASSERT_TRUE(commandLine.open(QIODevice::ReadOnly));
    // Entry 1 of the NUL-separated command line is the first argument after the program, and it
    // must be the title.
    EXPECT_EQ(commandLine.readAll().split('\0').value(1), first.GetWindowTitle().toUtf8());
    first.StopEngine();
    second.StopEngine();
    // StopEngine removes the link's exchange folder.
    EXPECT_FALSE(QFileInfo::exists(folder));
    CloseThreadConnections();
}

// TMPDIR points at a file, so the exchange folder cannot be created. StartEngine fails with an
// error naming the attempted path and the system's "Not a directory", and neither an engine nor
// the mailbox folder is created.
TEST(EngineLink, ARunWithoutItsExchangeFolderDoesNotStart) {
    // The temporary folder is a file: no folder can be made in it.
    QTemporaryDir dir;
    QFile notAFolder(dir.path() + "/tmp");
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(notAFolder.fileName()));
    CEngineLink link;
    const bool started =
        link.StartEngine(4, "", "", "", "", "", "", dir.path() + "/Box", "", "", "", 0, "", 0, 0);
    // TMPDIR is restored right after the start, before the checks, so a failing EXPECT does not
    // leave it changed.
    qputenv("TMPDIR", oldTemp);
    EXPECT_FALSE(started);
    EXPECT_TRUE(link.GetErrorText().contains(notAFolder.fileName() + "/pavrel-"))
        << link.GetErrorText().toStdString();
    EXPECT_TRUE(link.GetErrorText().contains("Not a directory")) << link.GetErrorText().toStdString();
    EXPECT_EQ(link.GetEnginePid(), 0) << "no engine is started for a run that cannot start";
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/Box"));
}

// The engine checks a folder handed to it through the environment. A folder with mode 0705, a
// symbolic link and a missing path each make it exit with code 1, print the folder and the reason
// to stderr, and open no window.
TEST(EngineLink, TheEngineRefusesAHandedExchangeFolderThatIsNotPrivate) {
    QTemporaryDir dir;
    const QString open = dir.path() + "/open";
    const QString linked = dir.path() + "/linked";
    QDir().mkpath(open);
    // Owner read, write and execute give 7; other read and execute give 5; group has nothing.
    // Together that is mode 0705.
    QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                    QFile::ExeOther);
    QDir().mkpath(dir.path() + "/private");
    QFile::setPermissions(dir.path() + "/private", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The link points at a folder with mode 0700 and is still refused, because the link itself is
    // not a folder.
    ASSERT_TRUE(QFile::link(dir.path() + "/private", linked));
    const struct {
        QString folder;
        QString reason;
    } cases[] = {
        {open, "its mode is 0705, not 0700"},
        {linked, "it is not a folder"},
        {dir.path() + "/missing", "No such file or directory"},
    };
    // Each case starts a fresh engine with a new title and the variable added to a copy of this
    // process's environment.
    for (const auto& c : cases) {
        QProcess engine;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(EXCHANGE_FOLDER_ENV, c.folder);
        engine.setProcessEnvironment(env);
        const QString title = ENGINE_TITLE_PREFIX + NewGuidText();
        engine.start(EnginePath(), {title});
        ASSERT_TRUE(engine.waitForFinished(10000)) << c.folder.toStdString();
        EXPECT_EQ(engine.exitCode(), 1) << c.folder.toStdString();
        const QString err = QString::fromUtf8(engine.readAllStandardError());
        EXPECT_TRUE(err.contains(c.folder) && err.contains(c.reason)) << err.toStdString();
        EXPECT_TRUE(FindWindow(QString(), title).isNull());
    }
}
