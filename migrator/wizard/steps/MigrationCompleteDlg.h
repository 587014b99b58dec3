#pragma once
// CMigrationCompleteDlg: the modal note that a run has ended well, with what the user can do next.
#include <QDialog>

inline const QString MIGRATION_COMPLETE_CAPTION = QStringLiteral("Migration Complete.");
inline const QString MIGRATION_COMPLETE_TEXT = QStringLiteral(
    "Migration Complete , \r\nClick Next button to convert another file or click Exit to close the software");

class CMigrationCompleteDlg : public QDialog {
    Q_OBJECT
public:
    // `shortfall`: what the run did not migrate and where its log is; empty for a run that carried
    // everything, which shows the fixed text alone.
    explicit CMigrationCompleteDlg(QWidget* parent = nullptr, const QString& shortfall = QString());
};
