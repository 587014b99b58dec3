/*
 * Builds the dialog that asks for one whole-day date range and checks it before accepting. The
 * constructor lays out two calendar pickers that start at today and connects Add to OnAdd. OnAdd
 * turns down a day in the future, a reversed range or a range already in the list the caller
 * passed, and stores the two days only when it accepts. GetRange then reads those stored days and
 * widens them to the start of the first day and the end of the last.
 */
#include "DlgDateRange.h"

#include "DialogSupport.h"

#include "OsClock.h"
#include "OsMessageBox.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QDateEdit* NewPicker(const QDate& today) {
    auto* picker = new QDateEdit(today);
    picker->setCalendarPopup(true);
    // The display follows the user's short locale format, so the same day can read differently on
    // different systems; the checks use only the QDate value, never the text.
    picker->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    picker->setAlignment(Qt::AlignRight);
    return picker;
}

QDate Today() {
    // Today is the local calendar day of the current UTC time, the same day the pickers start at
    // and the checks compare against.
    return CurrentDateTimeUtc().toLocalTime().date();
}
} // namespace

CDlgDateRange::CDlgDateRange(const QList<DateRange>* ranges, QWidget* parent)
    : QDialog(parent), m_pRanges(ranges) {
    setWindowTitle(DATE_RANGE_TITLE);
    const QDate today = Today();
    m_pickerFrom = NewPicker(today);
    m_pickerTo = NewPicker(today);
    m_buttonAdd = new QPushButton(QStringLiteral("Add"));
    m_buttonAdd->setDefault(true);
    m_buttonCancel = new QPushButton(QStringLiteral("Cancel"));

    auto* prompt = new QLabel(DATE_RANGE_PROMPT);
    prompt->setTextFormat(Qt::PlainText);
    auto* pickers = new QGridLayout;
    pickers->addWidget(NewLabelFor(QStringLiteral("From:"), m_pickerFrom), 0, 0);
    pickers->addWidget(m_pickerFrom, 0, 1);
    pickers->addWidget(NewLabelFor(QStringLiteral("To:"), m_pickerTo), 1, 0);
    pickers->addWidget(m_pickerTo, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_buttonAdd);
    buttons->addWidget(m_buttonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(pickers);
    layout->addLayout(buttons);

    connect(m_buttonAdd, &QPushButton::clicked, this, &CDlgDateRange::OnAdd);
    connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    UseDialogKeys(this);
}

void CDlgDateRange::OnAdd() {
    const QDate from = m_pickerFrom->date();
    const QDate to = m_pickerTo->date();
    const QDate today = Today();
    QString message;
    // The checks run in this order and only the first failing one is reported; for example, From
    // tomorrow and To yesterday reports the future From date, not the reversed order.
    if (from > today)
        message = DATE_RANGE_FROM_FUTURE;
    else if (to > today)
        message = DATE_RANGE_TO_FUTURE;
    else if (from > to)
        message = DATE_RANGE_REVERSED;
    else if (m_pRanges) {
        for (const DateRange& range : *m_pRanges)
            if (range.from.toLocalTime().date() == from && range.to.toLocalTime().date() == to) {
                message = DATE_RANGE_EXISTS;
                break;
            }
    }
    if (!message.isEmpty()) {
        OsMessageBox(message, QString(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_from = from;
    m_to = to;
    accept();
}

void CDlgDateRange::GetRange(QDateTime* from, QDateTime* to) const {
    *from = m_from.startOfDay();
    *to = m_to.endOfDay();
}
