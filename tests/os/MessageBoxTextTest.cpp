// A message box shows its text as it is: a quoted name that looks like markup is not rendered; a
// screen reader reads a text of several lines on one.
#include "OsMessageBox.h"
#include "TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

TEST(OsMessageBox, ShowsItsTextAsPlainText) {
    // When this variable is set, boxes are logged instead of shown, so no dialog would appear to
    // inspect.
    if (!qEnvironmentVariableIsEmpty("PAVREL_MESSAGEBOX_LOG"))
        GTEST_SKIP() << "boxes are logged, not shown, in this environment";
    const QString text = QStringLiteral("<b>Projekte</b> &amp; <i>Kunde</i>");
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    // OsMessageBox blocks in the box's event loop, so this zero-delay timer runs while the box is
    // up. It reads the box and then clicks OK to let the call return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        format = box->textFormat();
        shown = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(OsMessageBox(text, QStringLiteral("Test")), IDOK);
    // Plain text format shows the tags and "&amp;" literally instead of rendering them.
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, text);
}

TEST(OsMessageBox, ScreenReadersReadItsTextOnOneLine) {
    if (!qEnvironmentVariableIsEmpty("PAVREL_MESSAGEBOX_LOG"))
        GTEST_SKIP() << "boxes are logged, not shown, in this environment";
    const QString text =
        QStringLiteral("Process aborted by user , \r\nClick Next button to convert another file.");
    QStringList names;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // This walk visits every accessible object under the box, recursively, and collects each
        // one's name.
        const std::function<void(QAccessibleInterface*)> read = [&](QAccessibleInterface* object) {
            names << object->text(QAccessible::Name);
            for (int i = 0; i < object->childCount(); ++i)
                if (QAccessibleInterface* child = object->child(i))
                    read(child);
        };
        read(QAccessible::queryAccessibleInterface(box));
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(OsMessageBox(text, QStringLiteral("Test")), IDOK);
    // "user , \r\nClick" must read as "user , Click", so the CR LF pair adds nothing beyond the
    // space already before it.
    EXPECT_TRUE(names.contains("Process aborted by user , Click Next button to convert another file."))
        << names.join(" | ").toStdString();
    for (const QString& name : names)
        EXPECT_FALSE(name.contains('\n') || name.contains('\r')) << name.toStdString();
}
