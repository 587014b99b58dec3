/*
 * Gives each test its own Notes installation in a temporary directory, with the reader's session
 * started on it through a location override, and undoes both in TearDown. Helpers create
 * databases, documents, and text, date and rich-text items through the library's own creating
 * calls, so the reader sees documents as the library would store them. The fake tree, wait dialog
 * and list implement the reader's control interfaces and only record what they are asked to do.
 * Their optional callbacks let a test act in the middle of a reader call.
 */
#pragma once
// A Notes installation per test, a reader whose session is initialized on it, and helpers that build
// documents through the library's own creating calls. Fakes of the controls record what the reader
// does to them.
#include "LotusNotesReader.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

// Lets gtest print QString values in failure messages as quoted UTF-8 instead of raw bytes.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// Converts through UTF-8, so non-ASCII names and values reach the library unchanged.
inline LNString L(const QString& text) {
    return LNString(text.toUtf8());
}

// Nodes are kept in insertion order. The returned token is the index plus one, and every other
// call maps it back with at(), so an unknown token throws instead of touching memory.
struct FakeTree : IFolderTreeCtrl {
    struct Node {
        QString path;
        int image = -1;
        quintptr data = 0;
        bool expanded = false;
        // Set to 1 or 0 by SetCheck. The -1 shows the reader never set it.
        int checked = -1; // -1: never set
    };
    // Set to false to make the reader see a control that has no window.
    bool window = true;
    std::vector<Node> nodes;
    bool HasWindow() const override { return window; }
    FolderTreeNode InsertFolderPath(const QString& path, int image, quintptr itemData) override {
        nodes.push_back({path, image, itemData});
        return nodes.size(); // 1-based token
    }
    void SetItemData(FolderTreeNode node, quintptr itemData) override { nodes.at(node - 1).data = itemData; }
    void Expand(FolderTreeNode node) override { nodes.at(node - 1).expanded = true; }
    void SetCheck(FolderTreeNode node, bool checked) override {
        nodes.at(node - 1).checked = checked ? 1 : 0;
    }
};

// Records each progress position and each status line, formatted as the real dialog would.
// onStatus runs after the line is stored, so a test can react to it, for example by raising the
// cancel flag.
struct FakeWait : IDlgPleaseWait {
    bool window = true;
    std::vector<int> positions;
    QStringList statuses;
    std::function<void()> onStatus;
    bool HasWindow() const override { return window; }
    void SetProgressPos(int position) override { positions.push_back(position); }
    void UpdateScanStatus(int folders, int items, const QString& lastFolder) override {
        statuses.append(FormatScanStatus(folders, items, lastFolder));
        if (onStatus)
            onStatus();
    }
};

// AddItemRow starts a row with its first cell and image. The reader must add a row before
// SetLastRowText or SetLastRowData, which change only the newest row. onRow runs after the push,
// so rows.size() already counts the new row.
struct FakeList : IItemListWnd {
    struct Row {
        QString cells[5];
        int image = -1;
        quint32 noteId = 0;
    };
    std::vector<Row> rows;
    std::function<void()> onRow;
    void AddItemRow(const QString& text, int image) override {
        Row row;
        row.cells[0] = text;
        row.image = image;
        rows.push_back(row);
        if (onRow)
            onRow();
    }
    // column must be 0 to 4, the five cells of a row.
    void SetLastRowText(int column, const QString& text) override { rows.back().cells[column] = text; }
    void SetLastRowData(quint32 noteId) override { rows.back().noteId = noteId; }
};

// Each test gets a fresh installation and session. A failure to start the session is reported with
// the reader's error text.
class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_EQ(NotesInstallation::Create(m_dir.filePath("notes"), &m_installation), LNNOERROR);
        NotesInstallation::SetLocationOverride(m_dir.filePath("notes"));
        ASSERT_TRUE(m_reader.InitSession()) << m_reader.GetErrorText().toStdString();
    }
    void TearDown() override {
        m_reader.CloseSession();
        NotesInstallation::SetLocationOverride(QString());
        // Resets the library's rich-text text limit to 0 after every test, so a test that changes
        // it does not affect the next.
        LNSetRichTextTextLimit(0);
    }

    // A new local database, open for writing.
    LNDatabase NewDatabase(const QString& name) {
        LNDatabase db;
        m_reader.m_session.CreateDatabase(L(name), &db);
        return db;
    }
    static LNDocument NewDocument(LNDatabase& db) {
        LNDocument doc;
        db.CreateDocument(&doc);
        return doc;
    }
    // flags defaults to 0. Callers pass LNITEMFLAGS_NAMES for name items such as From or SendTo.
    static void SetText(LNDocument& doc, const QString& item, const QStringList& values, LNINT flags = 0) {
        LNText text;
        for (const QString& value : values)
            text.Append(L(value));
        doc.CreateItem(L(item), text, flags);
    }
    // SetDate takes month, day, year in that order. Without a time the value is midnight, which
    // shows as "12:00:00 AM".
    static LNDatetime Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
        LNDatetime value;
        value.SetDate(month, day, year);
        value.SetTime(hour, minute, second, 0);
        return value;
    }
    static void SetDates(LNDocument& doc, const QString& item, const std::vector<LNDatetime>& values) {
        LNDatetimes dates;
        for (const LNDatetime& value : values)
            dates.Append(value);
        doc.CreateItem(L(item), dates);
    }
    static void SetRichText(LNDocument& doc, const QString& item, const QString& text) {
        LNRichText richText;
        richText.Append(L(text));
        doc.CreateItem(L(item), richText);
    }
    // Reopens a saved document of a closed database for reading.
    LNDocument Reopen(const QString& database, LNNOTEID id) {
        LNDatabase db;
        m_reader.m_session.GetDatabase(L(database), &db);
        db.Open();
        LNDocument doc;
        db.GetDocument(id, &doc);
        doc.Open();
        return doc;
    }

    QTemporaryDir m_dir;
    NotesInstallation m_installation;
    CLotusNotesReader m_reader;
};
