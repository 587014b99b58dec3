#pragma once
// Reads the contact text at the head of a contact's body file line by line. Lines end with LF (the
// CR before it stays on the line; the reader of the line strips it).
#include <QString>

class CContactTextReader {
public:
    // Opens the UTF-16LE file at `path` (a regular file); false when it cannot be read.
    bool Open(const QString& path);
    void SetText(const QString& text);
    // The next line without its LF; false at the end of the text.
    bool ReadLine(QString* line);

private:
    QString m_text;
    qsizetype m_position = 0;
};
