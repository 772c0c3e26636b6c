#pragma once

// A screen as the main scene drives it. Every screen derives from the screen
// base ControlLayer, which lives in screens/, a layer above the shell: the
// main scene therefore reaches it through this interface only.
//
// Life cycle, driven by the main scene: created -> buildPages -> added to the
// scene -> bind -> running -> unbind -> teardown -> removed with cleanup.
//
// Threads: main thread only.

#include "widgets/AC2Layer.h"

#include <string>

class ShellScreen : public AC2Layer {
public:
    // Loads the panel, builds the controls and shows the first page; once.
    virtual void buildPages() = 0;
    // Binds the screen to the connected unit; once until unbind.
    virtual void bind() = 0;
    virtual void unbind() = 0;
    // Unbinds, forgets the named controls and releases what the build made.
    virtual void teardown() = 0;
    // A new configuration arrived while the screen is shown as the home
    // screen: it follows the unit's new set of modules. Nothing by default.
    virtual void resubscribeModuleStates() {}
    // What a lost login leaves undone on this screen as it stands (a firmware
    // update under way), said on the unit list the user is sent to; empty
    // when nothing. Asked when the loss is seen, before the screen goes.
    virtual std::string lostLoginNote() const { return std::string(); }
};
