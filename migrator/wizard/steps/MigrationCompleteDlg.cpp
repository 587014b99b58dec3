/*
 * Shows the end-of-run note on a white background, with one plain-text line and an OK button that
 * accepts the dialog. The `shortfall` text decides both the icon and whether a second, wrapped
 * label appears beneath the fixed text.
 */
#include "MigrationCompleteDlg.h"

#include "DialogSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

CMigrationCompleteDlg::CMigrationCompleteDlg(QWidget* parent, const QString& shortfall) : QDialog(parent) {
    setObjectName(QStringLiteral("MigrationCompleteDlg"));
    setWindowTitle(MIGRATION_COMPLETE_CAPTION);
    setModal(true);
    // The whole client area, the texts included, stands on white.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto* picture = new QLabel(this);
    // An empty shortfall gets the apply icon; anything that was left out gets the warning icon,
    // drawn at 32 by 32 pixels.
    picture->setPixmap(
        style()
            ->standardIcon(shortfall.isEmpty() ? QStyle::SP_DialogApplyButton : QStyle::SP_MessageBoxWarning)
            .pixmap(32, 32));
    auto* text = new QLabel(MIGRATION_COMPLETE_TEXT, this);
    text->setObjectName(QStringLiteral("MigrationCompleteText"));
    text->setTextFormat(Qt::PlainText);
    text->setAccessibleName(OneLineName(MIGRATION_COMPLETE_TEXT));
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(text);
    // The shortfall label exists only when there is something to report. Its text can be selected
    // by mouse or keyboard, so the user can copy it, including where the log is.
    if (!shortfall.isEmpty()) {
        auto* missing = new QLabel(shortfall, this);
        missing->setObjectName(QStringLiteral("MigrationShortfallText"));
        missing->setTextFormat(Qt::PlainText);
        missing->setWordWrap(true);
        missing->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        texts->addWidget(missing);
    }
    auto* row = new QHBoxLayout;
    // The icon stays at the top, and the text column takes all the spare width, so a long
    // shortfall wraps beside the icon.
    row->addWidget(picture, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(ok, 0, Qt::AlignRight);
    UseDialogKeys(this);
}
