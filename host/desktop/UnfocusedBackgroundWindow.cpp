/*
 * Turns a long loss of focus into a background event and the focus's return into a foreground
 * event, on top of what the inner window reports. Each poll lets the inner window append its
 * events, walks those new events to update the focus state, then appends at most one event of its
 * own. awayForFocus_ keeps a background caused here apart from a real minimise, which the window's
 * own events must end.
 */
#include "host/desktop/UnfocusedBackgroundWindow.h"

#include "engine/director/Application.h"
#include "engine/director/Director.h"

namespace glimmora {

using engine::InputEvent;

UnfocusedBackgroundWindow::UnfocusedBackgroundWindow(std::unique_ptr<engine::Window> inner,
                                                     std::function<double()> playTime)
    : inner_(std::move(inner)), playTime_(std::move(playTime)) {
    if (!playTime_) playTime_ = [] { return engine::Director::getInstance().getTotalTime(); };
}

std::unique_ptr<engine::Window> UnfocusedBackgroundWindow::wrap(std::unique_ptr<engine::Window> inner) {
    return std::make_unique<UnfocusedBackgroundWindow>(std::move(inner));
}

void UnfocusedBackgroundWindow::pollEvents(std::vector<InputEvent>& out) {
    const size_t first = out.size();
    if (inner_) inner_->pollEvents(out);
    const double now = playTime_();
    // A restarted game counts its play time from zero again.
    if (now < unfocusedSince_) unfocusedSince_ = now;
    bool comeBack = false;
    for (size_t i = first; i < out.size(); ++i) {
        switch (out[i].type) {
            case InputEvent::Type::FocusLost:
                // A repeated loss without a gain in between does not restart the wait.
                if (!unfocused_) unfocusedSince_ = now;
                unfocused_ = true;
                break;
            case InputEvent::Type::FocusGained:
                unfocused_ = false;
                if (awayForFocus_) comeBack = true;
                awayForFocus_ = false;
                break;
            case InputEvent::Type::EnterBackground:
                // Minimised or hidden: from now on only the window's return brings the game back.
                awayForFocus_ = false;
                comeBack = false;
                break;
            case InputEvent::Type::EnterForeground:
                awayForFocus_ = false;
                // A real foreground event in the same batch already brings the game back, so a
                // second one is not added.
                comeBack = false;
                unfocusedSince_ = now;
                break;
            default:
                break;
        }
    }
    if (comeBack) {
        out.push_back({InputEvent::Type::EnterForeground, 0, {}, {}});
        return;
    }
    if (!unfocused_ || awayForFocus_ || engine::Application::getInstance().isInBackground()) return;
    // Focus lost at 12 seconds of play sends the game away at the first poll from 42 on;
    // awayForFocus_ then stops later polls from repeating the event.
    if (now - unfocusedSince_ < kUnfocusedBackgroundSeconds) return;
    awayForFocus_ = true;
    out.push_back({InputEvent::Type::EnterBackground, 0, {}, {}});
}

}  // namespace glimmora
