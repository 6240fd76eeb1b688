#pragma once
// The system message box: a native SDL box over the game window when there is one; otherwise (headless
// runs, tests) the message is logged and kept, so tests can read what the player would have seen.
#include <string>
#include <vector>

namespace engine {

struct ShownMessageBox {
    std::string title;
    std::string message;
    bool native = false;  // an SDL box was shown
};

class MessageBox {
  public:
    // Blocks until the player closes the box when it is shown natively.
    static void show(const std::string& message, const std::string& title);

    // Forces the logged form even when a window exists (the app's --headless, tests).
    static void setHeadless(bool headless);
    static bool isHeadless();

    static const std::vector<ShownMessageBox>& getShown();
    static void clearShown();
};

// The usual free-function spelling.
inline void messageBox(const std::string& message, const std::string& title) {
    MessageBox::show(message, title);
}

}  // namespace engine
