// A software-rendered window draws straight into the window's own surface, as the off-screen
// display draws into its surface: the same frame must give the same pixels in both. SDL's dummy
// driver gives a window a framebuffer (32-bit RGB, as X11 does) without any screen.

#include "UiTestFixture.h"

#include "ui/Display.h"
#include "ui/Gallery.h"
#include "ui/Image.h"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace idlerig {
namespace {

class WindowSurfaceTest : public UiTest {
protected:
    WindowSurfaceTest() {
        // Cards, texts, rounded and outlined panels, pictures, progress fills and a clipped list.
        Gallery::BuildMainScreenSample(scene.Root(), 4);
        // A translucent fill over all of it (the direct pixel path blends it).
        View& veil = Child(scene.Root(), "Veil");
        veil.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 500});
        veil.AddComponent<Image>(Sprite{}, Color::Hex(0xff00e6).WithAlpha(0.4f));
        Step();
    }
    std::unique_ptr<Display> Window(int width, int height) {
        Display::Options options;
        options.width = width;
        options.height = height;
        options.softwareRenderer = true;
        options.forceWindow = true;
        return Display::Open(options);
    }
    std::vector<std::uint32_t> Draw(Display& display) {
        Renderer& renderer = display.GetRenderer();
        renderer.Clear(Color::Hex(0x003a47));
        scene.Draw(renderer);
        std::vector<std::uint32_t> pixels;
        EXPECT_TRUE(renderer.ReadPixels(pixels));
        display.Present();
        return pixels;
    }
    // The pixels that differ in colour (the window's surface has no alpha), with the first one.
    static std::string Differences(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                                   int width) {
        if (a.size() != b.size())
            return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
        std::size_t count = 0, first = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            if ((a[i] & 0xFFFFFFu) != (b[i] & 0xFFFFFFu) && count++ == 0)
                first = i;
        if (count == 0)
            return {};
        return std::to_string(count) + " pixels, the first at (" + std::to_string(first % width) + ", " +
               std::to_string(first / width) + ")";
    }
};

TEST_F(WindowSurfaceTest, AWindowFrameHasTheOffScreenPixelsAlsoAfterAResize) {
    auto offScreen = Display::Open({562, 1218, "off-screen", true, false});
    auto window = Window(562, 1218);
    ASSERT_TRUE(offScreen);
    ASSERT_TRUE(window);
    ASSERT_FALSE(window->IsHeadless());
    EXPECT_EQ(window->RendererName(), "software");

    const auto expected = Draw(*offScreen);
    const auto drawn = Draw(*window);
    EXPECT_EQ(Differences(expected, drawn, 562), "");
    std::size_t veiled = 0; // not a blank frame: the cards show through the translucent veil
    for (std::uint32_t p : drawn)
        veiled += (p & 0xFFFFFFu) != (drawn[0] & 0xFFFFFFu);
    EXPECT_GT(veiled, drawn.size() / 4);

    // A resize gives the window a new surface; the renderer follows it.
    int events = 0;
    window->SetWindowEvents({[&](int, int) { ++events; }, {}, {}});
    SDL_SetWindowSize(window->SdlWindow(), 750, 1334);
    window->PollEvents(scene);
    ASSERT_EQ(events, 1);
    scene.SetWindowSize({750, 1334});
    auto offScreenResized = Display::Open({750, 1334, "off-screen", true, false});
    ASSERT_TRUE(offScreenResized);
    Step();
    EXPECT_EQ(Differences(Draw(*offScreenResized), Draw(*window), 750), "");
}

} // namespace
} // namespace idlerig
