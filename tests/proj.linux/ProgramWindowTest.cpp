// The real program binary under Xvfb: it prints its layout line, opens one
// 1024x768 window titled "KX9 Control" with the program's icon, draws the
// background, and ends with exit code 0 when the window is closed. And the
// README's way to try it without a unit (tools/try.sh): the program and the
// simulated unit in a network namespace of their own, on this display.

#include "tests/device/TempDir.h"
#include "tests/framework/PngFile.h"
#include "tests/proj.linux/ScreenPixels.h"
#include "tests/servers/ChildProcess.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace kx9test;
using std::chrono::milliseconds;

namespace {

// Reads the child's standard output until `wanted` appears or the time is up.
bool readUntil(int fd, const std::string& wanted, std::string& output, milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (output.find(wanted) == std::string::npos) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        output.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

// The process that made a window (its _NET_WM_PID), or -1.
long windowPid(Display* display, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &items, &after, &data) == Success &&
        data != nullptr) {
        if (items == 1)
            pid = static_cast<long>(*reinterpret_cast<const unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

// The first viewable window below `parent` with that name made by that
// process (other tests may show windows of the same name meanwhile), or by
// any process when `pid` is negative.
Window findWindow(Display* display, Window parent, const std::string& name, long pid)
{
    char* title = nullptr;
    if (XFetchName(display, parent, &title) != 0 && title != nullptr) {
        const bool match = name == title && (pid < 0 || windowPid(display, parent) == pid);
        XFree(title);
        XWindowAttributes attributes;
        if (match && XGetWindowAttributes(display, parent, &attributes) != 0 && attributes.map_state == IsViewable)
            return parent;
    }
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) == 0)
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
        found = findWindow(display, children[i], name, pid);
    if (children != nullptr)
        XFree(children);
    return found;
}

// Windows come and go while the tree is walked (the toolkit's helper
// windows): errors about vanished windows are expected and ignored.
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

bool waitFor(const std::function<bool()>& done, milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(milliseconds(20));
    }
    return true;
}

int channel(unsigned long pixel, unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return static_cast<int>((pixel >> shift) & 0xFF);
}

// The window's pixels as the X server holds them, rows top first.
class WindowPixels {
public:
    bool grab(Display* display, Window window)
    {
        XImage* image = XGetImage(display, window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                unsigned char* out = &rgba_[index(x, y)];
                out[0] = static_cast<unsigned char>(channel(pixel, image->red_mask));
                out[1] = static_cast<unsigned char>(channel(pixel, image->green_mask));
                out[2] = static_cast<unsigned char>(channel(pixel, image->blue_mask));
                out[3] = 255;
            }
        }
        XDestroyImage(image);
        return true;
    }
    Rgb8 at(int x, int y) const
    {
        const unsigned char* p = &rgba_[index(x, y)];
        return Rgb8{p[0], p[1], p[2]};
    }
    bool save(const char* name) const
    {
        const char* folder = std::getenv("KX9_TEST_ARTIFACTS");
        const std::filesystem::path shot = std::filesystem::path(folder ? folder : KX9_BINARY_DIR) / name;
        return writePng(shot.string(), kWidth, kHeight, rgba_);
    }

private:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;
    static std::size_t index(int x, int y)
    {
        return (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
    }
    std::vector<unsigned char> rgba_ = std::vector<unsigned char>(static_cast<std::size_t>(kWidth) * kHeight * 4);
};

// Asks the window to close, as a window manager's close button does.
void closeWindow(Display* display, Window window)
{
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &close);
    XFlush(display);
}

// A click of the left button at (x, y) of the window, from the top left: the
// pointer moves there, then the button goes down and up.
void click(Display* display, Window window, int x, int y)
{
    XWarpPointer(display, None, window, 0, 0, 0, 0, x, y);
    XSync(display, False);
    XEvent event{};
    event.xbutton.type = ButtonPress;
    event.xbutton.display = display;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.button = Button1;
    event.xbutton.same_screen = True;
    XSendEvent(display, window, True, ButtonPressMask, &event);
    XSync(display, False);
    std::this_thread::sleep_for(milliseconds(100));
    event.xbutton.type = ButtonRelease;
    event.xbutton.state = Button1Mask;
    XSendEvent(display, window, True, ButtonReleaseMask, &event);
    XFlush(display);
}

// The names (comm) of the processes whose environment holds `entry`.
std::multiset<std::string> processesWith(const std::string& entry)
{
    std::multiset<std::string> names;
    for (const auto& process : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = process.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream environment(process.path() / "environ", std::ios::binary);
        const std::string variables((std::istreambuf_iterator<char>(environment)), std::istreambuf_iterator<char>());
        if (variables.find(std::string(1, '\0') + entry + std::string(1, '\0')) == std::string::npos &&
            variables.compare(0, entry.size() + 1, entry + std::string(1, '\0')) != 0)
            continue;
        std::ifstream comm(process.path() / "comm");
        std::string name;
        if (std::getline(comm, name))
            names.insert(name);
    }
    return names;
}

// The README's commands: its indented lines, in order.
std::vector<std::string> readmeCommands()
{
    std::ifstream readme(std::string(KX9_SOURCE_DIR) + "/README.md");
    std::vector<std::string> commands;
    for (std::string line; std::getline(readme, line);) {
        if (line.compare(0, 4, "    ") == 0 && line.find_first_not_of(' ') != std::string::npos)
            commands.push_back(line.substr(line.find_first_not_of(' ')));
    }
    return commands;
}

TEST(ProgramWindow, TheProgramOpensItsWindowDrawsAndEndsWhenTheWindowIsClosed)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (run through tools/run-tests.sh)";
    TempDir home;
    ::setenv("XDG_DATA_HOME", home.file("").c_str(), 1); // nothing of the user's is touched
    const std::string program = std::string(KX9_BINARY_DIR) + "/proj.linux/kx9-control";
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(KX9_BINARY_DIR) / "proj.linux/Resources/data/KX9Icon.png"))
        << "the resources are reached through the link beside the program";

    int output = -1;
    const int pid = ChildProcess::spawn({program}, output);
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_NE(nullptr, display);
    XSetErrorHandler(ignoreErrors);
    std::string printed;
    const bool launched = readUntil(output, "Layout=1\n", printed, milliseconds(20000));
    Window window = 0;
    const bool shown = launched && waitFor([&] {
        window = findWindow(display.get(), DefaultRootWindow(display.get()), "KX9 Control", pid);
        return window != 0;
    }, milliseconds(20000));
    if (!shown) {
        ChildProcess::end(pid, milliseconds(2000));
        ::close(output);
        FAIL() << "no window; the program printed: " << printed;
    }
    EXPECT_EQ("Layout=1\n", printed.substr(0, 9));

    XWindowAttributes attributes;
    ASSERT_NE(0, XGetWindowAttributes(display.get(), window, &attributes));
    EXPECT_EQ(1024, attributes.width);
    EXPECT_EQ(768, attributes.height);

    // The icon: the shipped 64 by 64 picture.
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom iconAtom = XInternAtom(display.get(), "_NET_WM_ICON", False);
    if (XGetWindowProperty(display.get(), window, iconAtom, 0, 2, False, AnyPropertyType, &type, &format, &items,
                           &after, &data) == Success &&
        data != nullptr) {
        ASSERT_EQ(2u, items);
        const unsigned long* size = reinterpret_cast<const unsigned long*>(data);
        EXPECT_EQ(64u, size[0]);
        EXPECT_EQ(64u, size[1]);
        XFree(data);
    } else {
        ADD_FAILURE() << "the window has no icon";
    }

    // The frame as the X server holds it: the background of the main scene,
    // once the program has drawn.
    const ReferenceImage background("medium/MainScene/BG.png");
    ASSERT_TRUE(background.loaded());
    const std::pair<int, int> probes[] = {{5, 5}, {512, 384}, {1000, 700}};
    std::vector<unsigned char> rgba(1024u * 768u * 4u);
    const auto grab = [&] {
        XImage* image = XGetImage(display.get(), window, 0, 0, 1024, 768, AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        for (int y = 0; y < 768; ++y) {
            for (int x = 0; x < 1024; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                unsigned char* out = &rgba[(static_cast<std::size_t>(y) * 1024 + static_cast<std::size_t>(x)) * 4];
                out[0] = static_cast<unsigned char>(channel(pixel, image->red_mask));
                out[1] = static_cast<unsigned char>(channel(pixel, image->green_mask));
                out[2] = static_cast<unsigned char>(channel(pixel, image->blue_mask));
                out[3] = 255;
            }
        }
        XDestroyImage(image);
        for (const auto& [x, y] : probes) {
            const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * 1024 + static_cast<std::size_t>(x)) * 4];
            if (!near(background.at(x, y), Rgb8{p[0], p[1], p[2]}))
                return false;
        }
        return true;
    };
    const bool drawn = waitFor(grab, milliseconds(10000));
    const char* folder = std::getenv("KX9_TEST_ARTIFACTS");
    const std::filesystem::path shot = std::filesystem::path(folder ? folder : KX9_BINARY_DIR) / "program-window.png";
    EXPECT_TRUE(writePng(shot.string(), 1024, 768, rgba)) << shot;
    for (const auto& [x, y] : probes) {
        const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * 1024 + static_cast<std::size_t>(x)) * 4];
        EXPECT_TRUE(drawn) << x << "," << y << ": " << describe(Rgb8{p[0], p[1], p[2]});
    }

    // Closing the window ends the program cleanly.
    closeWindow(display.get(), window);
    const int status = ChildProcess::reap(pid, milliseconds(10000));
    if (status == -1)
        ChildProcess::end(pid, milliseconds(1000));
    EXPECT_EQ(0, status);
    ::close(output);
}

// The README's third command tries the program without a unit: run as it
// stands (with this build's folder), it shows the start screen; "Search for
// units" lists the simulated unit, which only the namespace the script made
// holds; closing the window ends the program, the simulated unit and every
// helper of the script. The test's X server listens on its abstract socket
// only, which the script's namespace cannot reach by itself.
TEST(ProgramWindow, TheReadmesTryCommandShowsTheSimulatedUnitAndEndsWithTheWindow)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (run through tools/run-tests.sh)";
    const std::vector<std::string> commands = readmeCommands();
    ASSERT_LE(3u, commands.size());
    EXPECT_EQ("bash tools/run.sh", commands[0]);
    EXPECT_EQ("bash tools/test.sh", commands[1]);
    ASSERT_EQ("bash tools/try.sh", commands[2]) << "the third command of the README tries the program";

    // Every process the command starts inherits this mark.
    const std::string mark = "KX9_TRY_MARK=" + std::to_string(::getpid());
    ::setenv("KX9_TRY_MARK", std::to_string(::getpid()).c_str(), 1);
    int output = -1;
    const int pid = ChildProcess::spawn(
        {"/bin/bash", "-c", "cd '" KX9_SOURCE_DIR "' && " + commands[2] + " '" KX9_BINARY_DIR "'"}, output);
    ::unsetenv("KX9_TRY_MARK");
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_NE(nullptr, display);
    XSetErrorHandler(ignoreErrors);
    std::string printed;
    const bool launched = readUntil(output, "Layout=1\n", printed, milliseconds(60000));
    Window window = 0;
    const bool shown = launched && waitFor([&] {
        window = findWindow(display.get(), DefaultRootWindow(display.get()), "KX9 Control", -1);
        return window != 0;
    }, milliseconds(30000));
    if (!shown) {
        ChildProcess::end(pid, milliseconds(5000));
        ::close(output);
        FAIL() << "no window; the command printed: " << printed;
    }

    // The start screen: the red bar under its logo.
    WindowPixels pixels;
    const auto startShown = [&] {
        return pixels.grab(display.get(), window) && near(Rgb8{214, 70, 60}, pixels.at(400, 330), 6) &&
               near(Rgb8{214, 70, 60}, pixels.at(640, 330), 6);
    };
    EXPECT_TRUE(waitFor(startShown, milliseconds(20000))) << describe(pixels.at(400, 330));

    // "Search for units", then the list: the first unit's picture (green in
    // its middle) above its name, on the left of the top row.
    const auto startLeft = [&] {
        return pixels.grab(display.get(), window) && !near(Rgb8{214, 70, 60}, pixels.at(400, 330), 6);
    };
    // A click that reaches the window before it takes clicks is tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        click(display.get(), window, 682, 576);
        if (waitFor(startLeft, milliseconds(5000)))
            break;
    }
    const auto unitListed = [&] {
        if (!pixels.grab(display.get(), window) || !near(Rgb8{24, 214, 72}, pixels.at(143, 262), 12))
            return false;
        int bright = 0; // the name's letters
        for (int y = 280; y < 296; ++y) {
            for (int x = 83; x < 203; ++x) {
                const Rgb8 p = pixels.at(x, y);
                bright += p.r > 160 && p.g > 160 && p.b > 160;
            }
        }
        return bright > 40;
    };
    const bool listed = waitFor(unitListed, milliseconds(30000));
    EXPECT_TRUE(pixels.save("try-unit-list.png"));
    EXPECT_TRUE(listed) << "the unit list shows no unit; the command printed: " << printed;

    // The program and the simulated unit run, with the mark.
    const std::multiset<std::string> running = processesWith(mark);
    EXPECT_EQ(1u, running.count("kx9-control"));
    EXPECT_EQ(1u, running.count("kx9-sim"));

    // Closing the window ends everything the command started.
    closeWindow(display.get(), window);
    const int status = ChildProcess::reap(pid, milliseconds(20000));
    if (status == -1)
        ChildProcess::end(pid, milliseconds(1000));
    EXPECT_EQ(0, status);
    std::multiset<std::string> left;
    EXPECT_TRUE(waitFor([&] { return (left = processesWith(mark)).empty(); }, milliseconds(5000)))
        << "still running: " << ::testing::PrintToString(left);
    ::close(output);
}

// Without a display to open its window on, the program says so and ends: SDL
// would otherwise draw off screen, and the program ran on unseen (with its
// discovery broadcasting) and could not be closed.
TEST(ProgramWindow, WithoutADisplayTheProgramSaysSoAndEnds)
{
    TempDir home;
    const std::string program = std::string(KX9_BINARY_DIR) + "/proj.linux/kx9-control";
    const std::string display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const std::string waylandDisplay = wayland != nullptr ? wayland : "";
    ::setenv("DISPLAY", ":65000", 1); // no X server has that number
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("XDG_DATA_HOME", home.file("").c_str(), 1);
    int output = -1;
    const int pid = ChildProcess::spawn({program}, output);
    if (display.empty())
        ::unsetenv("DISPLAY");
    else
        ::setenv("DISPLAY", display.c_str(), 1);
    if (wayland != nullptr)
        ::setenv("WAYLAND_DISPLAY", waylandDisplay.c_str(), 1);
    const int status = ChildProcess::reap(pid, milliseconds(20000));
    if (status == -1)
        ChildProcess::end(pid, milliseconds(1000));
    EXPECT_EQ(1, status) << "the program kept running without a display";
    ::close(output);
}

} // namespace
