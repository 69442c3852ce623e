#include "app/milkdrop/MilkdropView.h"
#include "app/engine/MilkdropRing.h"
#include "app/store/tests/StoreFakes.h"
#include "core/tests/TempDir.h"

#include <QKeyEvent>
#include <QOpenGLContext>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace qf {
namespace {

using test::waitUntil;

std::vector<std::string> loaded;
int token = 0;

ProjectM recordingProjectM()
{
    ProjectM api{};
    // This is a non-null handle; all the other calls besides loadPreset do nothing.
    api.create = [] { return static_cast<ProjectM::Handle>(&token); };
    api.destroy = [](ProjectM::Handle) {};
    api.loadPreset = [](ProjectM::Handle, const char* path, bool) { loaded.emplace_back(path); };
    api.setWindowSize = [](ProjectM::Handle, std::size_t, std::size_t) {};
    api.render = [](ProjectM::Handle) {};
    api.addFloat = [](ProjectM::Handle, const float*, std::uint32_t, std::int32_t) {};
    api.setPresetDuration = [](ProjectM::Handle, double) {};
    api.setSwitchCallback = [](ProjectM::Handle, ProjectM::SwitchCallback, void*) {};
    return api;
}

void press(QWindow& window, Qt::Key key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    // sendEvent delivers the key press synchronously, so its effect can be checked as soon as it
    // returns.
    QCoreApplication::sendEvent(&window, &event);
}

class MilkdropViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QOpenGLContext probe;
        probe.setFormat(MilkdropView::surfaceFormat());
        if (!probe.create()) {
            GTEST_SKIP() << "no OpenGL on this platform";
        }
        loaded.clear();
    }

    test::TempDir folder;
    std::shared_ptr<MilkdropRing> ring = MilkdropRing::open(folder.path() / "ring", true);
};

TEST_F(MilkdropViewTest, KeysSwitchPresetsToggleFullScreenAndEscapeLeavesFullScreenBeforeClosing)
{
    std::ofstream(folder.path() / "Only.milk") << "preset";
    MilkdropView view(ring, recordingProjectM(), folder.path());
    view.resize(320, 200);
    view.show();
    ASSERT_TRUE(waitUntil([] { return loaded.size() == 1; }, 60000)); // the first preset once OpenGL is up
    // N and Space each load the next preset, and with a single preset the next one is that same
    // file again. This gives three loads of one path: the first, N and Space.
    press(view, Qt::Key_N);
    press(view, Qt::Key_Space);
    press(view, Qt::Key_Q); // not one of its keys
    EXPECT_EQ(loaded, std::vector<std::string>(3, (folder.path() / "Only.milk").string()));

    press(view, Qt::Key_F);
    EXPECT_TRUE(view.windowStates() & Qt::WindowFullScreen);
    // The first Escape only leaves full screen; the second one closes the window.
    press(view, Qt::Key_Escape);
    EXPECT_FALSE(view.windowStates() & Qt::WindowFullScreen);
    EXPECT_TRUE(view.isVisible());
    press(view, Qt::Key_Escape);
    EXPECT_FALSE(view.isVisible());
}

TEST_F(MilkdropViewTest, WithoutPresetsNothingIsEverLoaded)
{
    MilkdropView view(ring, recordingProjectM(), folder.path());
    view.resize(320, 200);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.context() != nullptr; }, 60000)); // made just before it is set up
    // With no presets, N finds nothing to load.
    press(view, Qt::Key_N);
    EXPECT_TRUE(loaded.empty());
    view.close();
}

TEST(MilkdropViewPresets, ListsOnlyPresetFilesInAnyLetterCase)
{
    test::TempDir folder;
    std::ofstream(folder.path() / "A.milk") << "a";
    std::ofstream(folder.path() / "B.MiLk") << "b";
    std::ofstream(folder.path() / "c.milk.txt") << "c";
    // Only names ending in .milk, in any letter case, are listed; a missing folder gives an empty
    // list.
    const std::vector<std::string> paths = MilkdropView::presetPaths(folder.path());
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()),
              (std::set<std::string>{(folder.path() / "A.milk").string(), (folder.path() / "B.MiLk").string()}));
    EXPECT_TRUE(MilkdropView::presetPaths(folder.path() / "missing").empty());
}

} // namespace
} // namespace qf
