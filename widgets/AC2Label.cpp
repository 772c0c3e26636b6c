/*
 * Names the label by the same rule as AC2LabelBM.
 */
#include "widgets/AC2Label.h"

#include "widgets/AC2LabelBM.h"

AC2Label::AC2Label(const std::string& text) : name_(AC2LabelBM::nameOf(text)) {}
