#pragma once
// Every message box of both programs goes through OsMessageBox, so tests can answer them.
#include <QString>
#include <functional>

// Button sets and icons, with the Win32 values so the flags read as the system's own.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

using MessageBoxHandler = std::function<int(const QString& text, const QString& caption, unsigned flags)>;

// Shows a box and returns the button pressed. Callable from any thread: a worker's box runs on the
// user-interface thread while the worker waits. Without a user interface (no QApplication) the box
// is written to standard error and answered with its first button.
int OsMessageBox(const QString& text, const QString& caption = QString(), unsigned flags = MB_OK);

// Replaces the handler (tests answer boxes this way); returns the previous one. Empty restores the
// default.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// For a program that runs without a display (the engine, on Qt's offscreen platform): a box that
// nobody could see or answer would hold the program for good. With `unseen` set, the default handler
// shows no box: it writes the text to standard error and answers with the first button, the box's
// default, as it does without a user interface. A log named by PAVREL_MESSAGEBOX_LOG (below) still
// takes every box first.
void SetMessageBoxesUnseen(bool unseen);

// For a program started by a test: when PAVREL_MESSAGEBOX_LOG names a file, every box is appended to
// it as one line "caption|text" and answered with the number in PAVREL_MESSAGEBOX_REPLY (else the
// first button), without showing anything.
