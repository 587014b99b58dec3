// The item loop of one folder: kinds passed over by the mask, an item the engine refuses named while
// the folder goes on, the stop flag, and the progress the overall bar shows. The engine is a window of this
// process that keeps every record (see the export fixture).
#include "../notesexport/ExportFixture.h"
#include "ExchangeFileWriter.h"
#include "FolderMapper.h"
#include "MigrationOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {
struct Bar : IPercentProgressCtrl {
    bool HasWindow() const override { return true; }
    void SetPos(int position) override { positions.push_back(position); }
    void SetWindowText(const QString& text) override { texts.push_back(text); }
    std::vector<int> positions;
    std::vector<QString> texts;
};

// Subjects of the captured records, whatever their kind.
QStringList Subjects(const std::vector<CapturedItem>& items) {
    QStringList subjects;
    for (const CapturedItem& item : items) {
        switch (item.type) {
        case ENGINE_RECORD_MAIL:
            subjects << item.As<CEngineMailRecord>()->Subject.Get();
            break;
        case ENGINE_RECORD_NOTE:
            subjects << item.As<CEngineNoteRecord>()->Subject.Get();
            break;
        case ENGINE_RECORD_TASK:
            subjects << item.As<CEngineTaskRecord>()->Subject.Get();
            break;
        default:
            subjects << QString("type %1").arg(item.type);
        }
    }
    return subjects;
}
} // namespace

class MigrationLoop : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        ASSERT_TRUE(engine.Attach(&link));
        m_reader.SetEngineLink(&link);
        m_reader.m_pOverallProgress = &overall;
        m_reader.m_pItemProgress = &item;
        m_db.CreateFolder("Work", &folder);
        m_db.CreateFolder("Empty", &empty);
    }
    void TearDown() override {
        m_reader.SetEngineLink(nullptr);
        m_reader.m_pOverallProgress = nullptr;
        m_reader.m_pItemProgress = nullptr;
        engine.Detach();
        ExportTest::TearDown();
    }
    // A document in "Work": a mail, or a journal entry (it has a diary date).
    void Add(const QString& subject, bool journal = false) {
        std::vector<std::pair<QString, QStringList>> texts = {{"Subject", {subject}}};
        LNDocument doc = NewSaved(texts);
        if (journal) {
            LNDatetime date;
            date.SetDate(3, 5, 2024);
            LNDatetimes dates;
            dates.Append(date);
            doc.CreateItem("DiaryDate", dates);
            doc.Save();
        }
        folder.AppendDocument(doc);
    }
    bool Run(const QString& path, bool stopFirst = false) {
        m_db.Close();
        bool opened = false;
        QStringList paths;
        m_reader.m_bCancel = false;
        EXPECT_TRUE(m_reader.OpenDatabase("export.nsf", "", &paths, true)) << m_reader.GetErrorText();
        m_reader.m_bCancel = stopFirst;
        bool result = false;
        Migrate([&] {
            opened = true;
            result = m_reader.OpenAndMigrateFolder(path);
        });
        EXPECT_TRUE(opened);
        return result;
    }

    CEngineLink link;
    CaptureEngine engine;
    Bar overall;
    Bar item;
    LNViewFolder folder;
    LNViewFolder empty;
    MigrationOptions options;
};

TEST_F(MigrationLoop, AnEmptyFolderIsDoneAndLeavesTheOverallBarAlone) {
    EXPECT_TRUE(Run("Empty\\"));
    EXPECT_TRUE(engine.items.empty());
    EXPECT_TRUE(overall.texts.empty());
    EXPECT_TRUE(overall.positions.empty());
}

TEST_F(MigrationLoop, KindsOutsideTheMaskArePassedOver) {
    Add("first");
    Add("journal", true);
    Add("third");
    options.itemMask = ITEM_MASK_ALL & ~ITEM_MASK_JOURNAL;
    m_reader.SetMigrationOptions(&options);
    EXPECT_TRUE(Run("Work"));
    EXPECT_EQ(Subjects(engine.items), QStringList({"first", "third"}));
    ASSERT_FALSE(overall.texts.empty());
    EXPECT_EQ(overall.texts.back(), "Migrating Item 3 of 3 ...");
    EXPECT_EQ(overall.positions, (std::vector<int>{33, 66, 100}));
    EXPECT_EQ(item.positions.back(), 100);
}

TEST_F(MigrationLoop, WithoutOptionsEveryKindGoes) {
    Add("mail");
    Add("journal", true);
    m_reader.SetMigrationOptions(nullptr);
    EXPECT_TRUE(Run("Work\\"));
    EXPECT_EQ(Subjects(engine.items), QStringList({"mail", "journal"}));
}

TEST_F(MigrationLoop, AnItemTheEngineRefusesIsNamedAndTheFolderGoesOn) {
    for (int i = 1; i <= 5; ++i)
        Add(QString("item %1").arg(i));
    engine.onItem = [this](const CapturedItem&) { return engine.items.size() == 2 ? 0 : 1; };
    FolderAccount account;
    m_reader.m_pFolderAccount = &account;
    EXPECT_TRUE(Run("Work")) << "every record reached the engine";
    m_reader.m_pFolderAccount = nullptr;
    EXPECT_EQ(Subjects(engine.items), QStringList({"item 1", "item 2", "item 3", "item 4", "item 5"}));
    // Every entry is counted: the refused one named, the ones after it written.
    EXPECT_EQ(account.listed, 5);
    EXPECT_EQ(account.written, 4);
    ASSERT_EQ(account.notMigrated.size(), 1);
    EXPECT_EQ(account.notMigrated[0].entry, 2);
    EXPECT_EQ(account.notMigrated[0].subject, "item 2");
    EXPECT_EQ(account.notMigrated[0].reason, REASON_ENGINE_REFUSED) << "this engine wrote no report";
    EXPECT_EQ(account.notReached, 0);
    ASSERT_FALSE(overall.texts.empty());
    EXPECT_EQ(overall.texts.back(), "Migrating Item 5 of 5 ...");
    EXPECT_EQ(overall.positions.back(), 100);
}

TEST_F(MigrationLoop, TheStopFlagEndsTheLoopBeforeTheNextItem) {
    Add("one");
    Add("two");
    Add("three");
    // Raised while the first item is with the engine: the loop ends before the second, as done.
    engine.onItem = [this](const CapturedItem&) {
        m_reader.m_bCancel = true;
        return 1;
    };
    EXPECT_TRUE(Run("Work"));
    EXPECT_EQ(Subjects(engine.items), QStringList({"one"}));
    EXPECT_EQ(overall.texts.back(), "Migrating Item 1 of 3 ...");

    // Raised before the folder starts: nothing is done and the folder reports it.
    engine.items.clear();
    EXPECT_FALSE(Run("Work", true));
    EXPECT_TRUE(engine.items.empty());
    m_reader.m_bCancel = false;
}

TEST_F(MigrationLoop, FolderPathsAndFailures) {
    Add("only");
    EXPECT_TRUE(Run("Work\\"));
    EXPECT_TRUE(Run("Work"));
    EXPECT_EQ(engine.items.size(), 2u);

    EXPECT_FALSE(Run(""));
    EXPECT_TRUE(m_reader.GetErrorText().isEmpty());
    EXPECT_FALSE(Run("Missing\\"));
    EXPECT_EQ(engine.items.size(), 2u);
}

TEST_F(MigrationLoop, AfterTheEngineIsGoneNoFurtherFolderOrItemIsTried) {
    Add("one");
    Add("two");
    // The driver's folders: the first one finds the engine gone (after its look-ups); the next
    // folder and the end of the run do not look for it again.
    ASSERT_TRUE(Run("Empty"));
    engine.Detach();
    CFolderMapper mapper;
    mapper.m_pReader = &m_reader;
    mapper.m_pEngineLink = &link;
    bool first = true, second = true;
    qint64 afterFirstMs = 0;
    Migrate([&] {
        first = mapper.MigrateFolder("Work\\");
        QElapsedTimer timer;
        timer.start();
        second = mapper.MigrateFolder("Empty\\");
        mapper.NotifyMigrationFinished();
        afterFirstMs = timer.elapsed();
    });
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_TRUE(link.IsEngineGone());
    EXPECT_LT(afterFirstMs, 1000) << "each look-up for a gone engine costs three seconds";
}

// An engine that goes away after the first of three items ends the folder there, and the bar stays
// on the item the folder reached instead of claiming all three.
TEST_F(MigrationLoop, AFolderTheEngineLeavesMidwayKeepsTheBarOnTheItemItReached) {
    Add("one");
    Add("two");
    Add("three");
    engine.onItem = [this](const CapturedItem&) {
        // Gone once this reply is out: the next record finds no engine.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { engine.Detach(); }, Qt::QueuedConnection);
        return 1;
    };
    EXPECT_FALSE(Run("Work"));
    EXPECT_EQ(Subjects(engine.items), QStringList({"one"}));
    ASSERT_FALSE(overall.texts.empty());
    EXPECT_EQ(overall.texts.back(), "Migrating Item 2 of 3 ...");
    EXPECT_EQ(overall.positions.back(), 66);
}

TEST_F(MigrationLoop, WithoutAnExchangeFolderAFolderFailsAndNothingIsSent) {
    Add("one");
    // No run's folder, and no temporary folder to make one in.
    m_reader.m_strTempFolder.clear();
    const QByteArray temp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(QDir::tempPath() + "/no such folder"));
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", temp); });
    EXPECT_FALSE(Run("Work"));
    EXPECT_TRUE(engine.items.empty());
    EXPECT_TRUE(m_reader.GetErrorText().contains("exchange folder")) << m_reader.GetErrorText().toStdString();
}

TEST_F(MigrationLoop, APreviewKeepsItsWorkFileOutOfTheRunsExchangeFolder) {
    QTemporaryDir runFolder; // stands for the exchange folder of a run going on
    m_reader.m_strTempFolder = runFolder.path() + "/";
    LNDocument doc = NewDocument(m_db);
    SetRichText(doc, "Body", "previewed text");
    doc.Save();
    bool isRtf = false;
    QString rtf, plain;
    EXPECT_TRUE(m_reader.GetDocumentBody(doc, &isRtf, &rtf, &plain, true));
    EXPECT_TRUE(isRtf) << "the body was exported";
    EXPECT_TRUE(QDir(runFolder.path()).isEmpty()) << "the run's folder is the engine's to read";
    QFile workFile(m_reader.GetPreviewFolder() + RTF_WORK_FILE);
    ASSERT_TRUE(workFile.open(QIODevice::ReadOnly)) << "the work file lies in the reader's preview folder";
    EXPECT_TRUE(workFile.readAll().contains("previewed text"));
}

// A body file that cannot be made lets the item go without its body, and the account says so.
TEST_F(MigrationLoop, AnItemWhoseBodyFileCannotBeMadeGoesWithoutItAndIsNamed) {
    Add("blocked");
    // A folder where the mail's plain-text body file goes.
    const QString blocker = m_reader.ExchangeFolder() + ChooseMailBodyFile(0).fileName;
    ASSERT_TRUE(QDir().mkpath(blocker));
    FolderAccount account;
    m_reader.m_pFolderAccount = &account;
    EXPECT_TRUE(Run("Work"));
    m_reader.m_pFolderAccount = nullptr;
    QDir(blocker).removeRecursively();
    EXPECT_EQ(Subjects(engine.items), QStringList{"blocked"});
    EXPECT_EQ(account.written, 1);
    ASSERT_EQ(account.incomplete.size(), 1);
    EXPECT_EQ(account.incomplete[0].subject, "blocked");
    EXPECT_TRUE(account.incomplete[0].reason.startsWith("its body file ")) << account.incomplete[0].reason;
    EXPECT_TRUE(account.incomplete[0].reason.contains("could not be created"))
        << account.incomplete[0].reason;
    EXPECT_FALSE(account.IsWhole());
}
