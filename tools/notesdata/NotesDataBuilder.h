#pragma once
// Builds servers and databases of a Notes installation from a JSON description (format in README.md)
// through the Notes library's own creating calls.
#include "LNNotes.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

class CNotesDataBuilder {
public:
    // Builds `description` into the installation in `installFolder`, making the installation when
    // there is none. Files named by attachments are found relative to `baseFolder`. False with
    // ErrorText() naming the place in the description that failed; the databases are then built
    // whole or not at all: none that this call made is left behind, so the corrected description can
    // be built again.
    bool Build(const QJsonObject& description, const QString& installFolder, const QString& baseFolder);

    QString ErrorText() const { return m_error; }
    int DatabaseCount() const { return m_databases; }
    int DocumentCount() const { return m_documents; }

private:
    void BuildDatabase(LNNotesSession& session, const QJsonObject& database, const QString& where);
    void BuildDocument(LNDatabase& db, const QJsonObject& document, const QString& where,
                       const QMap<QString, LNViewFolder>& views);
    void SetItem(LNDocument& document, const QString& name, const QJsonValue& value, const QString& where);
    LNRichText RichText(const QJsonValue& value, const QString& where);
    [[noreturn]] void Fail(const QString& where, const QString& what);

    // The databases this Build made so far (path, server), to be removed when it fails.
    QList<QPair<QString, QString>> m_made;
    QString m_baseFolder;
    QString m_error;
    int m_databases = 0;
    int m_documents = 0;
};
