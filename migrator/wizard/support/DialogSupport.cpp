#include "DialogSupport.h"

#include "OsMessageBox.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QString>
#include <QStyle>

void ShowWarning(const QString& text) {
    OsMessageBox(text, QString(), MB_OK | MB_ICONEXCLAMATION);
}

QPushButton* NewPlainButton(const QString& text) {
    auto* button = new QPushButton(text);
    button->setAutoDefault(false);
    return button;
}

void NameControl(QWidget* control, const QString& visibleText) {
    QString name = visibleText;
    name.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    name = name.trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    control->setAccessibleName(name);
    // The text field inside an editable combo box or a date picker is what a screen reader lands on.
    for (QLineEdit* field : control->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
        field->setAccessibleName(name);
}

QString OneLineName(const QString& text) {
    return text.simplified();
}

QLabel* NewLabelFor(const QString& text, QWidget* control) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(control);
    NameControl(control, text);
    return label;
}

void FitColumnsToHeadings(QAbstractItemView* view, QHeaderView* header) {
    int width = 0;
    for (int section = 0; section < header->count(); ++section) {
        header->resizeSection(section, qMax(header->sectionSize(section), header->sectionSizeHint(section)));
        width += header->sectionSize(section);
    }
    width += 2 * view->frameWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    view->setMinimumWidth(qMax(view->minimumWidth(), width));
}
