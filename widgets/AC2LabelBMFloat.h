#pragma once

// A bitmap-font label bound to a number of the unit; the concrete labels say
// how the number is shown.
//
// Threads: main thread only.

#include "widgets/AC2LabelBMT.h"

class AC2LabelBMFloat : public AC2LabelBMT<float> {
public:
    using AC2LabelBMT<float>::AC2LabelBMT;
};
