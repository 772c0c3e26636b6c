/*
 * Maps the binding's enabled state to opacity; the bodies live here, so each value type needs an
 * instantiation below.
 */
#include "widgets/AC2LabelBMT.h"

namespace {

constexpr GLubyte kShown = 255;
constexpr GLubyte kHidden = 0;

} // namespace

template <typename T>
void AC2LabelBMT<T>::showEnabled(bool on)
{
    setOpacity(on ? kShown : kHidden);
}

template <typename T>
void AC2LabelBMT<T>::update(float dt)
{
    (void)dt;
}

template class AC2LabelBMT<float>;
template class AC2LabelBMT<std::string>;
