#pragma once
// Small pieces the wizard's dialogs share.
class QPushButton;
class QString;

// A box with the exclamation icon, an OK button and no caption: how a dialog refuses an input.
void ShowWarning(const QString& text);

// A push button that Enter does not press for being the focused one (not an auto-default button).
QPushButton* NewPlainButton(const QString& text);
