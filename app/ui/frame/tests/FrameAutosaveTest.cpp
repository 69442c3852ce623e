/*
 * Tests that FrameAutosave saves a window's frame position and client size to QSettings and
 * restores them onto a new window, and that it reads the older record QWidget::saveGeometry wrote
 * under another key. Each test removes both keys before and after, so no saved frame carries over
 * between tests or runs.
 */
#include "app/ui/frame/FrameAutosave.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QSettings>
#include <QWidget>

#include <gtest/gtest.h>

namespace qf {
namespace {

class FrameAutosaveTest : public ::testing::Test {
protected:
    void SetUp() override { forget(); }
    void TearDown() override { forget(); }
    static void forget()
    {
        QSettings().remove(QStringLiteral("WindowPlacement/") + name);
        QSettings().remove(QStringLiteral("WindowFrames/") + name);
    }

    static inline const QString name = QStringLiteral("FrameAutosaveTest");
};

TEST_F(FrameAutosaveTest, AWindowReopensWithTheFrameAndSizeItLastHad)
{
    QWidget reopened;
    // With nothing saved, restore returns none.
    EXPECT_FALSE(FrameAutosave(reopened, name).restore());
    {
        QWidget window;
        new FrameAutosave(window, name);
        window.setGeometry(300, 200, 900, 600);
        window.show();
        // Moved after being shown, so the position expected back is this later one rather than the
        // one first set.
        window.move(320, 240);
        QCoreApplication::processEvents();
        window.hide();
    }
    // restore also resizes the window it is given to the saved client size.
    const std::optional<FrameAutosave::Saved> saved = (new FrameAutosave(reopened, name))->restore();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->frame.topLeft(), QPoint(320, 240));
    EXPECT_EQ(reopened.size(), QSize(900, 600));
    EXPECT_FALSE(saved->maximized);
}

TEST_F(FrameAutosaveTest, QtsOwnRecordFromEarlierVersionsGivesTheFrameAndTheDecorations)
{
    // What QWidget::saveGeometry wrote for a window under a 20-pixel title bar.
    QByteArray record;
    QDataStream stream(&record, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    // The frame (259,240) 902x625 around the client (260,260) 900x600 gives decorations of 1, 20,
    // 1 and 5: the right edges are 1160 and 1159, the bottom edges 864 and 859.
    stream << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << QRect(259, 240, 902, 625) << QRect(260, 260, 900, 600)
           << qint32(0) << quint8(0) << quint8(0) << qint32(1920) << QRect(260, 260, 900, 600);
    QSettings().setValue(QStringLiteral("WindowFrames/") + name, record);

    QWidget window;
    const std::optional<FrameAutosave::Saved> saved = FrameAutosave(window, name).restore();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->frame.topLeft(), QPoint(259, 240));
    EXPECT_EQ(saved->decorations(), QMargins(1, 20, 1, 5));
    EXPECT_EQ(window.size(), QSize(900, 600));

    QSettings().setValue(QStringLiteral("WindowFrames/") + name, QByteArray("not a record"));
    // A value that is no such record restores nothing.
    EXPECT_FALSE(FrameAutosave(window, name).restore());
}

} // namespace
} // namespace qf
