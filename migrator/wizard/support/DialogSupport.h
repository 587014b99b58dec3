#pragma once
// Small pieces the wizard's dialogs share.
class QAbstractItemView;
class QDialog;
class QHeaderView;
class QLabel;
class QString;
class QWidget;

// A box with the exclamation icon, an OK button and no caption: how a dialog refuses an input.
void ShowWarning(const QString& text);

// The keys every dialog of the program answers alike; called once the dialog's controls exist.
// - Enter presses the focused push button; with the focus on anything else it presses the dialog's
//   default button (nothing in a dialog without one, and nothing when that button is disabled).
//   A control that uses Enter itself (a cell being edited, a server list) keeps it.
// - Escape does what the dialog's Cancel, or its close box, does: reject().
// - Lists and grids keep the arrow keys; Tab and Shift+Tab, with Ctrl as well, go on from them to the
//   next or previous control, also from a cell being edited, whose text is kept.
void UseDialogKeys(QDialog* dialog);

// Gives a control the accessible name a person reads for it: `visibleText` (a label, heading or
// caption shown with it) without its "&" marks and a closing colon. An editable combo box or a date
// picker passes the name on to its text field.
void NameControl(QWidget* control, const QString& visibleText);

// A text shown over several lines as a screen reader gets it as a name: on one line, each line break
// (with the blanks about it) one blank.
QString OneLineName(const QString& text);

// A label for `control` that names it for screen readers as well (NameControl).
QLabel* NewLabelFor(const QString& text, QWidget* control);

// Widens each column of `view` to what its heading needs (never narrower than it is) and keeps the
// view at least as wide as all its columns and a scroll bar, so no heading is cut at any size of its
// dialog. Called once the headings (and any sort mark) are set.
void FitColumnsToHeadings(QAbstractItemView* view, QHeaderView* header);
