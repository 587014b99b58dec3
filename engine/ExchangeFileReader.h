#pragma once
// Reading the exchange files the main program leaves in the private exchange folder: body files
// and the attachment list. Only regular files are read; the list and the attachment files it names
// are consumed (deleted) once read, and only files that lie directly in the exchange folder.
#include <QString>
#include <QStringList>

#include <vector>

struct AttachmentListEntry {
    QString path; // an accepted "<FP>" path: a regular file directly in the exchange folder
    QString name; // its "<DN>" name; empty when the list gave none
};

// The exchange folder with its trailing separator: the one the main program handed over in
// EXCHANGE_FOLDER_ENV, else GetPrivateTempFolder(); empty when it cannot be had or the handed one is
// not this user's private folder. Found and checked once per run, not for every file.
QString GetExchangeFolder();

// False, with the reason, when a folder was handed over that is not this user's with mode 0700:
// the engine then refuses to run.
bool CheckHandedExchangeFolder(QString* error);

// True when `path` names a regular file (no link, pipe or device) that lies directly in `folder`
// and can be read. One look-up of the path when it is spelled as the folder plus a name.
bool IsExchangeFile(const QString& path, const QString& folder);

// True when `path` names a readable regular file (links followed); one look-up.
bool IsReadableRegularFile(const QString& path);

// True when the attachment list is there to be read.
bool AttachmentListExists();

// Reads the attachment list, then cuts it to length 0 and deletes it. Fills the accepted paths in
// order, each with the "<DN>" name that follows it; `refused`, when given, receives the "<FP>" paths
// that were not accepted (never touched). False when there was no list to read.
bool ReadAttachmentList(std::vector<AttachmentListEntry>* entries, QStringList* refused = nullptr);

// Consumes the attachment list without attaching anything: the list and every accepted file are
// deleted. What a writer does when its item is dropped, and the contact writer always.
void DiscardAttachments();

// Deletes one accepted attachment file (never a link's target).
void DeleteAttachmentFile(const QString& path);

// Reads a body file in chunks of BODY_FILE_CHUNK_BYTES: each chunk's bytes as UTF-16LE characters,
// ending early at a NUL character. False when the file cannot be opened or is not a regular file.
bool ReadBodyFile(const QString& path, QString* text);

// Reads a whole UTF-16LE text file (regular files only).
bool ReadUtf16File(const QString& path, QString* text);

// Chooses the body file: RTF path first (the text is RTF), then the body path, then the plain-text
// path, the first that is not empty and names a readable regular file. False when none does.
bool ChooseBodyFile(const QString& bodyPath, const QString& rtfBodyPath, const QString& textBodyPath,
                    QString* chosen, bool* isRtf);
