#pragma once
// Asks for one date range of the date filter. The range covers whole days: it is kept from the start
// of its first day to the end of its last day, and every check compares days, so the time of day at
// which the user picks never decides anything.
#include "MigrationOptions.h"

#include <QDialog>
#include <QString>

class QDateEdit;
class QPushButton;

inline const QString DATE_RANGE_TITLE = QStringLiteral("Select date range");
inline const QString DATE_RANGE_PROMPT = QStringLiteral(
    "Select the range for which you wish to perform Lotus Notes to \n\rNovell GroupWise migration.");
inline const QString DATE_RANGE_FROM_FUTURE = QStringLiteral("From date is greater than the current date.");
inline const QString DATE_RANGE_TO_FUTURE = QStringLiteral("To date is greater than current date.");
inline const QString DATE_RANGE_REVERSED = QStringLiteral("From date should be smaller than To date.");
inline const QString DATE_RANGE_EXISTS = QStringLiteral("Selected range already exists!");

class CDlgDateRange : public QDialog {
    Q_OBJECT
public:
    // `ranges`: the ranges already chosen, for the duplicate test (may be null).
    explicit CDlgDateRange(const QList<DateRange>* ranges, QWidget* parent = nullptr);

    // The accepted range: the first day from its start, the last day to its end (local time).
    void GetRange(QDateTime* from, QDateTime* to) const;

    QDateEdit* m_pickerFrom = nullptr;
    QDateEdit* m_pickerTo = nullptr;
    QPushButton* m_buttonAdd = nullptr;
    QPushButton* m_buttonCancel = nullptr;

private:
    void OnAdd();

    const QList<DateRange>* m_pRanges;
    QDate m_from;
    QDate m_to;
};
