/*
 * Helpers the wizard's dialogs share: a warning box with no caption, and push buttons that are not
 * auto-default.
 */
#include "DialogSupport.h"

#include "OsMessageBox.h"

#include <QPushButton>
#include <QString>

void ShowWarning(const QString& text) {
    OsMessageBox(text, QString(), MB_OK | MB_ICONEXCLAMATION);
}

QPushButton* NewPlainButton(const QString& text) {
    auto* button = new QPushButton(text);
    button->setAutoDefault(false);
    return button;
}
