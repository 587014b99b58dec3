#pragma once
// Second page of the options sheet: the kinds of items to migrate.
#include "MigrationOptions.h"

#include <QString>
#include <QWizardPage>

class QCheckBox;

inline const QString ITEM_TYPE_GROUP = QStringLiteral("Items to Migrate");
inline const QString ITEM_TYPE_NONE_MESSAGE = QStringLiteral("Please select at least one item to migrate.");

class CFilterOnItemType : public QWizardPage {
    Q_OBJECT
public:
    CFilterOnItemType();

    // The bits of the checked boxes.
    ItemTypeMask GetItemMask() const;
    bool validatePage() override;

    struct Kind {
        QCheckBox* box;
        ItemTypeMask bit;
    };
    QCheckBox* m_checkMails = nullptr;
    QCheckBox* m_checkAppointments = nullptr;
    QCheckBox* m_checkTasks = nullptr;
    QCheckBox* m_checkContacts = nullptr;
    QCheckBox* m_checkJournals = nullptr;
};
