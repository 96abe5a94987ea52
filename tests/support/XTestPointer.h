// The real pointer (and keyboard) of the test's X server, driven through
// XTest, so that widgets get the same events as from a user's mouse.
#pragma once

#include <QPoint>
#include <QString>

class XTestPointer
{
public:
    XTestPointer();
    ~XTestPointer();
    XTestPointer(const XTestPointer&) = delete;
    XTestPointer& operator=(const XTestPointer&) = delete;

    bool isOpen() const { return m_display != nullptr; }

    void moveTo(const QPoint& global);
    // button: 1 left, 2 middle, 3 right.
    void press(int button);
    void release(int button);
    void click(const QPoint& global, int button = 1);
    // Presses and releases one key of the keyboard, named as X names it ("F2"),
    // with Shift held when asked.
    void tapKey(const char* keyName, bool withShift = false);
    // Types printable ASCII text on the keyboard, holding Shift where the
    // layout needs it.
    void typeText(const QString& text);
    // Lets go of every button still held, so that a failed test leaves none down.
    void releaseAll();

private:
    void tapKeycode(unsigned char code, bool withShift);
    void sync();

    // Xlib's Display, kept opaque so that no Xlib macro reaches the tests.
    void* m_display = nullptr;
};
