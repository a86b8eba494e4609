// Sends keys through XTEST by keycode, so a right-hand modifier arrives alone (xdotool adds the
// left one). Arguments, in order: "KEYSYM" (press and release), "down:KEYSYM", "up:KEYSYM",
// "hold:MS" (keep the keys down that long, so the server's auto-repeat runs).
#include <X11/extensions/XTest.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char **argv)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    for (int i = 1; i < argc; ++i) {
        std::string action = argv[i];
        if (action.rfind("hold:", 0) == 0) {
            usleep(useconds_t(std::stoi(action.substr(5))) * 1000);
            continue;
        }
        int mode = 0; // 0 tap, 1 down, 2 up
        if (action.rfind("down:", 0) == 0) {
            mode = 1;
            action = action.substr(5);
        } else if (action.rfind("up:", 0) == 0) {
            mode = 2;
            action = action.substr(3);
        }
        const KeySym keysym = XStringToKeysym(action.c_str());
        const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
        if (keycode == 0) {
            std::fprintf(stderr, "unknown key %s\n", action.c_str());
            return 2;
        }
        if (mode != 2)
            XTestFakeKeyEvent(display, keycode, True, CurrentTime);
        if (mode != 1)
            XTestFakeKeyEvent(display, keycode, False, CurrentTime);
        XSync(display, False);
    }
    XCloseDisplay(display);
    return 0;
}
