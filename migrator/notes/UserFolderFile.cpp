#include "UserFolderFile.h"

#include "OsPaths.h"
#include "ProfileKeys.h"

#include <QFile>
#include <QSaveFile>

#include <climits>

namespace {
// One line without its line end; false at the end of the file.
bool ReadLine(QFile& file, QString* line) {
    if (file.atEnd())
        return false;
    QByteArray bytes = file.readLine();
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    *line = QString::fromLocal8Bit(bytes);
    return true;
}

// The decimal number at the start of the text, as the C library reads it, held within int.
int LeadingNumber(const QString& text) {
    int i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    qint64 value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = qMin<qint64>(value * 10 + (text[i].unicode() - '0'), qint64(INT_MAX));
    return negative ? -int(value) : int(value);
}

QByteArray Line(QString text) {
    text.replace('\r', ' ');
    text.replace('\n', ' ');
    return text.toLocal8Bit() + "\r\n";
}
} // namespace

QString UserFolderFilePath() {
    return GetExeFolder() + USER_FOLDER_FILE_NAME;
}

void ReadUserFolderFile(const QString& path, QStringList* notesNames, QStringList* groupWiseNames) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString line;
    if (!ReadLine(file, &line) || line.compare(USER_FOLDER_COUNT_LINE, Qt::CaseInsensitive) != 0)
        return;
    if (!ReadLine(file, &line))
        return;
    const int count = LeadingNumber(line);
    for (int i = 0; i < count && !file.atEnd(); ++i) {
        QString header, notesName, groupWiseName;
        if (ReadLine(file, &header) && ReadLine(file, &notesName) && ReadLine(file, &groupWiseName)) {
            notesNames->append(notesName);
            groupWiseNames->append(groupWiseName);
        }
    }
}

bool WriteUserFolderFile(const QString& path, const QStringList& notesNames,
                         const QStringList& groupWiseNames, QString* error) {
    const int count = int(qMin(notesNames.size(), groupWiseNames.size()));
    QByteArray content = Line(USER_FOLDER_COUNT_LINE) + Line(QString::number(count));
    for (int i = 0; i < count; ++i)
        content += Line(USER_FOLDER_ENTRY_LINE) + Line(notesNames.at(i)) + Line(groupWiseNames.at(i));
    // Written beside the file and put in its place at the end, so the old pairs stay whole when the
    // write fails half way, and a longer old file leaves nothing behind the new one. Where the folder
    // refuses the new file the file itself is written, emptied first.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
