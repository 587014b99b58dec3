// Starting the engine with a path or command line longer than its settings field: refused before any
// engine runs, never sent cut short (a cut mailbox path would put the mailbox somewhere else).
#include "EngineLink.h"
#include "OsPaths.h"
#include "OsWindow.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// A path inside `folder` of exactly `length` characters.
QString PathOfLength(const QString& folder, int length) {
    const QString start = folder + "/";
    return start + QString(length - start.size(), 'm');
}
} // namespace

TEST(EngineSettingsFields, AValueThatDoesNotFitItsFieldIsRefusedBeforeTheEngineStarts) {
    QTemporaryDir destination;
    ASSERT_TRUE(destination.isValid());
    const QString fits = PathOfLength(destination.path(), 259);
    const QString tooLong = PathOfLength(destination.path(), 260);
    struct Case {
        const char* field;
        QString mailbox, caching, commandLine, share;
    };
    const Case cases[] = {
        {"mailbox path", tooLong, "", "", ""},
        {"caching mailbox path", fits, PathOfLength(destination.path(), 260), "", ""},
        {"client command line", fits, "", QString(2000, 'c'), ""},
        {"network share path", fits, "", "", "//server/" + QString(391, 's')},
    };
    for (const Case& c : cases) {
        CEngineLink link;
        EXPECT_FALSE(link.StartEngine(4, "", "", "", "", c.commandLine, c.caching, c.mailbox, "", "", c.share,
                                      0, "", 0, 0))
            << c.field;
        EXPECT_TRUE(link.GetErrorText().contains(c.field)) << link.GetErrorText().toStdString();
        EXPECT_TRUE(link.GetErrorText().contains("at most")) << link.GetErrorText().toStdString();
        EXPECT_TRUE(link.WasStartRefused()) << c.field;
        EXPECT_TRUE(FindWindow(QString(), link.GetWindowTitle()).isNull()) << "no engine was started";
        EXPECT_TRUE(QDir(destination.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            << c.field << ": nothing was made at a cut path";
    }

    // The longest values that fit go through whole.
    CEngineLink link;
    ASSERT_TRUE(link.StartEngine(4, "", "", "", "", QString(1999, 'c'), "", fits, "", "", "", 0, "", 0, 0))
        << link.GetErrorText().toStdString();
    link.StopEngine();
    CloseThreadConnections();
    EXPECT_EQ(QDir(destination.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(fits).fileName()});
}

// A mailbox path with a double quote is one the engine refuses; the link says so itself, so the run
// names that cause instead of a failed login.
TEST(EngineSettingsFields, AMailboxPathWithADoubleQuoteIsRefusedWithItsCause) {
    QTemporaryDir destination;
    ASSERT_TRUE(destination.isValid());
    const QString quoted = destination.path() + "/Box\" x";
    struct Case {
        const char* field;
        QString mailbox, caching;
    };
    const Case cases[] = {
        {"mailbox path", quoted, ""},
        {"caching mailbox path", destination.path() + "/Box", quoted},
    };
    for (const Case& c : cases) {
        CEngineLink link;
        EXPECT_FALSE(link.StartEngine(4, "", "", "", "", "", c.caching, c.mailbox, "", "", "", 0, "", 0, 0))
            << c.field;
        EXPECT_TRUE(link.WasStartRefused()) << c.field;
        EXPECT_EQ(link.GetErrorText(), ENGINE_ERROR_QUOTE_IN_PATH.arg(quoted)) << c.field;
        EXPECT_TRUE(FindWindow(QString(), link.GetWindowTitle()).isNull()) << "no engine was started";
        EXPECT_TRUE(QDir(destination.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            << c.field;
    }

    // A start that fails for another reason (here there is no engine file) is no refusal.
    const QString programFolder = GetExeFolder();
    SetExeFolderOverride(destination.path() + "/no-engine/");
    CEngineLink link;
    EXPECT_FALSE(
        link.StartEngine(4, "", "", "", "", "", "", destination.path() + "/Box", "", "", "", 0, "", 0, 0));
    SetExeFolderOverride(programFolder);
    EXPECT_EQ(link.GetErrorText(), ENGINE_ERROR_NO_FILE);
    EXPECT_FALSE(link.WasStartRefused());
}
