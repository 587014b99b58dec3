// A message box shows its text as it is: a quoted name that looks like markup is not rendered.
#include "OsMessageBox.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

TEST(OsMessageBox, ShowsItsTextAsPlainText) {
    if (!qEnvironmentVariableIsEmpty("PAVREL_MESSAGEBOX_LOG"))
        GTEST_SKIP() << "boxes are logged, not shown, in this environment";
    const QString text = QStringLiteral("<b>Projekte</b> &amp; <i>Kunde</i>");
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        format = box->textFormat();
        shown = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(OsMessageBox(text, QStringLiteral("Test")), IDOK);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, text);
}
