#pragma once
// The text that a common RTF reader (unrtf, installed by scripts/install-deps.sh) finds in an RTF
// file: unrtf writes HTML, which QTextDocument turns into plain text. Paragraphs end with "\n".
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTextDocument>

inline QString RtfFileText(const QString& path, QString* error = nullptr) {
    QProcess unrtf;
    unrtf.start("unrtf", {"--html", path});
    if (!unrtf.waitForFinished(30000) || unrtf.exitStatus() != QProcess::NormalExit ||
        unrtf.exitCode() != 0) {
        if (error)
            *error = "unrtf failed: " + QString::fromLocal8Bit(unrtf.readAllStandardError());
        return QString();
    }
    QTextDocument document;
    document.setHtml(QString::fromUtf8(unrtf.readAllStandardOutput()));
    QString text = document.toPlainText();
    text.replace(QChar(0x2028), '\n').replace(QChar(0x2029), '\n').replace(QChar(0xA0), ' ');
    return text;
}

// The text's lines with their blanks (tabs, runs of spaces) simplified, so that how a reader renders
// a tab does not matter.
inline QStringList SimplifiedLines(const QString& text) {
    QStringList lines;
    for (const QString& line : text.trimmed().split('\n'))
        lines.append(line.simplified());
    return lines;
}
