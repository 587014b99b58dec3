#pragma once
// Third page of the options sheet: the date filter, either one of the predefined recent periods or
// the user's own list of date ranges.
#include "MigrationOptions.h"

#include <QString>
#include <QWizardPage>

class QComboBox;
class QPushButton;
class QRadioButton;
class QTableWidget;

inline const QString DATE_FILTER_GROUP = QStringLiteral("Select date range");
inline const QString DATE_FILTER_PREDEFINED = QStringLiteral("Predefined:");
inline const QString DATE_FILTER_USER_DEFINED = QStringLiteral("User defined:");
inline const QString DATE_FILTER_ADD_RANGE = QStringLiteral("&Add New Range");
inline const QString DATE_FILTER_REMOVE = QStringLiteral("&Remove");
inline const QString DATE_FILTER_NO_ROW_MESSAGE = QStringLiteral("Please select a row to remove.");
inline const QString DATE_FILTER_NO_RANGE_MESSAGE = QStringLiteral("Please specify at least one date range.");

class CFilterByItemProperty : public QWizardPage {
    Q_OBJECT
public:
    // `settings`: the sheet's date filter, which the page writes.
    explicit CFilterByItemProperty(DateFilterSettings* settings);

    bool validatePage() override;

    void OnAddNewRange();
    void OnRemove();

    QRadioButton* m_radioPredefined = nullptr;
    QRadioButton* m_radioUserDefined = nullptr;
    QComboBox* m_comboPeriod = nullptr;
    QTableWidget* m_listRanges = nullptr;
    QPushButton* m_buttonAddRange = nullptr;
    QPushButton* m_buttonRemove = nullptr;
    DateFilterSettings* m_pSettings;

private:
    void UpdateEnabling();
};
