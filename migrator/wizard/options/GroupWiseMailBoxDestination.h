#pragma once
// First page of the options sheet: the folder under which the new mailbox directories are made.
#include <QString>
#include <QWizardPage>

class QLineEdit;
class QPushButton;

inline const QString DESTINATION_TITLE = QStringLiteral("GroupWise mailbox destination");
inline const QString DESTINATION_LABEL = QStringLiteral("Mailbox destination:");
inline const QString DESTINATION_BROWSE = QStringLiteral("&Browse");
inline const QString DESTINATION_BROWSE_TITLE = QStringLiteral("Select the target folder");
inline const QString DESTINATION_EMPTY_MESSAGE = QStringLiteral("Please specify mailbox destination.");
inline const QString DESTINATION_MISSING_MESSAGE =
    QStringLiteral("Given path is not accessible. Please specify a valid path.");
inline const QString DESTINATION_READ_ONLY_MESSAGE =
    QStringLiteral("Given folder does not have write permission. Please specify different folder.");
// The directory the write test makes and removes again inside the destination.
inline const QString WRITE_TEST_DIRECTORY = QStringLiteral("Quenly4A1AB455-4F06-4B3F-BB26-FC8D1871E4C8");

// The destination as it is stored: trailing "/" and "\" removed ("/" itself stays "/"), made absolute
// against the current directory; "" when nothing is left.
QString NormaliseDestination(const QString& text);

class CGroupWiseMailBoxDestination : public QWizardPage {
    Q_OBJECT
public:
    CGroupWiseMailBoxDestination();

    // 0 when a directory can be made (and removed again) inside `folder`, -1 otherwise; a leftover
    // test directory counts as not writable.
    static int CanWriteToFolder(const QString& folder);

    bool validatePage() override;
    void initializePage() override;

    QLineEdit* m_editDestination = nullptr;
    QPushButton* m_buttonBrowse = nullptr;
    QString m_strDestination; // accepted at Next

private:
    void OnBrowse();
};
