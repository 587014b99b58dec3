// The wizard's own controls: the progress bar's painting, the splitter's layout, dragging and
// profile values, and file icons by name.
#include "ImageList.h"
#include "PercentProgressCtrl.h"
#include "ProfileKeys.h"
#include "SplitterCtrl.h"
#include "SystemImageList.h"
#include "TestSupport.h"

#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace {
bool IsWhite(QRgb c) {
    return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) > 245;
}
// Near the green end of the fill's gradient.
bool IsGreen(QRgb c) {
    return qGreen(c) > 200 && qRed(c) < 60 && qBlue(c) < 60;
}
} // namespace

TEST(PercentProgressCtrl, PaintsItsFillAndPercent) {
    const struct {
        int upper;
        int position;
        int lastFilled; // -1: no fill at all
        QString caption;
    } cases[] = {
        {0, 0, -1, "0% Inbox"},        // an empty range shows 0 and nothing filled
        {100, 100, 197, "100% Inbox"}, // full: the fill stops one pixel short of the border's interior
        {100, 50, 98, "50% Inbox"},
        {7, 3, 82, "42% Inbox"}, // 3 x 100 / 7 = 42; 199 x 42 x 0.01 = 83.58 ends the fill at 83
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        CPercentProgressCtrl bar;
        bar.resize(200, 40);
        bar.SetRange(0, c.upper);
        bar.SetPos(c.position);
        bar.SetWindowText(QStringLiteral("Inbox"));
        EXPECT_EQ(bar.CaptionText(), c.caption);
        const QImage image = bar.grab().toImage();
        const int y = 35; // below the caption's line
        EXPECT_EQ(image.pixel(0, y), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(199, y), qRgb(0, 0, 0));
        if (c.lastFilled < 0) {
            for (int x = 1; x < 199; ++x)
                ASSERT_TRUE(IsWhite(image.pixel(x, y))) << x;
        } else {
            EXPECT_TRUE(IsGreen(image.pixel(c.lastFilled, y)));
            EXPECT_TRUE(IsWhite(image.pixel(c.lastFilled + 1, y)));
            EXPECT_TRUE(IsWhite(image.pixel(1, y))); // the gradient starts white
        }
    }
}

TEST(PercentProgressCtrl, WorkerUpdatesArriveOnItsOwnThreadInOrder) {
    CPercentProgressCtrl bar;
    std::thread worker([&] {
        for (int i = 0; i <= 100; ++i)
            bar.SetPos(i);
        bar.SetWindowText(QStringLiteral("<b>Sent</b>"));
    });
    worker.join(); // the worker never waited for this thread
    EXPECT_TRUE(WaitFor([&] { return bar.GetPos() == 100; }));
    EXPECT_EQ(bar.CaptionText(), QStringLiteral("100% <b>Sent</b>"));
}

class SplitterTest : public ::testing::Test {
protected:
    QWidget parent;
    QWidget* first = new QWidget;
    QWidget* second = new QWidget;
    CSplitterCtrl* splitter = new CSplitterCtrl;

    void Make(unsigned style, int id, QSize size, int firstMin, int secondMin) {
        parent.resize(size);
        parent.show();
        splitter->Create(style, &parent, first, second, id, QRect(QPoint(0, 0), size), firstMin, secondMin);
        splitter->show();
    }
};

TEST_F(SplitterTest, VerticalSplitKeepsTheLeftWidthAndClampsADrag) {
    Make(SPLITTER_VERTICAL, 7, QSize(600, 400), 50, 60);
    EXPECT_EQ(first->geometry(), QRect(0, 0, 200, 400));
    EXPECT_EQ(second->geometry(), QRect(205, 0, 395, 400));
    EXPECT_EQ(first->parentWidget(), splitter);

    splitter->resize(800, 300);
    EXPECT_EQ(first->geometry(), QRect(0, 0, 200, 300));
    EXPECT_EQ(second->geometry(), QRect(205, 0, 595, 300));

    // Dragged past the right edge, the bar stops at the width less the second minimum.
    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(202, 100));
    EXPECT_TRUE(splitter->IsDragging());
    QTest::mouseMove(splitter, QPoint(1000, 100));
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(1000, 100));
    EXPECT_FALSE(splitter->IsDragging());
    EXPECT_EQ(first->geometry().right() + 1, 740 - 2);
    EXPECT_EQ(second->geometry().left(), 738 + 5);

    // The new width stays through resizing, as long as the right pane keeps the width the user
    // left it.
    splitter->resize(900, 300);
    EXPECT_EQ(first->width(), 738);
    EXPECT_EQ(second->width(), 900 - 743);
    splitter->resize(600, 300);
    EXPECT_EQ(second->width(), 800 - 743);
    EXPECT_EQ(first->width(), 600 - 5 - 57);
}

TEST_F(SplitterTest, EscapeCancelsADragAndGivesTheFocusBack) {
    auto* edit = new QLineEdit(&parent);
    Make(SPLITTER_VERTICAL, 7, QSize(600, 400), 50, 60);
    edit->show();
    parent.activateWindow();
    edit->setFocus();
    ASSERT_TRUE(WaitFor([&] { return edit->hasFocus(); }));

    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(203, 50));
    QTest::mouseMove(splitter, QPoint(400, 50));
    QTest::keyClick(splitter, Qt::Key_Escape);
    EXPECT_FALSE(splitter->IsDragging());
    EXPECT_EQ(first->geometry(), QRect(0, 0, 200, 400));
    EXPECT_TRUE(edit->hasFocus());
    // The release that follows changes nothing either.
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(400, 50));
    EXPECT_EQ(first->geometry(), QRect(0, 0, 200, 400));
}

TEST_F(SplitterTest, HorizontalSplitKeepsTheBottomHeightWhileTheTopKeepsItsShare) {
    Make(SPLITTER_HORIZONTAL, 8, QSize(500, 500), 80, 40);
    EXPECT_EQ(second->geometry(), QRect(0, 300, 500, 200));
    EXPECT_EQ(first->geometry(), QRect(0, 0, 500, 295));

    splitter->resize(500, 600);
    EXPECT_EQ(second->geometry(), QRect(0, 400, 500, 200));
    EXPECT_EQ(first->geometry(), QRect(0, 0, 500, 395));

    // Too low for the kept height: the two panes share the room (245 pixels besides the bar).
    splitter->resize(500, 250);
    EXPECT_EQ(first->geometry(), QRect(0, 0, 500, 122));
    EXPECT_EQ(second->geometry(), QRect(0, 127, 500, 123));

    // A drag is clamped by the bottom minimum, and what the user set holds through resizing.
    const int bar = splitter->GetHorizBarRect().center().y();
    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(100, bar));
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(100, 245));
    EXPECT_EQ(second->geometry().top(), 250 - 40 + 2);
    splitter->resize(500, 600);
    EXPECT_EQ(second->geometry().height(), 38);

    // The bottom pane dragged high keeps its height while the top keeps what it was given.
    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(100, splitter->GetHorizBarRect().center().y()));
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(first->geometry().height(), 97);
    splitter->resize(500, 400);
    EXPECT_EQ(first->geometry().height(), 97);
    EXPECT_EQ(second->geometry().height(), 400 - 5 - 97);
}

TEST_F(SplitterTest, DestructionStoresThePositions) {
    Make(SPLITTER_VERTICAL, 7, QSize(600, 400), 50, 60);
    auto* other = new CSplitterCtrl;
    other->Create(SPLITTER_HORIZONTAL, &parent, new QWidget, new QWidget, 8, QRect(0, 0, 300, 500), 10, 10);
    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(202, 10));
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(302, 10));
    delete splitter;
    delete other;
    auto profile = OpenProfile();
    EXPECT_EQ(profile->value("splt/init_v7/VertSplitPos").toInt(), 300);
    EXPECT_EQ(profile->value("splt/init_h8/HorizSplitPos").toInt(), 200);
    splitter = nullptr;
}

TEST(SystemImageList, FileIconsByNameShareOneIndexPerIcon) {
    const int unknown = CSystemImageList::GetFileIconIndex(QStringLiteral("mail.nsf"), true);
    ASSERT_GE(unknown, 0);
    EXPECT_EQ(CSystemImageList::GetFileIconIndex(QStringLiteral("archive.nsf"), true), unknown);
    EXPECT_FALSE(CSystemImageList::GetSystemImageList(true)->GetImage(unknown).isNull());
    EXPECT_EQ(CSystemImageList::GetSystemImageList(true)->ImageSize(), QSize(16, 16));
    const int large = CSystemImageList::GetFileIconIndex(QStringLiteral("report.pdf"), false);
    ASSERT_GE(large, 0);
    EXPECT_EQ(CSystemImageList::GetSystemImageList(false)->GetImage(large).size(), QSize(32, 32));
    // Found from the name alone: the file does not exist.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("report.pdf")));
}

TEST(ImageList, StripIsCutIntoImagesWithItsKeyColourSeeThrough) {
    CImageList list;
    ASSERT_TRUE(list.Create(QSize(16, 16)));
    QImage strip(32, 16, QImage::Format_RGB32);
    strip.fill(QColor(255, 0, 255));
    strip.setPixel(20, 5, qRgb(200, 0, 0));
    EXPECT_EQ(list.AddStrip(strip, QColor(255, 0, 255)), 0);
    ASSERT_EQ(list.GetImageCount(), 2);
    const QImage second = list.GetImage(1).toImage();
    EXPECT_EQ(qAlpha(second.pixel(0, 0)), 0);
    EXPECT_EQ(second.pixel(4, 5), qRgb(200, 0, 0));
    EXPECT_EQ(list.AddStrip(QImage(), Qt::magenta), -1);
}
