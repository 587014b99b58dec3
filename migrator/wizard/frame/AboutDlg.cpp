/*
 * Builds the About box as a dialog with the logo on the left, the product text on the right and a
 * single OK button below.
 */
#include "AboutDlg.h"

#include "DialogSupport.h"
#include "MainFrame.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Pavrel Migrator"));
    auto* logo = new QLabel(this);
    logo->setPixmap(QPixmap(QStringLiteral(":/wizard/logo.png")));
    logo->setAccessibleName(APP_TITLE);
    auto* text = new QLabel(this);
    // Plain text, so the version string and line breaks show literally and nothing is read as
    // markup.
    text->setTextFormat(Qt::PlainText);
    text->setText(QStringLiteral("Pavrel Migrator, version %1\n\n"
                                 "Moves mail, calendar entries, tasks, journal entries and contacts\n"
                                 "from Notes databases into new GroupWise remote mailboxes.\n\n"
                                 "The user guide opens with Help (F1).")
                      .arg(QStringLiteral("1.0")));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // OK accepts the dialog, which ends the modal run its caller started.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(logo, 0, Qt::AlignTop);
    // Stretch 1 gives the text all spare width, while the logo keeps its size at the top.
    row->addWidget(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    UseDialogKeys(this);
}
