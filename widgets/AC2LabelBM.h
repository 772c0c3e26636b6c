#pragma once

// The bitmap-font label of the program's bound labels: a framework label
// that keeps a name, the part of the text given to it after the last "/" or
// "\" (all of it when it has neither).
//
// Threads: main thread only.

#include "framework/CCLabelBMFont.h"

#include <string>

class AC2LabelBM : public cocos2d::CCLabelBMFont {
public:
    explicit AC2LabelBM(const std::string& text = std::string()) : name_(nameOf(text)) {}

    const std::string& name() const { return name_; }
    // The part of a text after its last "/" or "\".
    static std::string nameOf(const std::string& text);

    bool drawsThroughBackendOnly() const override { return true; }

private:
    std::string name_;
};
