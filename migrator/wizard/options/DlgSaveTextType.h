#pragma once
// Last page of the options sheet: how mail bodies are exported.
#include "MigrationOptions.h"

#include <QString>
#include <QWizardPage>

class QRadioButton;

inline const QString SAVE_TEXT_TYPE_GROUP = QStringLiteral("Quality and Speed of Migration");
inline const QString SAVE_TEXT_TYPE_TEXT = QStringLiteral("Save emails  in text format - Fastest Speed.");
inline const QString SAVE_TEXT_TYPE_RTF =
    QStringLiteral("Save emails in rtf format - Low Quality - Medium Speed.");
inline const QString SAVE_TEXT_TYPE_RTF_BEST =
    QStringLiteral("Save emails in rtf format - Best Quality - Lowest Speed.");

class CDlgSaveTextType : public QWizardPage {
    Q_OBJECT
public:
    CDlgSaveTextType();

    // Finish: the format of the checked button.
    bool validatePage() override;

    QRadioButton* m_radioText = nullptr;
    QRadioButton* m_radioRtf = nullptr;
    QRadioButton* m_radioRtfBest = nullptr;
    BodyFormat m_format = BODY_FORMAT_TEXT;
};
