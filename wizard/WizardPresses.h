#pragma once

// Which presses a wizard page takes, in one place. A page serves one wizard
// state and lives until the unit (or a menu button) shows another, so a press
// that moves the wizard on is normally the page's last. The page's states:
//
//   state     | takes        | entered                        | left
//   ----------|--------------|--------------------------------|------------------------------
//   kSettling | no press     | when the page is shown, and    | kSettleSeconds later
//             |              | after a press that keeps it    |
//             |              | (a curve switch, a Next that   |
//             |              | finds nothing to go on with)   |
//   kReady    | every button | after kSettling or kMoving     | when a press is taken
//   kMoving   | no press     | after a press that moves the   | when the page goes, or
//             |              | wizard on (an event, a state,  | kMovingSeconds later (the
//             |              | a start, a choice, a menu)     | unit did not follow)
//
// So two presses 50 to 150 ms apart are one press, also when the first one's
// answer replaces the page in between: the second lands on a page that has
// just been shown. A press made after the unit has not followed for
// kMovingSeconds acts again: an event is sent every time a press is taken.
//
// The library page takes its presses through this too, and then only those
// its job state names (WizardLayer::libraryTakes).
//
// Threads: main thread only.

class WizardPresses {
public:
    enum class State { kSettling, kReady, kMoving };
    // What a taken press did to the page.
    enum class Effect { kKeepsPage, kMovesOn };

    // Longer than the gap between the two presses of a double press, shorter
    // than a user takes to read a new page.
    static constexpr float kSettleSeconds = 0.3f;
    // A unit answers a step well within this; after it a press counts anew.
    static constexpr float kMovingSeconds = 1.0f;

    State state() const { return state_; }
    bool takesPresses() const { return state_ == State::kReady; }

    // A press was taken (takesPresses was true) and did this.
    void taken(Effect effect)
    {
        state_ = effect == Effect::kMovesOn ? State::kMoving : State::kSettling;
        left_ = effect == Effect::kMovesOn ? kMovingSeconds : kSettleSeconds;
    }

    // The page's clock, in seconds of the frames.
    void advance(float seconds)
    {
        if (state_ == State::kReady)
            return;
        left_ -= seconds;
        if (left_ <= 0.f)
            state_ = State::kReady;
    }

private:
    State state_ = State::kSettling;
    float left_ = kSettleSeconds;
};
