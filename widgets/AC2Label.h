#pragma once

// The TrueType label of the program's bound labels: a framework label that
// keeps a name, the part of the text given to it after the last "/" or "\".
//
// Threads: main thread only.

#include "framework/CCLabelTTF.h"

#include <string>

class AC2Label : public cocos2d::CCLabelTTF {
public:
    explicit AC2Label(const std::string& text = std::string());

    const std::string& name() const { return name_; }

    bool drawsThroughBackendOnly() const override { return true; }

private:
    std::string name_;
};
