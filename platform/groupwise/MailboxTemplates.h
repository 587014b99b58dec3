#pragma once
// The seven data files of an empty remote mailbox. The engine writes them byte for byte into every
// mailbox it makes, and a remote-mailbox login checks that they are exactly these, so both sides
// take them from here.
//
// Their content is our own: each file begins with a text line naming it as an empty mailbox file of
// this system, its relative path and its size, and is padded with zero bytes to its size. The store
// that holds what is written into the mailbox is a separate file (see the session's login).
#include <QByteArray>
#include <QString>

#include <vector>

struct MailboxTemplateFile {
    QString relativePath; // "/"-separated, relative to the mailbox folder
    int size;
};

// The files in the order they are written.
const std::vector<MailboxTemplateFile>& MailboxTemplateFiles();

// The exact bytes of one template file.
QByteArray MailboxTemplateContent(const MailboxTemplateFile& file);

// The 19 directories of a remote mailbox, relative and "/"-separated, in the order they are made.
const std::vector<QString>& MailboxDirectories();
