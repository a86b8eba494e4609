#pragma once

#include <QApplication>

#include <limits>

// While it lives, the keys typed into an item view make one typing however slowly a busy
// machine delivers them: the keyboard input interval never runs out.
class OneTyping
{
public:
    OneTyping() { QApplication::setKeyboardInputInterval(std::numeric_limits<int>::max()); }
    ~OneTyping() { QApplication::setKeyboardInputInterval(m_interval); }
    OneTyping(const OneTyping &) = delete;
    OneTyping &operator=(const OneTyping &) = delete;

private:
    const int m_interval = QApplication::keyboardInputInterval();
};
