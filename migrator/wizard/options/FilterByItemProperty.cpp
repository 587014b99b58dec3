/*
 * Wizard page for the date filter: either a predefined period from a combo box or a list of the
 * user's own ranges. The table and the settings' range list change together: Add appends to both,
 * and Remove deletes the matching entry from both. Each row carries the exact QDateTime values of
 * its range. validatePage turns the radio choice into a mode in the shared settings, and
 * UpdateEnabling keeps enabled only the controls of the checked choice.
 */
#include "FilterByItemProperty.h"

#include "DialogSupport.h"
#include "DlgDateRange.h"

#include "OsMessageBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
enum Column { COLUMN_FROM = 0, COLUMN_TO = 1 };

// The cell shows the local short date and can be selected but not edited.
QTableWidgetItem* NewCell(const QDateTime& value) {
    auto* cell = new QTableWidgetItem(QLocale().toString(value.toLocalTime().date(), QLocale::ShortFormat));
    cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // The row keeps the exact value of its range: Remove finds the range by it, never by the shown
    // text, which a short date format can make ambiguous.
    cell->setData(Qt::UserRole, value);
    return cell;
}
} // namespace

CFilterByItemProperty::CFilterByItemProperty(DateFilterSettings* settings) : m_pSettings(settings) {
    m_radioPredefined = new QRadioButton(DATE_FILTER_PREDEFINED);
    m_radioUserDefined = new QRadioButton(DATE_FILTER_USER_DEFINED);
    m_comboPeriod = new QComboBox;
    // The combo entries follow DATE_PERIODS in order, so a combo index is also an index into that
    // table, which validatePage stores as periodIndex.
    for (const DatePeriod& period : DATE_PERIODS)
        m_comboPeriod->addItem(QString::fromLatin1(period.text));
    m_comboPeriod->setCurrentIndex(0);
    NameControl(m_comboPeriod, DATE_FILTER_PREDEFINED);

    m_listRanges = new QTableWidget(0, 2);
    m_listRanges->setHorizontalHeaderLabels({QStringLiteral("From "), QStringLiteral("To")});
    m_listRanges->setColumnWidth(COLUMN_FROM, 250);
    m_listRanges->setColumnWidth(COLUMN_TO, 120);
    m_listRanges->verticalHeader()->hide();
    m_listRanges->setShowGrid(true);
    m_listRanges->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listRanges->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listRanges->setEditTriggers(QAbstractItemView::NoEditTriggers);
    NameControl(m_listRanges, DATE_FILTER_GROUP);
    FitColumnsToHeadings(m_listRanges, m_listRanges->horizontalHeader());

    m_buttonAddRange = new QPushButton(DATE_FILTER_ADD_RANGE);
    m_buttonRemove = new QPushButton(DATE_FILTER_REMOVE);

    auto* group = new QGroupBox(DATE_FILTER_GROUP);
    auto* grid = new QGridLayout(group);
    grid->addWidget(m_radioPredefined, 0, 0);
    grid->addWidget(m_comboPeriod, 0, 1, 1, 2);
    grid->addWidget(m_radioUserDefined, 1, 0);
    grid->addWidget(m_listRanges, 2, 0, 1, 3);
    grid->addWidget(m_buttonAddRange, 3, 1);
    grid->addWidget(m_buttonRemove, 3, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);

    // Checking the button before UpdateEnabling and before connecting sets the starting state
    // without relying on the toggled signal.
    m_radioPredefined->setChecked(true);
    UpdateEnabling();
    // Only the predefined button is connected: both buttons sit in the same group box and exclude
    // each other, so checking either one toggles this one too.
    connect(m_radioPredefined, &QRadioButton::toggled, this, &CFilterByItemProperty::UpdateEnabling);
    connect(m_buttonAddRange, &QPushButton::clicked, this, &CFilterByItemProperty::OnAddNewRange);
    connect(m_buttonRemove, &QPushButton::clicked, this, &CFilterByItemProperty::OnRemove);
}

void CFilterByItemProperty::UpdateEnabling() {
    const bool predefined = m_radioPredefined->isChecked();
    m_comboPeriod->setEnabled(predefined);
    m_listRanges->setEnabled(!predefined);
    m_buttonAddRange->setEnabled(!predefined);
    m_buttonRemove->setEnabled(!predefined);
}

void CFilterByItemProperty::OnAddNewRange() {
    // The dialog gets the current range list so it can turn down a duplicate; the days it accepts
    // come back as the local start and end of day.
    CDlgDateRange dialog(&m_pSettings->ranges, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    DateRange range;
    dialog.GetRange(&range.from, &range.to);
    const int row = m_listRanges->rowCount();
    m_listRanges->insertRow(row);
    m_listRanges->setItem(row, COLUMN_FROM, NewCell(range.from));
    m_listRanges->setItem(row, COLUMN_TO, NewCell(range.to));
    // The row and the list entry are added together with the same values, which is what lets
    // OnRemove find the entry from the row's stored data.
    m_pSettings->ranges.append(range);
}

void CFilterByItemProperty::OnRemove() {
    const QList<QTableWidgetItem*> selected = m_listRanges->selectedItems();
    if (selected.isEmpty()) {
        OsMessageBox(DATE_FILTER_NO_ROW_MESSAGE, QString(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Single selection of whole rows means every selected cell lies in one row, so the first cell
    // gives that row.
    const int row = selected.first()->row();
    const QDateTime from = m_listRanges->item(row, COLUMN_FROM)->data(Qt::UserRole).toDateTime();
    const QDateTime to = m_listRanges->item(row, COLUMN_TO)->data(Qt::UserRole).toDateTime();
    QList<DateRange>& ranges = m_pSettings->ranges;
    // The dialog turns down duplicates, so at most one entry matches; the loop removes the first
    // match and stops.
    for (qsizetype i = 0; i < ranges.size(); ++i)
        if (ranges[i].from == from && ranges[i].to == to) {
            ranges.removeAt(i);
            break;
        }
    m_listRanges->removeRow(row);
}

bool CFilterByItemProperty::validatePage() {
    const QString text = m_comboPeriod->currentText();
    // With the user-defined choice, an empty list keeps the wizard on this page and shows a
    // message; otherwise the mode becomes ranges.
    if (!m_radioPredefined->isChecked()) {
        if (m_pSettings->ranges.isEmpty()) {
            OsMessageBox(DATE_FILTER_NO_RANGE_MESSAGE, QString(), MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        m_pSettings->mode = DATE_FILTER_RANGES;
    } else if (text.compare(QString::fromLatin1(DATE_PERIODS[0].text), Qt::CaseInsensitive) == 0) {
        m_pSettings->mode = DATE_FILTER_NONE;
    } else {
        m_pSettings->mode = DATE_FILTER_PERIOD;
        m_pSettings->periodIndex = m_comboPeriod->currentIndex();
    }
    return true;
}
