#pragma once
// Fixtures for the tests of the engine's writing: exchange files written as the main program writes
// them, records as bytes, and an engine dialog run inside the test process.
#include "EngineDlg.h"
#include "EngineRecords.h"
#include "ExchangeFiles.h"
#include "OsPaths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

// The exchange folder of the engine a test started through a link (the test sets it from the link),
// empty for an engine dialog run inside this process.
inline QString& LinkedExchangeFolder() {
    static QString folder;
    return folder;
}

// Where the test writes exchange files: the started engine's folder, else the one an engine dialog
// inside this process reads.
inline QString ExchangeFolder() {
    return LinkedExchangeFolder().isEmpty() ? GetPrivateTempFolder() : LinkedExchangeFolder();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(bytes);
}

// UTF-16LE without a byte-order mark, as body files are written.
inline QByteArray Utf16Bytes(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

inline QString WriteBodyFile(const QString& name, const QString& text) {
    const QString path = ExchangeFolder() + name;
    WriteBytes(path, Utf16Bytes(text));
    return path;
}

// The attachment list: the given lines, each ended by CR LF, 8-bit (UTF-8) text.
inline void WriteAttachmentList(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    WriteBytes(ExchangeFolder() + ATTACHMENT_LIST_FILE, bytes);
}

// Detaches one attachment as the main program does: the file in the exchange folder and its three
// list lines.
inline QStringList DetachFile(const QString& name, const QByteArray& content) {
    const QString path = ExchangeFolder() + name;
    WriteBytes(path, content);
    return {ATTACHMENT_TAG_PATH + path, ATTACHMENT_TAG_NAME + name, ATTACHMENT_TAG_TYPE};
}

inline QStringList ExchangeFolderEntries() {
    return QDir(ExchangeFolder())
        .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

template <typename Record> QByteArray RecordBytes(const Record& record) {
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof record);
}

template <typename Record> std::unique_ptr<Record> NewItemRecord() {
    auto record = std::make_unique<Record>();
    record->Header.Size = int32_t(sizeof(Record));
    return record;
}

// The engine's control dialog inside this process: records go straight to its dispatcher.
struct InProcessEngine {
    CEngineDlg dialog;

    qint32 Settings(const CEngineSettingsRecord& settings) {
        return dialog.DispatchRecord(ENGINE_RECORD_SETTINGS, RecordBytes(settings));
    }
    qint32 LoginRemote(const QString& basePath) {
        CEngineSettingsRecord settings;
        settings.Mode = 4;
        settings.RemoteMailboxPath.Set(basePath);
        return Settings(settings);
    }
    void Folder(const QString& path) {
        CEngineFolderRecord record;
        record.FolderPath.Set(path);
        dialog.DispatchRecord(ENGINE_RECORD_FOLDER, RecordBytes(record));
    }
    template <typename Record> void Item(uint32_t type, const Record& record) {
        dialog.DispatchRecord(type, RecordBytes(record));
    }
    QString Mailbox() const { return dialog.GetRemoteMailboxPath(); }
};
