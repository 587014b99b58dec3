// The SQLite helper both platform libraries use: a transaction that is not committed leaves
// nothing, and a borrowed statement is ready for its next use whatever happened to the last one.
#include "SqliteStatement.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {
struct Database {
    sqlite3* db = nullptr;
    Database() {
        sqlite3_open(":memory:", &db);
        sqlite3_exec(db, "CREATE TABLE t(v)", nullptr, nullptr, nullptr);
    }
    ~Database() { sqlite3_close_v2(db); }
    int64_t Count() {
        CSqliteStatement count = CSqliteStatement::Prepare(db, "SELECT COUNT(*) FROM t");
        return count.Next() ? count.Int(0) : -1;
    }
    void Insert(int64_t value) {
        CSqliteStatement::Prepare(db, "INSERT INTO t VALUES(?)").Bind(1, value).Run();
    }
};
} // namespace

TEST(SqliteHelper, ATransactionRollsBackUnlessCommitted) {
    Database d;
    {
        CSqliteTransaction dropped(d.db);
        ASSERT_TRUE(dropped.IsActive());
        d.Insert(1);
        // A second BEGIN inside the first fails, and is not taken for a transaction of its own.
        CSqliteTransaction nested(d.db, CSqliteTransaction::Immediate);
        EXPECT_FALSE(nested.IsActive());
        EXPECT_NE(nested.BeginResult(), SQLITE_OK);
    }
    EXPECT_EQ(d.Count(), 0);

    CSqliteTransaction committed(d.db, CSqliteTransaction::Immediate);
    d.Insert(2);
    EXPECT_EQ(committed.Commit(), SQLITE_OK);
    EXPECT_FALSE(committed.IsActive());
    committed.Rollback(); // nothing left to roll back
    CSqliteTransaction moved = std::move(committed);
    EXPECT_EQ(d.Count(), 1);
}

TEST(SqliteHelper, ABorrowedStatementIsResetAndUnboundAfterEachUse) {
    Database d;
    sqlite3_stmt* kept = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(d.db, "SELECT ?, ?", -1, &kept, nullptr), SQLITE_OK);
    {
        CSqliteStatement first(kept);
        first.Bind(1, QString("text")).BindBlob(2, QByteArray("\0b", 2));
        ASSERT_TRUE(first.Next());
        EXPECT_EQ(first.Text(0), "text");
        EXPECT_EQ(first.Blob(1), QByteArray("\0b", 2));
    } // left after its row, before its end
    {
        CSqliteStatement second(kept);
        second.Bind(1, QString(""));
        ASSERT_TRUE(second.Next()) << "stepped again from the start";
        EXPECT_FALSE(second.Text(0).isNull());
        EXPECT_TRUE(second.Text(0).isEmpty());
        EXPECT_TRUE(second.IsNull(1)) << "the last use's binding is gone";
        EXPECT_TRUE(second.Text(1).isNull());
    }
    sqlite3_finalize(kept);

    // A statement that does not compile is invalid and fails every use without harm.
    int code = SQLITE_OK;
    CSqliteStatement broken = CSqliteStatement::Prepare(d.db, "SELECT FROM", &code);
    EXPECT_FALSE(broken.IsValid());
    EXPECT_EQ(code, SQLITE_ERROR);
    EXPECT_FALSE(broken.Bind(1, int64_t(1)).Run());
    EXPECT_FALSE(broken.Next());
}
