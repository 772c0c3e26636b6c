/*
 * Maps enabled to hidden and disabled to shown; a further value type needs its own instantiation
 * below.
 */
#include "widgets/AC2LabelT.h"

namespace {

constexpr GLubyte kShown = 255;
constexpr GLubyte kHidden = 0;

} // namespace

template <typename T>
void AC2LabelT<T>::showEnabled(bool on)
{
    setOpacity(on ? kHidden : kShown);
}

template <typename T>
void AC2LabelT<T>::update(float dt)
{
    (void)dt;
}

template class AC2LabelT<std::string>;
