#pragma once
// The one reader and the one writer of "UserFolder.txt", the user's folder pairs (a Notes folder name
// and the GroupWise folder it goes to). The folder mapper reads it when it maps; the advanced settings
// read and write it. Lines end in CR LF; names are 8-bit text of the system's character set.
//
//   User Folder Count :
//   N
//   User Folder :          } N times
//   <Notes folder name>    }
//   <GroupWise folder>     }
#include <QString>
#include <QStringList>

// The file in the program's folder.
QString UserFolderFilePath();

// Appends the stored pairs to the two lists (they are not emptied first). A missing file, or one whose
// first line is not the count line (compared without case), gives nothing. The count is the decimal
// number at the start of line 2 (blanks before it allowed, no number is 0); a pair whose three lines
// are not all there is left out. Reading stops at the end of the file whatever the count says, and
// nothing after the counted pairs is read.
void ReadUserFolderFile(const QString& path, QStringList* notesNames, QStringList* groupWiseNames);

// Replaces the file with the given pairs (the lists have the same length). A CR or LF inside a name
// is written as a blank, since it would end the line and shift every later pair. The new content goes
// into a new file beside the old one that then takes its place, so a write that fails half way leaves
// the old pairs whole. A folder that refuses new files (a read-only program folder whose
// "UserFolder.txt" may be written) gets the file written in place instead. False, with the reason in
// *error, when it could not be written.
bool WriteUserFolderFile(const QString& path, const QStringList& notesNames,
                         const QStringList& groupWiseNames, QString* error);
