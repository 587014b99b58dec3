#pragma once
// Fixtures for the body export, the exchange files and the item migrators: a reader on a fresh Notes
// installation with one open database, the exchange folder as the test sees it, and an engine
// window inside the test process that keeps every record it receives together with the exchange
// files as they lay in the folder at that moment (before any engine could consume them).
#include "../notesreader/ReaderFixture.h"
#include "EngineDlg.h"
#include "EngineLink.h"
#include "EngineRecords.h"
#include "OsPaths.h"
#include "OsWindow.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

inline QString ExchangeFolder() {
    return GetPrivateTempFolder();
}

// Regular files of the exchange folder (by default the one a reader without a run's link uses), by
// name, with their bytes.
inline std::map<QString, QByteArray> ExchangeFiles(const QString& exchangeFolder = ExchangeFolder()) {
    std::map<QString, QByteArray> files;
    const QDir folder(exchangeFolder);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files[name] = file.readAll();
    }
    return files;
}

inline void ClearExchangeFolder() {
    QDir folder(ExchangeFolder());
    for (const QString& name :
         folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        QFile::remove(folder.filePath(name)) || QDir(folder.filePath(name)).removeRecursively();
}

inline QByteArray Utf16Bytes(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// While it lives, no file of this process can grow beyond `bytes`: a write past it fails as on a
// full disk (the signal such a write raises is ignored, so the write reports the error instead).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

struct CapturedItem {
    quint64 type = 0;
    QByteArray bytes;
    std::map<QString, QByteArray> files; // the exchange folder while the record was handled

    // The bytes seen as `Record`; a shorter record leaves the rest cleared (every item record begins
    // with the header and the three body paths).
    template <typename Record> std::unique_ptr<Record> As() const {
        auto record = std::make_unique<Record>();
        std::memcpy(static_cast<void*>(record.get()), bytes.constData(),
                    std::min(size_t(bytes.size()), sizeof(Record)));
        return record;
    }
    QByteArray File(const QString& name) const {
        const auto found = files.find(name);
        return found == files.end() ? QByteArray() : found->second;
    }
    bool HasFile(const QString& name) const { return files.count(name) != 0; }
};

// A window of this process under the engine link's title. The link is pointed at it by a start that
// finds no engine file (the title is chosen before the file is looked for).
class CaptureEngine {
public:
    bool Attach(CEngineLink* link) {
        const QString exeFolder = GetExeFolder();
        SetExeFolderOverride(m_noEngine.path());
        link->StartEngine(4, "", "", "", "", "", "", "", "", "", "", 0, "", 0, 0);
        SetExeFolderOverride(exeFolder);
        if (!m_window.Create(ENGINE_WINDOW_CLASS, link->GetWindowTitle()))
            return false;
        m_window.SetHandler([this](const OsMessage& message) {
            items.push_back({message.dwData, message.data, ExchangeFiles()});
            return onItem ? onItem(items.back()) : answer;
        });
        return true;
    }
    void Detach() { m_window.Destroy(); }

    std::vector<CapturedItem> items;
    qint32 answer = 1;
    // When set, decides the reply to each record instead of `answer` (runs on the test's thread).
    std::function<qint32(const CapturedItem&)> onItem;

private:
    QTemporaryDir m_noEngine;
    COsWindow m_window;
};

// Runs the sends of `work` on a thread of their own while this thread answers as the engine.
inline void Migrate(const std::function<void()>& work) {
    RunOffThread([&] {
        work();
        CloseThreadConnections();
    });
}

class ExportTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        ClearExchangeFolder();
        m_db = NewDatabase("export.nsf");
    }
    void TearDown() override {
        ClearExchangeFolder();
        ReaderTest::TearDown();
    }

    // A saved document with the given text items.
    LNDocument NewSaved(const std::vector<std::pair<QString, QStringList>>& texts = {}) {
        LNDocument doc = NewDocument(m_db);
        for (const auto& text : texts)
            SetText(doc, text.first, text.second);
        doc.Save();
        return doc;
    }

    LNDatabase m_db;
};
