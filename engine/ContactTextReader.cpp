/*
 * Reads a whole UTF-16 file into memory, then hands out its LF-ended lines from a position that
 * SetText resets.
 */
#include "ContactTextReader.h"

#include "ExchangeFileReader.h"

bool CContactTextReader::Open(const QString& path) {
    QString text;
    if (!ReadUtf16File(path, &text))
        return false;
    SetText(text);
    return true;
}

void CContactTextReader::SetText(const QString& text) {
    m_text = text;
    m_position = 0;
}

bool CContactTextReader::ReadLine(QString* line) {
    if (m_position >= m_text.size())
        return false;
    qsizetype end = m_text.indexOf(QLatin1Char('\n'), m_position);
    if (end < 0)
        end = m_text.size();
    *line = m_text.mid(m_position, end - m_position);
    // Steps past the LF; a text ending in LF yields no empty last line.
    m_position = end + 1;
    return true;
}
